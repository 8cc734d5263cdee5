/*
 * Runs the card editor's handlers on plain values. The Show functions copy a screen's
 * TScrCardParam into CardEditorValues, and CardParamsFromEditor and StoreInto copy them back. The
 * library functions keep TCardLibrary's entries, count and selection in step with the display-type
 * list. The list holds built-in names from the label tables, then stored entries, ending in a
 * spare slot that a save turns into a real entry before appending a new spare. Display types are
 * matched by the nine wiring fields alone, and dots and unit-board counts convert one way or the
 * other depending on which edit has focus.
 */
#include "cardparams.h"

#include "edit/treeedit.h"
#include "lang/genformfun.h"
#include "lang/labeltables.h"
#include "model/limits.h"
#include "model/session.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace quorlin {
namespace {

constexpr int kLastSpareSlot = TCardLibrary::kSlots - 2; // 31: the last slot that gets a spare

// The nine fields that make a display type (the wiring); model, colour and
// size are the screen's own.
bool SameWiring(const TScrCardParam& a, const TScrCardParam& b) {
    return a.ScrCols == b.ScrCols && a.ScrOESign == b.ScrOESign && a.ScrDataSign == b.ScrDataSign &&
           a.ScrScan == b.ScrScan && a.ScrRowS == b.ScrRowS && a.ScrRow_F == b.ScrRow_F &&
           a.ScrCol_F == b.ScrCol_F && a.ScrRowOrder == b.ScrRowOrder &&
           a.ScrColorOrder == b.ScrColorOrder;
}

// Copies exactly the fields SameWiring compares, so afterwards the two compare equal; name, size,
// model, colour and unit board stay as they were.
void CopyWiring(TScrCardParam& to, const TScrCardParam& from) {
    to.ScrCols = from.ScrCols;
    to.ScrOESign = from.ScrOESign;
    to.ScrDataSign = from.ScrDataSign;
    to.ScrScan = from.ScrScan;
    to.ScrRowS = from.ScrRowS;
    to.ScrRow_F = from.ScrRow_F;
    to.ScrCol_F = from.ScrCol_F;
    to.ScrRowOrder = from.ScrRowOrder;
    to.ScrColorOrder = from.ScrColorOrder;
}

// A new spare: the custom defaults under the slot's label.
TScrCardParam SpareEntry(int slot, const LabelTables& labels) {
    // Scan 4, rows 4 and row mode 3 match the editor's own defaults in CardEditorValues, with a
    // 64×32 unit board.
    TScrCardParam c;
    c.ScrCardName = labels.Text(Lan::LanCardTypeStr, slot);
    c.ScrScan = 4;
    c.ScrRowS = 4;
    c.ScrRow_F = 3;
    c.scrCardWidth = 64;
    c.scrCardHeight = 32;
    return c;
}

void UpdateLibraryButtons(CardEditorValues& v, int current) {
    // Save and delete are enabled only above slot 3, so a selection of -1 or any of slots 0 to 3
    // disables both.
    v.cmdSaveCardTypeEnabled = current > 3;
    v.cmdDelCardTypeEnabled = current > 3;
}

// A list index as the combo box takes it: outside the list means no selection.
int Selection(int index, int items) {
    // For example, Selection(5, 5) gives -1 and Selection(4, 5) gives 4; a stored value outside
    // its list shows as a blank box.
    return index >= 0 && index < items ? index : -1;
}

void SelectDisplayType(CardEditorValues& v, int index) {
    // On -1 the editable text keeps whatever it held.
    v.comDisTypeIndex = Selection(index, int(v.comDisTypeItems.size()));
    if (v.comDisTypeIndex >= 0)
        v.comDisTypeText = v.comDisTypeItems[v.comDisTypeIndex];
}

// Takes the wiring of the current screen and the unit board of the edits
// into library entry `slot`, named `name`.
void StoreEntry(Session& s, const CardEditorValues& v, int slot, const QString& name) {
    TCardLibrary& lib = s.project.cards;
    // slot must be below kSlots; callers check it against the count. The wiring comes from the
    // screen, not the edits, so StoreCardParams must run first, as every caller does.
    TScrCardParam& e = lib.entries[size_t(slot)];
    e.ScrCardName = name;
    CopyWiring(e, s.CurrentScreen()->CardParam);
    e.scrCardWidth = DigitsToInt(v.txtScrCardwidth);
    e.scrCardHeight = DigitsToInt(v.txtScrCardHeight);
    s.Modified = true;
}

// Slot `slot` was the spare (the last item of the list): the library grows
// by one and a new spare follows it.
void AppendSpareAfter(Session& s, const CardEditorValues& v, int slot) {
    TCardLibrary& lib = s.project.cards;
    // The list size stands for the library count, so the list must be current. For example, with
    // 10 items and slot 9 saved, count becomes 11 and entry 10 gets spare defaults.
    if (slot != int(v.comDisTypeItems.size()) - 1 || slot + 1 >= TCardLibrary::kSlots)
        return;
    lib.count = slot + 2;
    lib.entries[size_t(slot + 1)] = SpareEntry(slot + 1, s.labels);
}

QString Number(int n) {
    return QString::number(n);
}

} // namespace

