#pragma once

#include "lang/captionkey.h"
#include "lang/labeltables.h"

#include <QString>

#include <span>

class QComboBox;
class QObject;
class QWidget;

namespace quorlin {

// One caption of a form: the control's object name and where its caption
// comes from, a label-table entry (index -1: the caption is emptied) or one of
// the program's own texts. A form keeps all its captions in one table of
// these; the undo label of a change made through a control is its caption.
struct CaptionRow {
    const char* control;
    CaptionKey caption;

    constexpr CaptionRow(const char* c, Lan table, int index) : control(c), caption(table, index) {}
    constexpr CaptionRow(const char* c, const char* own) : control(c), caption(own) {}
};

// Sets the caption of every control under `root` named in `rows`, in
// `language`; each form's retranslate passes its own rows. Controls that are
// not there are skipped.
void ApplyCaptionRows(QObject* root, const LabelTables& labels, int language,
                      std::span<const CaptionRow> rows);

// The caption key of `control` in `rows`; empty when the table has none.
CaptionKey CaptionOf(std::span<const CaptionRow> rows, const char* control);

// Clears `combo`, adds entries 0..last of `table` and selects `selected`.
void FillComboFromTable(QComboBox* combo, const LabelTables& labels, Lan table, int last,
                        int selected);

// Puts `panel` at the top of its parent, centred horizontally.
void CenterPanel(QWidget* panel);

} // namespace quorlin
