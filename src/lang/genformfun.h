#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorlin {

// Number reading that never fails: every numeric edit and every integer read
// from a project or settings file goes through one of these first.

// The decimal digits of `text` in order; "0" when none is left ("1a2" -> "12", "-5" -> "5").
QString DigitsOnly(const QString& text);
// The digits before the first non-digit; "0" when `text` does not start with one ("160.5" ->
// "160").
QString LeadingDigits(const QString& text);
// The leading run of digits, with one "-" allowed only as the very first
// character; "0" for an empty run, "-0" for a lone minus sign ("-12px" -> "-12").
QString LeadingSignedInteger(const QString& text);

// The text as a 32-bit integer; nullopt when it holds more than fits.
// `DigitsOnly`/`LeadingSignedInteger` output is what these expect.
std::optional<int> ParseInt32(const QString& digits);
// DigitsOnly + ParseInt32; overflow gives `fallback`.
int DigitsToInt(const QString& text, int fallback = 0);

// Position of `value` in `table`; the last position when it occurs more than
// once; `fallback` when absent.
int IndexOfByte(std::uint8_t value, const QList<std::uint8_t>& table, int fallback);
int IndexOfInteger(int value, const QList<int>& table, int fallback);
int IndexOfString(const QString& value, const QStringList& table, int fallback);

// IndexOfString over the item texts of anything with count() and itemText(i),
// a QComboBox in the window.
template <typename Combo>
int IndexOfComboItem(const QString& value, const Combo& combo, int fallback) {
    int found = fallback;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i) == value)
            found = i;
    return found;
}

} // namespace quorlin