void RefillCardTypeList(CardEditorValues& v, const TCardLibrary& library,
                        const LabelTables& labels) {
    v.comDisTypeItems.clear();
    // The clamp keeps a corrupt count from indexing past entries.
    const int count = std::clamp(library.count, 0, TCardLibrary::kSlots);
    for (int i = 0; i < count; ++i)
        v.comDisTypeItems.append(i < TCardLibrary::kBuiltIn
                                     ? labels.Text(Lan::LanCardTypeStr, i)
                                     : library.entries[size_t(i)].ScrCardName);
    // Refilling always clears the selection; callers reselect afterwards.
    v.comDisTypeIndex = -1;
}

void ShowCardParams(CardEditorValues& v, const TScrParam& screen) {
    const TScrCardParam& c = screen.CardParam;
    v.ComCardMode = Selection(c.ScrCardMode, 3);
    v.ComScrColor = Selection(c.ScrColorSign, 3);
    v.comScanMode = Selection(c.ScrScan, 5);
    v.comRows = Selection(c.ScrRowS, 6);
    v.comRowF = Selection(c.ScrRow_F, 5);
    v.comColF = Selection(c.ScrCol_F, 2);
    v.comRowOrder = Selection(c.ScrRowOrder, 5);
    v.comColorOrder = Selection(c.ScrColorOrder, 4);
    v.ComOESign = Selection(c.ScrOESign, 2);
    v.comDataSign = Selection(c.ScrDataSign, 2);
    v.comCols = Number(c.ScrCols);
    v.txtScrCardwidth = Number(c.scrCardWidth);
    v.txtScrCardHeight = Number(c.scrCardHeight);
    v.TxtScrWidth = Number(c.ScrWidth);
    v.TxtScrHeight = Number(c.ScrHeight);
    v.txtShowWidth = v.TxtScrWidth;
    v.txtShowHeight = v.TxtScrHeight;
    // The boards follow the dots as they do on every change of them.
    DotsOrUnitChanged(v, CardAxis::Width, false);
    DotsOrUnitChanged(v, CardAxis::Height, false);
}

void ShowCardEditor(Session& s, CardEditorValues& v) {
    const TScrParam* scr = s.CurrentScreen();
    if (!scr)
        return;
    RefillCardTypeList(v, s.project.cards, s.labels);
    // A ScrType outside the list becomes -1, which is then also stored as the library's selection
    // and disables both buttons.
    SelectDisplayType(v, scr->ScrType);
    s.project.cards.selected = v.comDisTypeIndex;
    UpdateLibraryButtons(v, s.project.cards.selected);
    ShowCardParams(v, *scr);
}

TScrCardParam CardParamsFromEditor(const CardEditorValues& v, const TScrCardParam& base) {
    TScrCardParam c = base;
    c.ScrWidth = DigitsToInt(v.TxtScrWidth);
    c.ScrHeight = DigitsToInt(v.TxtScrHeight);
    // The name is the list's editable text, whether picked or typed.
    c.ScrCardName = v.comDisTypeText;
    c.ScrCardMode = v.ComCardMode;
    c.ScrOESign = v.ComOESign;
    c.ScrDataSign = v.comDataSign;
    c.ScrColorSign = v.ComScrColor;
    c.ScrScan = v.comScanMode;
    c.ScrRowS = v.comRows;
    c.ScrColorOrder = v.comColorOrder;
    c.ScrRowOrder = v.comRowOrder;
    c.ScrRow_F = v.comRowF;
    c.ScrCol_F = v.comColF;
    c.ScrCols = DigitsToInt(v.comCols);
    return c;
}

