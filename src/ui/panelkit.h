#pragma once

#include "lang/labeltables.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace quorlin {

// Helpers shared by the panels for their lists.

// Replaces the entries of `combo` with `items` and selects `selected` (no
// selection when it is outside them), without emitting change signals.
void RefillCombo(QComboBox* combo, const QStringList& items, int selected);
// Entries first..last of `table`.
QStringList TableEntries(const LabelTables& labels, Lan table, int first, int last);
// "1".."n".
QStringList NumberEntries(int first, int last);
// "0", "8", "16", ... up to `limit` inclusive.
QStringList MultiplesOfEight(int limit);
// Selects `index` without emitting change signals.
void SelectQuietly(QComboBox* combo, int index);

} // namespace quorlin
