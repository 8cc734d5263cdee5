#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quorlin {

// Days since 1899-12-30 in local time, the form of `PointDateTime`.
double DateTimeToDays(const QDateTime& t);

// The format as the controller receives it, in its code page (Big5 when
// `language` is Traditional Chinese, else GBK): every byte that is not part of
// a placeholder becomes a space, so each placeholder keeps its byte position.
// Count-up formats get "%b" appended, count-down formats "%e".
QByteArray ClockFormatForController(const QString& format, int kind, int language);

} // namespace quorlin
