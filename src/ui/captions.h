#pragma once

#include "lang/labeltables.h"

#include <QString>

class QComboBox;
class QObject;
class QWidget;

namespace quorlin {

// One entry of the caption map: the control's object name and the label that
// becomes its caption. An empty table marks a caption that is cleared.
struct CaptionEntry {
    QString control;
    Lan table;
    int index; // -1: the caption is emptied
};

// The whole caption map of the window, panels of every kind included.
const QList<CaptionEntry>& CaptionMap();

// Sets the caption of whatever `control` is: an action, a menu, a button, a
// label, a group box or a tab page.
void SetCaption(QObject* control, const QString& text);

// Applies the caption map to every control under `root` that carries one of
// its names; controls that are not there yet are skipped.
void ApplyCaptions(QObject* root, const LabelTables& labels);

// Clears `combo`, adds entries 0..last of `table` and selects `selected`.
void FillComboFromTable(QComboBox* combo, const LabelTables& labels, Lan table, int last,
                        int selected);

// Puts `panel` at the top of its parent, centred horizontally.
void CenterPanel(QWidget* panel);

} // namespace quorlin
