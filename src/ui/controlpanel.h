#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ControlPanel;
}

namespace quorlin {

class LabelTables;
class ProjectEditor;
struct Session;

// The screen-control panel of the Set menu: daily on/off schedule, clock
// calibration, brightness and colour threshold. The panel reads its fields;
// the window runs the commands (off the window's thread) when it asks.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    ControlPanel(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Fills the lists and shows the current screen's stored values; false
    // (nothing filled) when no screen is current.
    bool Fill();
    void retranslate(const LabelTables& labels);
    // The command buttons, disabled while a controller job runs.
    void setCommandsEnabled(bool enabled);

    void cmdAutoScrOpenClick();
    void cmdCheckTimeClick();
    void cmdSetLightClick();
    void comSetLightClick();
    void Button12Click();

signals:
    void scheduleRequested(int onHour, int onMinute, int offHour, int offMinute, int rule);
    void checkTimeRequested(int adjustSeconds);
    void brightnessRequested(int level);
    void thresholdRequested(const QString& text);

private:
    int LightLevel() const;

    const Session& s_;
    ProjectEditor& editor_;
    std::unique_ptr<Ui::ControlPanel> ui_;
};

} // namespace quorlin
