#pragma once

#include "editorpanel.h"

#include "lang/labeltables.h"

#include <memory>

class QLabel;

namespace Ui {
class ClockFieldPanel;
}

namespace quorlin {

struct Session;
struct EditStep;
class ProjectEditor;
struct DigitalClockPanel;
struct AnalogueClockPanel;

// The editor panel of a clock field: the digital settings (kind, format,
// size, colours, position, start or end time) and the analogue ones (dial
// style, position and size, hands, colours, line width), one group box in
// front by the field's class. Every change is saved into the field at once
// through the clock save operations, one Apply each.
class ClockFieldPanel : public EditorPanel {
    Q_OBJECT
public:
    ClockFieldPanel(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);
    ~ClockFieldPanel() override;

    void Fill() override;
    void retranslate(const LabelTables& labels) override;

    // Handlers, named after their controls.
    void ComClockfieldClassChange();
    void ComClockFieldTypeChange();
    void ComClockFieldStyleChange();
    void cmdSaveClockFieldClick();
    void Button10Click();
    void txtClockW1Change();

private:
    void FillStyles(int kind, int selected);
    void ShowTimerCaption(int kind);
    void SaveDigital(const EditStep& step);
    void SaveAnalogue(const EditStep& step);
    DigitalClockPanel ReadDigital() const;
    AnalogueClockPanel ReadAnalogue() const;
    bool Quiet() const;
    // A change through the control captioned by `label`; typed: a keystroke
    // into a text box or a list that takes typing.
    EditStep Change(const char* label, const char* field = nullptr) const;
    EditStep Typed(const char* label, const char* field = nullptr) const;

    const Session& s_;
    ProjectEditor& editor_;
    bool filling_ = false;

    std::unique_ptr<Ui::ClockFieldPanel> ui_;
};

} // namespace quorlin
