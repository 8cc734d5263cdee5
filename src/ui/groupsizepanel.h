#pragma once

#include "editorpanel.h"

#include <memory>

namespace Ui {
class GroupSizePanel;
}

namespace quorlin {

class LabelTables;
class ProjectEditor;
struct Session;

// The editor panel of a group: its name, its size and whether the size
// follows the first screen.
class GroupSizePanel : public EditorPanel {
    Q_OBJECT
public:
    GroupSizePanel(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);
    ~GroupSizePanel() override;

    // Fills the panel from the current group.
    void Fill() override;
    void retranslate(const LabelTables& labels) override;

    void checkboxGroupSizeClick();
    void cmdGroupOKClick();
    void cmdgroupcancleClick();

signals:
    void message(const QString& text);
    // The group took a new size: trees and panels need a refresh.
    void groupResized();

private:
    // The size boxes are for a group whose size is its own.
    void ShowSizeFollows(bool follows);

    const Session& s_;
    ProjectEditor& editor_;
    std::unique_ptr<Ui::GroupSizePanel> ui_;
};

} // namespace quorlin
