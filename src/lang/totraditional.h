#pragma once

#include <QByteArray>
#include <QString>

namespace quorlin {

// Simplified to Traditional Chinese, character by character as far as the
// mapping allows; text without Simplified-only characters comes back unchanged.
QString ToTraditional(const QString& text);
// The same on bytes: GBK in, Big5 out.
QByteArray ToTraditionalBig5(const QByteArray& gbk);

} // namespace quorlin
