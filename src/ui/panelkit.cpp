#include "panelkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace quorlin {

QComboBox* NamedCombo(QWidget* parent, const char* name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxWidth) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxWidth > 0)
        e->setMaximumWidth(maxWidth);
    return e;
}

QLabel* NamedLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* NamedButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name) {
    auto* c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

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

QString StepName(const QString& caption) {
    QString name = caption.trimmed();
    while (!name.isEmpty() && (name.endsWith(QChar(u'：')) || name.endsWith(QLatin1Char(':'))))
        name.chop(1);
    return name.trimmed();
}

} // namespace quorlin
