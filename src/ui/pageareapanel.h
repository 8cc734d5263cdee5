#pragma once

#include "editorpanel.h"

#include <memory>

namespace Ui {
class PageAreaPanel;
}

namespace quorlin {

class LabelTables;
struct Session;

// The editor panel of a page (its show time) or an area (its rectangle and
// the split line being dragged).
class PageAreaPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit PageAreaPanel(Session& session, QWidget* parent = nullptr);
    ~PageAreaPanel() override;

    void Fill() override;
    void retranslate(const LabelTables& labels) override;
    // The split box while line k is dragged.
    void ShowSplit(int k, int x, int y);
    void txtpageshowtimeKeyUp();

private:
    Session& s_;
    std::unique_ptr<Ui::PageAreaPanel> ui_;
};

} // namespace quorlin
