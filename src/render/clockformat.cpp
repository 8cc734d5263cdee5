/*
 * Gives clock fields a day count since 1899-12-30, with the time of day as the fraction, and the
 * controller's copy of a format: encoded in Big5 or GBK, given a timer placeholder by kind, then
 * every non-placeholder byte blanked.
 */
#include "clockformat.h"

#include "lang/codepage.h"

#include <QDate>

#include <cstring>

namespace quorlin {
namespace {

constexpr int kFormatTraditional = 2;

// The '\0' test is needed because strchr also matches the string's terminator.
bool IsPlaceholderCode(char c) {
    return c != '\0' && std::strchr("HMbcdehmstwy", c) != nullptr;
}

bool IsTimerUnit(char c) {
    return c != '\0' && std::strchr("dhmsy", c) != nullptr;
}

} // namespace

double DateTimeToDays(const QDateTime& t) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) +
           t.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray ClockFormatForController(const QString& format, int kind, int language) {
    QByteArray bytes =
        EncodeCodePage(format, language == kFormatTraditional ? CodePage::Big5 : CodePage::Gbk);
    if (kind == 1)
        bytes += "%b";
    else if (kind == 2)
        bytes += "%e";
    const qsizetype n = bytes.size();
    // Past the end reads as '\0', so a trailing "%" or "%+" matches nothing and is blanked.
    auto at = [&](qsizetype i) { return i < n ? bytes[i] : '\0'; };
    qsizetype i = 0;
    while (i < n) {
        if (bytes[i] == '%' && (at(i + 1) == '+' || at(i + 1) == '-') && IsTimerUnit(at(i + 2))) {
            i += 3;
        } else if (bytes[i] == '%' && IsPlaceholderCode(at(i + 1))) {
            i += 2;
        } else {
            bytes[i] = ' ';
            ++i;
        }
    }
    return bytes;
}

} // namespace quorlin
