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
struct DigitalClockPanel;
struct AnalogueClockPanel;

// The editor panel of a clock field: the digital settings (kind, format,
// size, colours, position, start or end time) and the analogue ones (dial
// style, position and size, hands, colours, line width), one group box in
// front by the field's class. Every change is saved into the field at once
// through the clock save operations, between aboutToChange() and changed().
class ClockFieldPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit ClockFieldPanel(Session& session, QWidget* parent = nullptr);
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
    void SaveDigital(const QString& step);
    void SaveAnalogue(const QString& step);
    DigitalClockPanel ReadDigital() const;
    AnalogueClockPanel ReadAnalogue() const;
    bool Quiet() const;
    QString Step(const QLabel* label) const;

    Session& s_;
    bool filling_ = false;

    std::unique_ptr<Ui::ClockFieldPanel> ui_;
};

} // namespace quorlin
