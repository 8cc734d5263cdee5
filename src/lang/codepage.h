#pragma once

#include <QByteArray>
#include <QString>

namespace quorlin {

// The 8-bit code pages that files and controllers speak. Text is Unicode in
// memory and converted only where it crosses one of those boundaries.
enum class CodePage { Gbk = 936, Big5 = 950 };

// Characters the code page cannot hold become '?', as the Windows converters do.
QString DecodeCodePage(const QByteArray& bytes, CodePage cp);
QByteArray EncodeCodePage(const QString& text, CodePage cp);
bool CanEncode(const QString& text, CodePage cp);

// OEM code page that a locale name such as "zh_CN.UTF-8" implies:
// 936 for mainland China and Singapore, 950 for Taiwan and Hong Kong, else 437.
int OemCodePageForLocale(const QString& localeName);
// The same for the locale this process runs in (LC_ALL, LC_MESSAGES, LANG).
int SystemOemCodePage();

} // namespace quorlin
