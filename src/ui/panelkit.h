#pragma once

#include "lang/labeltables.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorlin {

// Small builders shared by the content panels: every control carries its
// name as objectName so that captions, tests and the undo labels find it.
QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable = false);
QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxWidth = 70);
QLabel* NamedLabel(QWidget* parent, const char* name);
QPushButton* NamedButton(QWidget* parent, const char* name);
QCheckBox* NamedCheck(QWidget* parent, const char* name);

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

// A new child of `parent` carrying `name` as its objectName.
template <typename T> T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The caption of a label as an undo step names the change: without its
// trailing colon and blanks ("字体颜色： " -> "字体颜色").
QString StepName(const QString& caption);

} // namespace quorlin
