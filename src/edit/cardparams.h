#pragma once

#include "model/scrparamunit.h"

#include <QString>
#include <QStringList>

namespace quorlin {

struct Session;
class LabelTables;

// The controller card editor of the screen panel, without widgets: the
// panel copies its controls into and out of CardEditorValues, and these
// operations do the work of its handlers on the session. List controls are
// item indexes, -1 when the list has no selection.
struct CardEditorValues {
    int ComCardMode = 0;
    int ComScrColor = 1;
    int comScanMode = 4;
    int comRows = 4;
    int comRowF = 3;
    int comColF = 0;
    int comRowOrder = 0;
    int comColorOrder = 0;
    int ComOESign = 0;
    int comDataSign = 0;
    QString comCols = QStringLiteral("0");

    QString TxtScrWidth, TxtScrHeight;
    // Read-only copies of the size outside the lock.
    QString txtShowWidth, txtShowHeight;
    // The size in unit boards.
    QString txtScrW1, txtScrH1;
    QString txtScrCardwidth, txtScrCardHeight;

    // The display-type list: its items, its selection and its editable text.
    QStringList comDisTypeItems;
    int comDisTypeIndex = -1;
    QString comDisTypeText;

    bool cmdSaveCardTypeEnabled = false;
    bool cmdDelCardTypeEnabled = false;

    // The wiring group and its toggle button.
    bool GroupBox7Visible = false;
    QString Button11Caption = QStringLiteral(">>>");

    bool operator==(const CardEditorValues&) const = default;
};

// The list of display types: the built-in names from the current language,
// the stored names after them.
void RefillCardTypeList(CardEditorValues& v, const TCardLibrary& library,
                        const LabelTables& labels);

// The screen's card parameters into the controls (size, wiring, unit board).
void ShowCardParams(CardEditorValues& v, const TScrParam& screen);

// The whole editor for the current screen: list, selection of its ScrType
// (which becomes the current display type), button states, parameters.
void ShowCardEditor(Session& s, CardEditorValues& v);

// The controls into the current screen (not the unit board, which belongs
// to the display type); raises Modified. False when no screen is current.
bool StoreCardParams(Session& s, CardEditorValues& v);

// The card parameters as the controls describe them, on top of `base` (the
// fields the editor has no control for are kept). Used to build the block
// for the controller without storing anything.
TScrCardParam CardParamsFromEditor(const CardEditorValues& v, const TScrCardParam& base);

// A block read from the controller, decoded into list positions, into the
// controls. Unit boards and the display type are not touched.
void ShowCardParamBytes(CardEditorValues& v, const TScrCardParam& decoded);

// The first library entry whose nine wiring fields equal the current
// screen's becomes its ScrType and is selected; the last entry is selected
// when none matches. Returns the index found, or -1.
int MatchCardType(Session& s, CardEditorValues& v);

// The operator picked entry `index` of the display-type list.
void SelectCardType(Session& s, CardEditorValues& v, int index);

// The library buttons. Each returns true when it changed the library.
bool SaveCardType(Session& s, CardEditorValues& v);
// The name the "save as" question proposes: the spare's label + "1".
QString ProposedCardTypeName(const Session& s);
// `name` is what the question returned (the proposal when cancelled).
bool SaveCardTypeAs(Session& s, CardEditorValues& v, const QString& name);
bool DeleteCardType(Session& s, CardEditorValues& v);

// What the group does after a screen's size was stored: a group that
// follows its first screen takes its size, or says why it cannot.
struct GroupSizeFollow {
    bool resized = false;
    QString error;
};
// "Save without set": the controls into the screen, then the group-size check.
GroupSizeFollow SaveCardParamsWithoutSet(Session& s, CardEditorValues& v);
// The group-size check on its own (after a successful read or write).
GroupSizeFollow CheckGroupSizeAfterStore(Session& s);

// A block read from the controller of screen `screen` of group `group` into
// that screen, as the card editor stores it (its display type looked up in
// the library), then the group-size check of its group. The cursor and the
// library's selection are not touched.
GroupSizeFollow StoreReadCardParams(Session& s, int group, int screen,
                                    const TScrCardParam& decoded);
// A block that controller took: the screen keeps the parameters and the
// display type it was built from; then the group-size check.
GroupSizeFollow StoreWrittenCardParams(Session& s, int group, int screen, const TScrCardParam& card,
                                       int cardType);

// Boards and dots: each pair converts one way, chosen by the focus.
enum class CardAxis { Width, Height };
// The dots or the unit-board edit of `axis` changed.
void DotsOrUnitChanged(CardEditorValues& v, CardAxis axis, bool boardsHaveFocus);
// The boards edit of `axis` changed.
void BoardsChanged(CardEditorValues& v, CardAxis axis, bool boardsHaveFocus);

// The ">>>" button: shows or hides the wiring group.
void ToggleWiringGroup(CardEditorValues& v);

// Keys that reach the wiring-mode box: Backspace (U+0008) and the digits.
bool WiringModeKeyAccepted(QChar key);

// The fields of `card` that the controller's parameter block cannot carry,
// each as "ScrOESign 2 (0..1)"; empty when the block can be built. A value
// outside its list would land in a neighbouring bit of the block.
QStringList CardParamsOutOfRange(const TScrCardParam& card);

// The "Save to USB" box, stored at once.
void SetSaveToUsb(Session& s, bool checked);

} // namespace quorlin
