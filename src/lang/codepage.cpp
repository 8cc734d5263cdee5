/*
 * Converts between Unicode strings and the GBK or Big5 code pages through iconv, and derives an
 * OEM code page number from a locale name. Decoding, encoding and the encodability check all go
 * through one Convert loop that passes through UTF-16LE and writes a replacement for each
 * unconvertible unit. Only CanEncode asks whether any replacement happened. The locale functions
 * do not depend on the converters.
 */
#include "codepage.h"

#include <QLocale>

#include <cerrno>
#include <iconv.h>

namespace quorlin {
namespace {

// Every value other than Gbk, Big5 included, is converted as CP950.
const char* IconvName(CodePage cp) {
    return cp == CodePage::Gbk ? "CP936" : "CP950";
}

// Converts with iconv, replacing each unconvertible input character with
// `replacement` (in the target encoding). `unitSize` is the size of one input
// unit to skip on an unconvertible sequence.
QByteArray Convert(const char* from, const char* to, const QByteArray& in,
                   const QByteArray& replacement, int unitSize, bool* lossless) {
    if (lossless)
        *lossless = true;
    iconv_t cd = iconv_open(to, from);
    // When iconv has no converter for the pair, the result is empty and the conversion counts as
    // lossy.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (lossless)
            *lossless = false;
        return {};
    }
    QByteArray out;
    out.reserve(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buf[4096];
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        // iconv advances inPtr and inLeft past what it consumed, so each pass resumes where the
        // last one stopped; what it produced is appended before the error is examined.
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<qsizetype>(outPtr - buf));
        if (r != static_cast<size_t>(-1))
            continue;
        // E2BIG only means the 4096-byte buffer is full, so the loop drains it and calls again.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence at the end): substitute and skip one unit.
        if (lossless)
            *lossless = false;
        out.append(replacement);
        // Clamped so that a truncated tail shorter than one unit cannot drive inLeft below zero.
        size_t skip = std::min(inLeft, static_cast<size_t>(unitSize));
        inPtr += skip;
        inLeft -= skip;
    }
    // Flush any shift state.
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    // A null input asks iconv to emit whatever returns a stateful encoding to its initial state.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf, static_cast<qsizetype>(outPtr - buf));
    iconv_close(cd);
    return out;
}

} // namespace

QString DecodeCodePage(const QByteArray& bytes, CodePage cp) {
    if (bytes.isEmpty())
        return {};
    // U+003F in UTF-16LE as the replacement.
    QByteArray utf16 = Convert(IconvName(cp), "UTF-16LE", bytes, QByteArray("?\0", 2), 1, nullptr);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()),
                              utf16.size() / 2);
}

QByteArray EncodeCodePage(const QString& text, CodePage cp) {
    if (text.isEmpty())
        return {};
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return Convert("UTF-16LE", IconvName(cp), utf16, QByteArray("?"), 2, nullptr);
}

bool CanEncode(const QString& text, CodePage cp) {
    if (text.isEmpty())
        return true;
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bool lossless = true;
    // Only the lossless flag matters here; the converted bytes are thrown away.
    Convert("UTF-16LE", IconvName(cp), utf16, QByteArray("?"), 2, &lossless);
    return lossless;
}

int OemCodePageForLocale(const QString& localeName) {
    // Drops the codeset and the modifier and normalises the separators: "zh_TW.Big5@x" becomes
    // "zh_tw" and gives 950, and "zh-Hans-CN" becomes "zh_hans_cn" and gives 936.
    QString name = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString lower = name.toLower();
    if (lower == QLatin1String("zh_cn") || lower == QLatin1String("zh_sg") ||
        lower == QLatin1String("zh_hans") || lower.startsWith(QLatin1String("zh_hans_")))
        return 936;
    if (lower == QLatin1String("zh_tw") || lower == QLatin1String("zh_hk") ||
        lower == QLatin1String("zh_mo") || lower == QLatin1String("zh_hant") ||
        lower.startsWith(QLatin1String("zh_hant_")))
        return 950;
    return 437;
}

int SystemOemCodePage() {
    // The first non-empty variable wins, in this order; the Qt system locale is used only when all
    // three are unset or empty.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (!value.isEmpty())
            return OemCodePageForLocale(QString::fromLocal8Bit(value));
    }
    return OemCodePageForLocale(QLocale::system().name());
}

} // namespace quorlin
