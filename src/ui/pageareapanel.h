#pragma once

#include "editorpanel.h"

#include <memory>

namespace Ui {
class PageAreaPanel;
}

namespace quorlin {

class LabelTables;
class ProjectEditor;
struct Session;

// The editor panel of a page (its show time) or an area (its rectangle and
// the split line being dragged).
class PageAreaPanel : public EditorPanel {
    Q_OBJECT
public:
    PageAreaPanel(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);
    ~PageAreaPanel() override;

    void Fill() override;
    void retranslate(const LabelTables& labels) override;
    // The split box while line k is dragged.
    void ShowSplit(int k, int x, int y);
    // The split box as the project has the line last dragged (after an undo,
    // say); empty when there is none.
    void ShowCurrentSplit();
    void txtpageshowtimeKeyUp();

private:
    const Session& s_;
    ProjectEditor& editor_;
    std::unique_ptr<Ui::PageAreaPanel> ui_;
};

} // namespace quorlin
