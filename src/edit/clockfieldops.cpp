/*
 * Adds, edits and reads clock fields on the item under the session's selection cursor.
 * AddClockField builds a field from a preset, filling both the digital box and the dial geometry,
 * and inserts it after the current clock. AddClockMenuFields runs it once per line of a menu
 * entry. SaveDigitalClock and SaveAnalogueClock write panel values back into the selected field,
 * snapping sizes to 8-pixel cells. ViewClockField copies the field with area, item and colour
 * facts for the panel, and ClockFormatPreset picks built-in format texts by kind, mode and
 * language.
 */
#include "clockfieldops.h"

#include "render/clockdraw.h"
#include "render/clockformat.h"
#include "render/clockrender.h"
#include "render/rendercontext.h"

#include "edit/treeedit.h"
#include "lang/genformfun.h"
#include "lang/totraditional.h"
#include "model/projectops.h"

#include <QFontMetrics>

#include <algorithm>
#include <limits>

namespace quorlin {
namespace {

// Values of Session::Language; any other value gives Simplified Chinese text.
constexpr int kLanguageEnglish = 1;
constexpr int kLanguageTraditional = 2;
// Limit on clock fields per page, counted by PageClockCount before each add.
constexpr int kClocksPerPage = 4;
// Upper bound in pixels on the width of a newly added digital field.
constexpr int kMaxDigitalWidth = 184;

// Saturates at the int limits instead of wrapping; the scale and grid arithmetic below runs in
// long long and narrows through here.
int ClampInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The nearest multiple of 8, a remainder of 4 going down.
int NearestEight(int v) {
    // Adding 3 before the truncating division sends remainders 1 to 4 down and 5 to 7 up: 12 gives
    // 15/8*8 = 8, and 13 gives 16.
    return ClampInt((static_cast<long long>(v) + 3) / 8 * 8);
}

// A Chinese text in the current language: as it is, converted for
// Traditional Chinese, or the English text.
QString InLanguage(int language, const char16_t* chinese, const char* english) {
    if (language == kLanguageEnglish)
        return QString::fromUtf8(english);
    const QString text = QString::fromUtf16(chinese);
    return language == kLanguageTraditional ? ToTraditional(text) : text;
}

// Both members point at string literals, so a copy never outlives its text.
struct PresetFormat {
    const char16_t* chinese;
    const char* english;
};

// Presets without a case, including the analogue and date-and-time ones, get the full
// date-and-time format; the spaces inside the literals are stored as part of the text.
PresetFormat AddedFormat(int preset) {
    switch (preset) {
    case ClockPresetDate:
        return {u"%c%y年%M月%d日", "%c%y-%M-%d"};
    case ClockPresetWeekdayTime:
        return {u"星期%w%h:%m:%s", "%w %h:%m:%s"};
    case ClockPresetWeekday:
        return {u"    星期%w", "     %w     "};
    case ClockPresetTime:
        return {u"   %h:%m:%s", " %h:%m:%s"};
    default:
        return {u"%c%y年%M月%d日 %h:%m:%s", "%c%y-%M-%d %h:%m:%s"};
    }
}

// These indices match rows of kClock in ClockFormatPreset: 0 date and time, 1 date, 3 time, 5
// weekday, 6 weekday and time.
int AddedClockMode(int preset) {
    switch (preset) {
    case ClockPresetDate:
        return 1;
    case ClockPresetWeekdayTime:
        return 6;
    case ClockPresetWeekday:
        return 5;
    case ClockPresetTime:
        return 3;
    default:
        return 0;
    }
}

// Looks only at the first item of each non-empty area, the only item AddClockField adds clocks to.
int PageClockCount(const TPageParam& page) {
    int count = 0;
    for (const TItemScrParam& area : page.areas)
        if (area.itemcount() > 0)
            count += area.items[0].ClockCount();
    return count;
}

// Both save functions bail out unless the cursor is on a clock with a non-negative index, the item
// has clocks and the session resolves the clock.
bool ClockSelected(Session& s) {
    const TItemParam* item = s.CurrentItem();
    return s.cursor.SelKind == SelClock && s.cursor.CurClock >= 0 && item &&
           item->ClockCount() > 0 && s.CurrentClock();
}

} // namespace

QString AddClockField(Session& s, int preset, const QDateTime& now) {
    // A preset outside 1 to 6 is ignored with no message.
    if (preset < ClockPresetAnalogue || preset > ClockPresetTime)
        return {};
    // Group, screen and page selections return an empty string, which callers read as nothing to
    // report.
    if (s.cursor.SelKind < SelItem) {
        if (s.cursor.SelKind != SelArea)
            return {};
        // The clock needs an item to sit on: the area gets a text item first.
        QString refusal;
        if (!AddItem(s, 1, &refusal))
            return refusal;
    }
    // Resolved after AddItem, so an item created there is the one used.
    TPageParam* page = s.CurrentPage();
    TItemScrParam* area = s.CurrentArea();
    TItemParam* item = s.CurrentItem();
    if (!page || !area || !item)
        return {};
    // Clocks go only on an area's first item.
    if (s.cursor.CurItem != 0)
        return s.labels.Text(Lan::LanShowMessageStr0, 6);
    // A picture item (type 2) whose name ends in .GIF, in any case, refuses a clock.
    if (item->ItemType == 2 && item->text.toUpper().endsWith(QLatin1String(".GIF")))
        return s.labels.Text(Lan::LanShowMessageStr0, 17);
    if (PageClockCount(*page) >= kClocksPerPage)
        return s.labels.Text(Lan::LanShowMessageStr0, 7);

    TClockFieldPage f;
    QStringList names;
    for (const TClockFieldPage& other : item->clocks)
        names.append(other.ClockName);
    // NextName takes the base text from the label table and avoids the names already on this item.
    f.ClockName = NextName(s.labels.Text(Lan::LanPageStr, 4), names);
    // Class 1 is the dial, 0 the digital field; the two save functions write the same values.
    f.ClockClass = preset == ClockPresetAnalogue ? 1 : 0;
    f.ClockType = 0;
    f.ClockMode = AddedClockMode(preset);
    f.left = 0;
    f.Top = preset == ClockPresetWeekdayTime || preset == ClockPresetWeekday ? 16
            : preset == ClockPresetTime                                      ? 32
                                                                             : 0;
    // Width is the area's width, capped at 184 pixels.
    f.width = std::min(area->Width, kMaxDigitalWidth);
    f.height = 16;
    f.size = 0;
    f.backColor = 0;
    f.color = 2;
    f.PointDateTime = DateTimeToDays(now);
    const PresetFormat format = AddedFormat(preset);
    f.text = InLanguage(s.Language, format.chinese, format.english);

    // The dial is filled for every preset: a square of the area's smaller side centred at half of
    // it past left and Top, with hands 55, 65 and 75 per 200 of the side. A 64x32 area gives d 32,
    // centre (16, 16+Top) and hands 8, 10 and 12.
    const int d = std::min(area->Width, area->Height);
    f.width0 = d;
    f.height0 = d;
    f.X0 = d / 2 + f.left;
    f.Y0 = d / 2 + f.Top;
    f.Length1 = ClampInt(static_cast<long long>(d) * 55 / 200);
    f.length2 = ClampInt(static_cast<long long>(d) * 65 / 200);
    f.length3 = ClampInt(static_cast<long long>(d) * 75 / 200);
    f.width1 = 3;
    f.width2 = 2;
    f.width3 = 1;
    f.color1 = 2;
    f.color2 = 0;
    f.color3 = 1;
    f.ClockColor = 0;
    f.ClockColor2 = 2;
    f.PenWidth = 1;

    // A cursor left pointing past the clocks (from another item) appends.
    const int at = std::min(std::max(s.cursor.CurClock, -1) + 1, item->ClockCount());
    // A failed insert leaves the cursor as it was and returns no message.
    if (!item->clocks.insert(at, std::move(f)))
        return {};
    // The cursor moves onto the new field, so the next call of a menu entry inserts after it and
    // the lines keep their order.
    s.cursor.CurClock = at;
    s.cursor.SelKind = SelClock;
    s.Modified = true;
    return {};
}

// A refused line does not stop the next one; only non-empty messages are collected.
QStringList AddClockMenuFields(Session& s, ClockMenuEntry entry, const QDateTime& now) {
    QList<int> presets;
    switch (entry) {
    case ClockMenuEntry::Analogue:
        presets = {ClockPresetAnalogue};
        break;
    case ClockMenuEntry::Digital:
        presets = {ClockPresetDateTime};
        break;
    case ClockMenuEntry::TwoLines:
        presets = {ClockPresetDate, ClockPresetWeekdayTime};
        break;
    case ClockMenuEntry::ThreeLines:
        presets = {ClockPresetDate, ClockPresetWeekday, ClockPresetTime};
        break;
    }
    QStringList messages;
    for (int preset : presets) {
        const QString message = AddClockField(s, preset, now);
        if (!message.isEmpty())
            messages.append(message);
    }
    return messages;
}

QString ClockFormatPreset(int kind, int mode, int language) {
    // Chinese format, the text Traditional Chinese converts (nullptr: the
    // Chinese format as it is), English format.
    struct Row {
        const char16_t* chinese;
        const char16_t* traditional;
        const char* english;
    };
    static const Row kClock[] = {
        {u"%c%y年%M月%d日 %h:%m:%s", u"%c%y年%M月%d日 %h:%m:%s", "%c%y-%M-%d %h:%m:%s"},
        {u"%c%y年%M月%d日", u"%c%y年%M月%d日", "%c%y-%M-%d"},
        {u"%M月%d日", u"%M月%d日", "%M-%d"},
        {u"%h:%m:%s", u"%h:%m:%s", "%h:%m:%s"},
        {u"%h:%m", nullptr, "%h:%m"},
        {u"星期%w", u"星期%w", "%w   "},
        {u"星期%w %h:%m:%s", u"星期%w %h:%m:%s", "%w %h:%m:%s"},
    };
    static const Row kCountUp[] = {
        {u"%+d天 ", u"%+d天", "%+d Day"},
        {u"%+d天%+h:%+m:%+s", u"%+d天%+h:%+m:%+s", "%+d Day %+h:%+m:%+s"},
    };
    static const Row kCountDown[] = {
        {u"%-d天 ", u"%-d天", "%-d Day"},
        {u"%-d天%-h:%-m:%-s", u"%-d天%-h:%-m:%-s", "%-d Day %-h:%-m:%-s"},
    };
    static const Row kHumiture[] = {
        {u"%t℃ ", u"%t℃", "%t℃"},
        {u"%H％", u"%H％", "%H％"},
    };
    const Row* row = nullptr;
    switch (kind) {
    case 0:
        // Every other index is the weekday format.
        row = &kClock[mode >= 0 && mode <= 6 ? mode : 5];
        break;
    case 1:
        // Mode 0 picks the day-only row, any other mode the full row.
        row = &kCountUp[mode == 0 ? 0 : 1];
        break;
    case 2:
        row = &kCountDown[mode == 0 ? 0 : 1];
        break;
    case 3:
        // Mode 0 picks the temperature row, any other mode the humidity row.
        row = &kHumiture[mode == 0 ? 0 : 1];
        break;
    default:
        // An unknown kind gives an empty string.
        return {};
    }
    if (language == kLanguageEnglish)
        return QString::fromUtf8(row->english);
    // A null traditional entry falls through to the Simplified text unconverted, as for clock mode
    // 4.
    if (language == kLanguageTraditional && row->traditional)
        return ToTraditional(QString::fromUtf16(row->traditional));
    return QString::fromUtf16(row->chinese);
}

bool SaveDigitalClock(Session& s, DigitalClockPanel& panel) {
    if (!ClockSelected(s))
        return false;
    const TItemScrParam* area = s.CurrentArea();
    TClockFieldPage* f = s.CurrentClock();

    const QFontMetrics fm(DigitalClockFont(&s.labels, panel.size));
    // As wide as the format's text and as what the field draws (the values
    // in their cells, a count's four-digit cell): never cut on the sign.
    TClockFieldPage drawn = *f;
    // The scratch copy measures the field as it would draw with the panel's values; the stored
    // field is untouched until the writes below.
    drawn.ClockType = panel.kind;
    drawn.size = panel.size;
    // Height is (size + 2) * 8: size 0 gives 16, size 1 gives 24.
    drawn.height = (panel.size + 2) * 8;
    drawn.text = panel.text;
    const int w = std::max(fm.horizontalAdvance(panel.text),
                           DigitalClockDrawnWidth(RenderContextOf(s), drawn));
    // Rounds up to whole 8-pixel cells, capped at the area's cell count: 100 pixels gives 99/8+1 =
    // 13 cells, 104 pixels in a 96-wide area gives 12, and a width of 0 still gives 1.
    const int lastWidthIndex = std::max(area->Width / 8, 0);
    panel.widthIndex = std::min((w - 1) / 8 + 1, lastWidthIndex);
    panel.height = (panel.size + 2) * 8;

    f->ClockClass = 0;
    // xIndex counts 8-pixel cells.
    f->left = ClampInt(static_cast<long long>(panel.xIndex) * 8);
    f->Top = DigitsToInt(panel.y);
    f->width = panel.widthIndex * 8;
    f->height = panel.height;
    f->ClockType = panel.kind;
    f->ClockMode = panel.format;
    f->size = panel.size;
    f->text = panel.text;
    // Days from the epoch date plus the time as a fraction of a day; six hours adds 0.25.
    f->PointDateTime = static_cast<double>(QDate(1899, 12, 30).daysTo(panel.date)) +
                       panel.time.msecsSinceStartOfDay() / 86400000.0;
    f->backColor = panel.backColor;
    f->color = panel.color;
    s.Modified = true;
    return true;
}

// A size of 9 or less changes nothing; otherwise 64 gives height 64 and hands 17, 20 and 24.
void SetDialSize(AnalogueClockPanel& panel) {
    const long long w = DigitsToInt(panel.size);
    if (w <= 9)
        return;
    panel.height = QString::number(w);
    panel.length1 = QString::number(w * 55 / 200);
    panel.length2 = QString::number(w * 65 / 200);
    panel.length3 = QString::number(w * 75 / 200);
}

bool SaveAnalogueClock(Session& s, const AnalogueClockPanel& panel) {
    if (!ClockSelected(s))
        return false;
    TClockFieldPage* f = s.CurrentClock();
    f->ClockClass = 1;
    f->Top = DigitsToInt(panel.y);
    f->height0 = DigitsToInt(panel.size);
    f->PenWidth = panel.lineWidth;
    // The dial's left edge and width stay on the 8-pixel grid of the LED data.
    f->left = NearestEight(DigitsToInt(panel.x));
    // A dial typed as 60 stores height0 60 and width0 56.
    f->width0 = NearestEight(f->height0);
    f->ClockType = panel.style;
    // The centre uses the snapped width but the typed height: left 8, Top 0 and size 60 give (36,
    // 30).
    f->X0 = ClampInt(static_cast<long long>(f->width0) / 2 + f->left);
    f->Y0 = ClampInt(static_cast<long long>(f->height0) / 2 + f->Top);
    f->Length1 = DigitsToInt(panel.length1);
    f->length2 = DigitsToInt(panel.length2);
    f->length3 = DigitsToInt(panel.length3);
    f->width1 = panel.width1;
    f->width2 = panel.width2;
    f->width3 = panel.width3;
    f->color1 = panel.color1;
    f->color2 = panel.color2;
    f->color3 = panel.color3;
    f->ClockColor = panel.circleColor;
    f->ClockColor2 = panel.markColor;
    s.Modified = true;
    return true;
}

bool ViewClockField(const Session& s, const QDateTime& now, ClockFieldView& view) {
    // The lookups only read; Session offers them on a mutable one.
    Session& m = const_cast<Session&>(s);
    const TClockFieldPage* f = m.CurrentClock();
    const TItemScrParam* area = m.CurrentArea();
    const TItemParam* item = m.CurrentItem();
    const TGroupParam* g = m.CurrentGroup();
    // The view is left untouched unless clock, area, item and group all resolve.
    if (!f || !area || !item || !g)
        return false;
    constexpr int kFullColour = 2;
    view.field = *f;
    // Only the copy gets the present moment; the stored field keeps 0.
    if (view.field.PointDateTime == 0)
        view.field.PointDateTime = DateTimeToDays(now);
    // A group without screens counts as not full colour.
    view.fullColour = g->ScrCount() > 0 && g->screens[0].CardParam.ScrColorSign == kFullColour;
    view.areaWidth = area->Width;
    view.areaHeight = area->Height;
    view.itemWidth = item->Width;
    view.itemHeight = item->Height;
    return true;
}

} // namespace quorlin
