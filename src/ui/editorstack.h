#pragma once

#include "edit/editorcontroller.h"

#include <QObject>

#include <map>

class QStackedWidget;
class QWidget;

namespace quorlin {

class EditorPanel;

// The editor area: the panels lie on one another in a stack, the one in
// front is what the operator edits, and a panel larger than the area
// scrolls. One panel is registered per kind of selection; panels of their
// own (the control and search panels, the send status list) are added
// beside them. A panel that is not in the stack (the layout chooser) is
// laid over the area, centred.
class EditorStack : public QObject {
    Q_OBJECT
public:
    // `stack` is the stacked widget inside the editor area's scroll area;
    // `clear` its empty page.
    EditorStack(QStackedWidget* stack, QWidget* clear, QObject* parent = nullptr);

    void Register(EditorKind kind, EditorPanel* panel);
    void Add(QWidget* panel);
    // The panel that edits `kind`, null when none does.
    EditorPanel* EditorOf(EditorKind kind) const;
    const std::map<EditorKind, EditorPanel*>& editors() const { return editors_; }

    void BringToFront(QWidget* panel);
    void Clear() { BringToFront(clear_); }
    QWidget* front() const { return front_; }
    QWidget* clearPanel() const { return clear_; }

private:
    void ShowPage(QWidget* page);

    QStackedWidget* stack_;
    QWidget* clear_;
    QWidget* front_ = nullptr;
    QWidget* overlay_ = nullptr; // the panel laid over the area, if any
    std::map<EditorKind, EditorPanel*> editors_;
};

} // namespace quorlin
