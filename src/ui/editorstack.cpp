#include "editorstack.h"

#include "captions.h"
#include "editorpanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorlin {

EditorStack::EditorStack(QStackedWidget* stack, QWidget* clear, QObject* parent)
    : QObject(parent), stack_(stack), clear_(clear) {}

void EditorStack::Register(EditorKind kind, EditorPanel* panel) {
    editors_[kind] = panel;
    Add(panel);
}

EditorPanel* EditorStack::EditorOf(EditorKind kind) const {
    const auto e = editors_.find(kind);
    return e == editors_.end() ? nullptr : e->second;
}

void EditorStack::Add(QWidget* panel) {
    // Each panel sits at the top of its page, centred horizontally.
    auto* page = new QWidget;
    page->setObjectName(panel->objectName() + QStringLiteral("Page"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(panel, 0, Qt::AlignTop | Qt::AlignHCenter);
    stack_->addWidget(page);
}

void EditorStack::BringToFront(QWidget* panel) {
    // A panel laid over the area goes when another one comes to the front:
    // it would hide the panel the operator now edits.
    if (overlay_ && overlay_ != panel) {
        overlay_->hide();
        overlay_ = nullptr;
    }
    if (panel == clear_) {
        ShowPage(clear_);
    } else if (QWidget* page = panel->parentWidget(); page && stack_->indexOf(page) >= 0) {
        ShowPage(page);
    } else {
        CenterPanel(panel);
        panel->show();
        panel->raise();
        overlay_ = panel;
    }
    front_ = panel;
}

void EditorStack::ShowPage(QWidget* page) {
    // Only the panel in front sizes the stack: a wide panel behind it would
    // give every other panel a scroll bar.
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* w = stack_->widget(i);
        const auto policy = w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        w->setSizePolicy(policy, policy);
    }
    const bool other = stack_->currentWidget() != page;
    stack_->setCurrentWidget(page);
    stack_->updateGeometry();
    if (!other)
        return;
    // Another panel starts at its top left, not where the last one was left.
    for (QWidget* w = stack_->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->horizontalScrollBar()->setValue(0);
            scroll->verticalScrollBar()->setValue(0);
            break;
        }
}

} // namespace quorlin
