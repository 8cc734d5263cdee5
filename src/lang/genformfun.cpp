/*
 * Reduces arbitrary text to integers without ever failing. The string filters cut text down to an
 * optional minus sign and ASCII digits, ParseInt32 rejects only overflow and foreign characters,
 * and the IndexOf functions map a value to its position in a lookup table.
 */
#include "genformfun.h"

#include <limits>

namespace quorlin {
namespace {
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString DigitsOnly(const QString& text) {
    QString out;
    for (QChar c : text)
        if (IsDigit(c))
            out += c;
    // An empty result is replaced by "0", so callers never parse an empty string.
    return out.isEmpty() ? QStringLiteral("0") : out;
}

QString LeadingDigits(const QString& text) {
    qsizetype n = 0;
    while (n < text.size() && IsDigit(text[n]))
        ++n;
    return n == 0 ? QStringLiteral("0") : text.left(n);
}

QString LeadingSignedInteger(const QString& text) {
    QString out;
    qsizetype i = 0;
    if (!text.isEmpty() && text[0] == QLatin1Char('-')) {
        out += QLatin1Char('-');
        i = 1;
    }
    qsizetype start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // A sign with no digits after it, as in "-px", gives "-0".
    if (i == start)
        return out.isEmpty() ? QStringLiteral("0") : QStringLiteral("-0");
    return out + text.mid(start, i - start);
}

std::optional<int> ParseInt32(const QString& digits) {
    bool negative = false;
    qsizetype i = 0;
    if (!digits.isEmpty() && digits[0] == QLatin1Char('-')) {
        negative = true;
        i = 1;
    }
    // An empty string or a lone "-" reads as 0.
    if (i >= digits.size())
        return 0;
    long long value = 0;
    // The negative limit is 2147483648, one more than the positive one, so "-2147483648" parses
    // while "2147483648" does not.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    for (; i < digits.size(); ++i) {
        if (!IsDigit(digits[i]))
            return std::nullopt;
        value = value * 10 + (digits[i].unicode() - '0');
        // Checked after each digit, so value never exceeds ten times the limit plus nine and the
        // long long cannot overflow.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int DigitsToInt(const QString& text, int fallback) {
    // "x12345678901" filters to eleven digits, overflows, and so returns fallback.
    return ParseInt32(DigitsOnly(text)).value_or(fallback);
}

template <typename T, typename L>
static int LastIndexOf(const T& value, const L& table, int fallback) {
    int found = fallback;
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table[i] == value)
            found = static_cast<int>(i);
    return found;
}

int IndexOfByte(std::uint8_t value, const QList<std::uint8_t>& table, int fallback) {
    return LastIndexOf(value, table, fallback);
}
int IndexOfInteger(int value, const QList<int>& table, int fallback) {
    return LastIndexOf(value, table, fallback);
}
int IndexOfString(const QString& value, const QStringList& table, int fallback) {
    return LastIndexOf(value, table, fallback);
}

} // namespace quorlin
