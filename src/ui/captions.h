#pragma once

#include "lang/labeltables.h"

#include <QString>

#include <span>

class QComboBox;
class QObject;
class QWidget;

namespace quorlin {

// One caption of a panel: the control's object name and the label that
// becomes its caption (index -1: the caption is emptied).
struct CaptionRow {
    const char* control;
    Lan table;
    int index;
};

// Sets the caption of whatever `control` is: an action, a menu, a button, a
// label, a group box or a tab page.
void SetCaption(QObject* control, const QString& text);

// Sets the caption of every control under `root` named in `rows`; each panel's
// retranslate passes its own rows. Controls that are not there are skipped.
void ApplyCaptionRows(QObject* root, const LabelTables& labels, std::span<const CaptionRow> rows);

// The caption of `control` under `root`, whatever kind of control it is.
void SetCaptionOf(QObject* root, const char* control, const QString& text);

// Clears `combo`, adds entries 0..last of `table` and selects `selected`.
void FillComboFromTable(QComboBox* combo, const LabelTables& labels, Lan table, int last,
                        int selected);

// Puts `panel` at the top of its parent, centred horizontally.
void CenterPanel(QWidget* panel);

} // namespace quorlin
