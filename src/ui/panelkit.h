#pragma once

#include "lang/labeltables.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace quorlin {

// Helpers shared by the content panels for their lists and undo labels.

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

// The caption of a label as an undo step names the change: without its
// trailing colon and blanks ("字体颜色： " -> "字体颜色").
QString StepName(const QString& caption);

} // namespace quorlin
