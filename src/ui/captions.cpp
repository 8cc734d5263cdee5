#include "captions.h"

#include "panelkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QByteArrayView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace quorlin {
namespace {

// Sets the caption of whatever `control` is: an action, a menu, a button, a
// label, a group box or a tab page.
void SetCaption(QObject* control, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* page = qobject_cast<QWidget*>(control)) {
        // A tab page: its caption is the tab's text. The page's parent is the
        // tab widget's internal stack.
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setTabText(tabs->indexOf(page), text);
    }
}

// The caption of every `control` under `root`, whatever kind of control it is.
void SetCaptionOf(QObject* root, const char* control, const QString& text) {
    for (QObject* c : root->findChildren<QObject*>(QLatin1String(control)))
        SetCaption(c, text);
}

} // namespace

void ApplyCaptionRows(QObject* root, const LabelTables& labels, int language,
                      std::span<const CaptionRow> rows) {
    for (const CaptionRow& r : rows)
        SetCaptionOf(root, r.control, r.caption.Text(labels, language));
}

CaptionKey CaptionOf(std::span<const CaptionRow> rows, const char* control) {
    const QByteArrayView name(control);
    for (const CaptionRow& r : rows)
        if (QByteArrayView(r.control) == name)
            return r.caption;
    return {};
}

void FillComboFromTable(QComboBox* combo, const LabelTables& labels, Lan table, int last,
                        int selected) {
    RefillCombo(combo, TableEntries(labels, table, 0, last), selected);
}

void CenterPanel(QWidget* panel) {
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    if (!parent)
        return;
    const int left = std::max(0, (parent->width() - panel->width()) / 2);
    panel->move(left, 0);
}

} // namespace quorlin
