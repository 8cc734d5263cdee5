/*
 * Derives names and default records for new screens, and fills the card-type library. NextName
 * scans sibling names through TrailingNumber. NewScreen combines the send and card defaults.
 * InitCardTypes writes the library slots from a preset table and the current language's card-type
 * labels.
 */
#include "projectops.h"

#include "lang/genformfun.h"

#include <algorithm>

namespace quorlin {

int TrailingNumber(const QString& name) {
    // The accumulator starts as "0" and goes back to it at each non-digit, so "A3b12" ends as
    // "012" and parses to 12.
    QString acc = QStringLiteral("0");
    for (QChar c : name) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            acc += c;
        else
            acc = QStringLiteral("0");
    }
    // A name ending in more digits than an int holds counts as 0.
    return ParseInt32(acc).value_or(0);
}

QString NextName(const QString& word, const QStringList& siblingNames) {
    // Held as long long so that highest + 1 cannot overflow when a sibling ends in the largest
    // int; with no siblings the result is word + "1".
    long long highest = 0;
    for (const QString& n : siblingNames)
        highest = std::max<long long>(highest, TrailingNumber(n));
    return word + QString::number(highest + 1);
}

TScrSendParam NewScreenSendParam() {
    TScrSendParam s;
    s.ScrSendMode = 0;
    s.ScrIP = QStringLiteral("192.168.0.198");
    s.ScrPort = 11024;
    s.ScrComPort = 1;
    s.ScrBps = 38400;
    s.ScrAddress = 1;
    s.scrSetLight = 16;
    return s;
}

TScrCardParam NewScreenCardParam(int width, int height) {
    TScrCardParam c;
    c.ScrCardMode = 0;
    c.ScrWidth = width;
    c.ScrHeight = height;
    c.ScrColorSign = 1;
    c.ScrOESign = 0;
    c.ScrDataSign = 0;
    c.ScrScan = 4;
    c.ScrRowS = 4;
    c.ScrCols = 0;
    c.ScrColorOrder = 0;
    c.ScrRowOrder = 0;
    c.ScrRow_F = 0;
    c.ScrCol_F = 0;
    c.scrCardWidth = 64;
    c.scrCardHeight = 32;
    return c;
}

TScrParam NewScreen(const QString& name, int groupWidth, int groupHeight) {
    TScrParam s;
    s.ScrName = name;
    s.SendParam = NewScreenSendParam();
    s.CardParam = NewScreenCardParam(groupWidth, groupHeight);
    return s;
}

void InitCardTypes(TCardLibrary& library, const LabelTables& labels) {
    // A library that holds more than the built-in count is left untouched, so types the operator
    // added survive; otherwise all 33 slots are rewritten.
    if (library.count > TCardLibrary::kBuiltIn)
        return;
    struct Preset {
        int oe, data, scan, rows, unitWidth, unitHeight;
    };
    // Indoor, P10A (OE low), P10B (OE high), P16; the custom default after them.
    static constexpr Preset kPresets[] = {
        {0, 0, 4, 4, 64, 32}, {0, 0, 2, 4, 32, 16}, {1, 0, 2, 4, 32, 16}, {0, 1, 2, 3, 16, 8}};
    static constexpr Preset kCustom{0, 0, 4, 4, 64, 32};
    for (int i = 0; i < TCardLibrary::kSlots; ++i) {
        // Slots 0..3 take their preset and every later slot the custom default, yet the count set
        // at the end marks only slot 4 beyond them as in use.
        const Preset& p = i < TCardLibrary::kBuiltIn ? kPresets[i] : kCustom;
        TScrCardParam c;
        c.ScrCardName = labels.Text(Lan::LanCardTypeStr, i);
        c.ScrOESign = p.oe;
        c.ScrDataSign = p.data;
        c.ScrScan = p.scan;
        c.ScrRowS = p.rows;
        c.scrCardWidth = p.unitWidth;
        c.scrCardHeight = p.unitHeight;
        c.ScrCols = 0;
        c.ScrRow_F = 3;
        c.ScrCol_F = 0;
        c.ScrRowOrder = 0;
        c.ScrColorOrder = 0;
        library.entries[i] = c;
    }
    library.count = TCardLibrary::kBuiltIn + 1;
}

} // namespace quorlin