namespace {

void StoreInto(Session& s, TScrParam& scr, int displayType, CardEditorValues& v) {
    // As the address and port are: the boxes show the number that was stored.
    v.TxtScrWidth = DigitsOnly(v.TxtScrWidth);
    v.TxtScrHeight = DigitsOnly(v.TxtScrHeight);
    // The type is passed in rather than taken from the library selection, so a read can keep the
    // screen's own type.
    scr.ScrType = displayType;
    scr.CardParam = CardParamsFromEditor(v, scr.CardParam);
    v.txtShowWidth = v.TxtScrWidth;
    v.txtShowHeight = v.TxtScrHeight;
    s.Modified = true;
}

// Entries are tried in index order, so a built-in entry with the same wiring beats a stored one.
// The matching entry's unit board reaches the edits only, not the screen. When nothing matches,
// ScrType and Modified stay untouched.
int MatchInto(Session& s, TScrParam& scr, CardEditorValues& v) {
    const TCardLibrary& lib = s.project.cards;
    const int count = std::clamp(lib.count, 0, TCardLibrary::kSlots);
    for (int i = 0; i < count; ++i) {
        const TScrCardParam& e = lib.entries[size_t(i)];
        if (SameWiring(e, scr.CardParam)) {
            scr.ScrType = i;
            SelectDisplayType(v, i);
            v.txtScrCardwidth = Number(e.scrCardWidth);
            v.txtScrCardHeight = Number(e.scrCardHeight);
            s.Modified = true;
            return i;
        }
    }
    SelectDisplayType(v, int(v.comDisTypeItems.size()) - 1);
    return -1;
}

TScrParam* ScreenAt(Session& s, int group, int screen) {
    // An unknown group yields null, and the callers then return an empty GroupSizeFollow.
    if (group < 0 || group >= s.project.groups.size())
        return nullptr;
    return s.project.groups[group].screens.at(screen);
}

} // namespace

bool StoreCardParams(Session& s, CardEditorValues& v) {
    TScrParam* scr = s.CurrentScreen();
    if (!scr)
        return false;
    StoreInto(s, *scr, s.project.cards.selected, v);
    return true;
}

GroupSizeFollow StoreReadCardParams(Session& s, int group, int screen,
                                    const TScrCardParam& decoded) {
    TScrParam* scr = ScreenAt(s, group, screen);
    if (!scr)
        return {};
    // What the card editor does when a read lands: it shows the screen, puts
    // the block's values into its controls, stores them and looks the wiring
    // up in the library; the library's selection stays the operator's.
    CardEditorValues v;
    RefillCardTypeList(v, s.project.cards, s.labels);
    SelectDisplayType(v, scr->ScrType);
    // Captured before StoreInto; MatchInto may still replace ScrType if the read wiring matches an
    // entry.
    const int displayType = v.comDisTypeIndex;
    ShowCardParams(v, *scr);
    ShowCardParamBytes(v, decoded);
    StoreInto(s, *scr, displayType, v);
    MatchInto(s, *scr, v);
    const GroupSizeResult r = FollowFirstScreen(s, group);
    return {r.resized, r.error};
}

GroupSizeFollow StoreWrittenCardParams(Session& s, int group, int screen, const TScrCardParam& card,
                                       int cardType) {
    TScrParam* scr = ScreenAt(s, group, screen);
    if (!scr)
        return {};
    // Stores the block and type exactly as sent, with no library lookup.
    scr->ScrType = cardType;
    scr->CardParam = card;
    s.Modified = true;
    const GroupSizeResult r = FollowFirstScreen(s, group);
    return {r.resized, r.error};
}

// Unlike ShowCardParams, the unit-board edits are left alone, so board counts are recomputed
// against the unit board already shown.
void ShowCardParamBytes(CardEditorValues& v, const TScrCardParam& d) {
    v.ComCardMode = Selection(d.ScrCardMode, 3);
    v.ComScrColor = Selection(d.ScrColorSign, 3);
    v.comScanMode = Selection(d.ScrScan, 5);
    v.comRows = Selection(d.ScrRowS, 6);
    v.comRowF = Selection(d.ScrRow_F, 5);
    v.comColF = Selection(d.ScrCol_F, 2);
    v.comRowOrder = Selection(d.ScrRowOrder, 5);
    v.comColorOrder = Selection(d.ScrColorOrder, 4);
    v.ComOESign = Selection(d.ScrOESign, 2);
    v.comDataSign = Selection(d.ScrDataSign, 2);
    v.comCols = Number(d.ScrCols);
    v.TxtScrWidth = Number(d.ScrWidth);
    v.TxtScrHeight = Number(d.ScrHeight);
    v.txtShowWidth = v.TxtScrWidth;
    v.txtShowHeight = v.TxtScrHeight;
    DotsOrUnitChanged(v, CardAxis::Width, false);
    DotsOrUnitChanged(v, CardAxis::Height, false);
}

