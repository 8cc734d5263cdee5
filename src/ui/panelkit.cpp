/*
 * Builds the string lists that the panels' combo boxes show, and refills or selects in a box with
 * its signals blocked, so that filling it from the model is not taken for an edit.
 */
#include "panelkit.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace quorlin {

void RefillCombo(QComboBox* combo, const QStringList& items, int selected) {
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(selected >= 0 && selected < combo->count() ? selected : -1);
}

QStringList TableEntries(const LabelTables& labels, Lan table, int first, int last) {
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << labels.Text(table, i);
    return items;
}

QStringList NumberEntries(int first, int last) {
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << QString::number(i);
    return items;
}

// For a limit of 20 this gives 0, 8 and 16; a negative limit gives an empty list.
QStringList MultiplesOfEight(int limit) {
    QStringList items;
    for (int v = 0; v <= limit; v += 8)
        items << QString::number(v);
    return items;
}

void SelectQuietly(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace quorlin