int MatchCardType(Session& s, CardEditorValues& v) {
    TScrParam* scr = s.CurrentScreen();
    return scr ? MatchInto(s, *scr, v) : -1;
}

void SelectCardType(Session& s, CardEditorValues& v, int index) {
    TScrParam* scr = s.CurrentScreen();
    TCardLibrary& lib = s.project.cards;
    if (!scr || index < 0 || index >= std::min(lib.count, TCardLibrary::kSlots))
        return;
    // Unlike MatchInto, this changes the library's selection and also copies the entry's name and
    // unit board into the screen.
    lib.selected = index;
    SelectDisplayType(v, index);
    const TScrCardParam& e = lib.entries[size_t(index)];
    TScrCardParam& c = scr->CardParam;
    c.ScrCardName = e.ScrCardName;
    CopyWiring(c, e);
    c.scrCardWidth = e.scrCardWidth;
    c.scrCardHeight = e.scrCardHeight;
    s.Modified = true;
    ShowCardParams(v, *scr);
    UpdateLibraryButtons(v, index);
}

bool SaveCardType(Session& s, CardEditorValues& v) {
    const int a = s.project.cards.selected;
    // Only existing stored entries (above slot 3) can be overwritten. The screen is stored first
    // so that StoreEntry copies the edited wiring.
    if (a <= 3 || a >= std::min(s.project.cards.count, TCardLibrary::kSlots) ||
        !StoreCardParams(s, v))
        return false;
    StoreEntry(s, v, a, v.comDisTypeText);
    // For example, saving the spare at count 12 (a = 11) stores entry 11, grows count to 13, puts
    // a spare in slot 12, refills the list and reselects 11.
    if (a <= kLastSpareSlot) {
        AppendSpareAfter(s, v, a);
        RefillCardTypeList(v, s.project.cards, s.labels);
        SelectDisplayType(v, a);
    }
    return true;
}

QString ProposedCardTypeName(const Session& s) {
    // This is the index of the last entry, the spare. For example, count 12 gives label 11
    // followed by "1"; a count of 0 still yields label 0.
    const int t = std::clamp(s.project.cards.count, 1, TCardLibrary::kSlots) - 1;
    return s.labels.Text(Lan::LanCardTypeStr, t) + QStringLiteral("1");
}

bool SaveCardTypeAs(Session& s, CardEditorValues& v, const QString& name) {
    TCardLibrary& lib = s.project.cards;
    if (name.isEmpty() || lib.count < 1 || lib.count > TCardLibrary::kSlots ||
        !StoreCardParams(s, v))
        return false;
    // "Save as" always writes into the last slot, whatever is selected.
    const int t = lib.count - 1;
    StoreEntry(s, v, t, name);
    if (t <= kLastSpareSlot) {
        AppendSpareAfter(s, v, t);
        RefillCardTypeList(v, lib, s.labels);
        SelectDisplayType(v, t);
    }
    return true;
}

bool DeleteCardType(Session& s, CardEditorValues& v) {
    TCardLibrary& lib = s.project.cards;
    const int a = lib.selected;
    const int count = std::min(lib.count, TCardLibrary::kSlots);
    // Built-ins and the last item (the spare) cannot be deleted. For example, with count 10 and a
    // = 5, entries 6 to 9 move down to 5 to 8 and count becomes 9. The selection index is left as
    // it was.
    if (a < TCardLibrary::kBuiltIn || a >= count - 1)
        return false;
    for (int i = a; i + 1 < count; ++i)
        lib.entries[size_t(i)] = lib.entries[size_t(i + 1)];
    lib.count = count - 1;
    s.Modified = true;
    RefillCardTypeList(v, lib, s.labels);
    return true;
}

GroupSizeFollow CheckGroupSizeAfterStore(Session& s) {
    const GroupSizeResult r = FollowFirstScreen(s);
    return {r.resized, r.error};
}

GroupSizeFollow SaveCardParamsWithoutSet(Session& s, CardEditorValues& v) {
    if (!StoreCardParams(s, v))
        return {};
    return CheckGroupSizeAfterStore(s);
}

void DotsOrUnitChanged(CardEditorValues& v, CardAxis axis, bool boardsHaveFocus) {
    if (boardsHaveFocus)
        return;
    const bool w = axis == CardAxis::Width;
    const int dots = DigitsToInt(w ? v.TxtScrWidth : v.TxtScrHeight);
    const int unit = DigitsToInt(w ? v.txtScrCardwidth : v.txtScrCardHeight);
    // Zero guards the division; an unreadable edit also gives up here.
    if (dots == 0 || unit == 0)
        return;
    (w ? v.txtScrW1 : v.txtScrH1) = QString::number(double(dots) / unit, 'g', 15);
}

void BoardsChanged(CardEditorValues& v, CardAxis axis, bool boardsHaveFocus) {
    if (!boardsHaveFocus)
        return;
    const bool w = axis == CardAxis::Width;
    const QString& boardsText = w ? v.txtScrW1 : v.txtScrH1;
    const int unit = DigitsToInt(w ? v.txtScrCardwidth : v.txtScrCardHeight);
    if (DigitsToInt(boardsText) == 0 || unit == 0)
        return;
    bool ok = false;
    // The C locale means "." is the decimal point whatever the user's locale is.
    const double boards = QLocale::c().toDouble(boardsText.trimmed(), &ok);
    // For example, 2.5 boards × 64 gives 160 dots, while 2.3 × 64 = 147.2 becomes 147.
    const double dots = std::trunc(boards * unit);
    // Not a decimal number, or a size no edit can hold: the dots stay.
    if (!ok || !std::isfinite(dots) || dots < 0 || dots > INT_MAX)
        return;
    QString& target = w ? v.TxtScrWidth : v.TxtScrHeight;
    // The dots edit and its read-only copy always end up with the same text.
    target = QString::number(static_cast<int>(dots));
    (w ? v.txtShowWidth : v.txtShowHeight) = target;
}

void ToggleWiringGroup(CardEditorValues& v) {
    v.GroupBox7Visible = !v.GroupBox7Visible;
    v.Button11Caption = v.GroupBox7Visible ? QStringLiteral("<<<") : QStringLiteral(">>>");
}

bool WiringModeKeyAccepted(QChar key) {
    // Accepts only ASCII digits and Backspace; everything else, including Delete, is refused.
    return key == QChar(0x08) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

QStringList CardParamsOutOfRange(const TScrCardParam& card) {
    using C = TScrCardParam;
    // Item counts of the editor's lists; the size is what the block's bytes
    // hold (height / 8 - 1 in one byte) and what the program draws.
    static const struct {
        const char* name;
        int C::*field;
        int lo, hi;
    } kRanges[] = {
        {"ScrCardMode", &C::ScrCardMode, 0, 2},
        {"ScrColorSign", &C::ScrColorSign, 0, 2},
        {"ScrWidth", &C::ScrWidth, 8, kMaxSide},
        {"ScrHeight", &C::ScrHeight, 8, 2048},
        {"ScrCols", &C::ScrCols, 0, 15},
        {"ScrOESign", &C::ScrOESign, 0, 1},
        {"ScrDataSign", &C::ScrDataSign, 0, 1},
        {"ScrScan", &C::ScrScan, 0, 4},
        {"ScrRowS", &C::ScrRowS, 0, 5},
        {"ScrRow_F", &C::ScrRow_F, 0, 4},
        {"ScrCol_F", &C::ScrCol_F, 0, 4},
        {"ScrRowOrder", &C::ScrRowOrder, 0, 4},
        {"ScrColorOrder", &C::ScrColorOrder, 0, 3},
    };
    QStringList out;
    // Every field is checked on its own, so all bad fields are listed, in table order.
    for (const auto& r : kRanges) {
        const int v = card.*(r.field);
        if (v < r.lo || v > r.hi)
            out << QStringLiteral("%1 %2 (%3..%4)")
                       .arg(QLatin1String(r.name))
                       .arg(v)
                       .arg(r.lo)
                       .arg(r.hi);
    }
    return out;
}

void SetSaveToUsb(Session& s, bool checked) {
    if (TScrParam* scr = s.CurrentScreen()) {
        // Stored as 1 or 0; the USB export writes the parameter file only when this is 1.
        scr->SendParam.SaveToUSB = checked ? 1 : 0;
        s.Modified = true;
    }
}

} // namespace quorlin
