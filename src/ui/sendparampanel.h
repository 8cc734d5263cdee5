#pragma once

#include "editorpanel.h"

#include "comm/controlcommands.h"
#include "edit/cardparams.h"
#include "edit/screenlink.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

namespace Ui {
class SendParamPanel;
}

namespace quorlin {

class LabelTables;
class ProjectEditor;
struct Session;

// The editor panel of a screen: its link to the controller, the card
// parameter editor with the card-type library behind the advanced-settings
// lock, and the tab that changes the controller's own address and network
// settings. Controller commands are asked of the window, which runs them off
// its thread and calls back the Show/Store steps with the outcome.
class SendParamPanel : public EditorPanel {
    Q_OBJECT
public:
    SendParamPanel(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);
    ~SendParamPanel() override;

    // The screen branch of the editor refresh: fills every field from the
    // current screen and enables the fields of its link type.
    void Fill() override;
    void retranslate(const LabelTables& labels) override;
    // The controller command buttons, disabled while a controller job runs.
    void setCommandsEnabled(bool enabled);
    // The window is going: a typed size is not named any more (the session
    // it would be compared with goes first).
    void ForgetUnstoredSize() { sizeEdited_ = false; }
    // Hides the editor again (start-up, language switch).
    void Lock();
    bool unlocked() const { return unlocked_; }

    // The port numbers of the port list, for the discovery panel.
    QList<int> portNumbers() const;
    bool networkLink() const;

    // The commit step: link fields into the current screen. `field` is the
    // link field typed into, null when the change is not a keystroke.
    void ApplyLinkEdits(const char* field = nullptr);
    // Card editor operations.
    void ShowCardParams();
    void ShowCardParamBytes(const QByteArray& block);
    void MatchCardType();
    // The card parameters as the controls show them.
    TScrCardParam CardFromControls();
    // After a successful network-settings change: the link fields show the
    // screen's new values.
    void ShowNewLink();

    // Handlers, named after their controls.
    void ComScrSendModeChange();
    void CheckBoxUsbClick();
    void cmdParamShowClick();
    void Button11Click();
    void comDisTypeSelect(int index);
    void cmdSaveCardTypeClick();
    void cmdsavecardtypeasClick();
    void cmdDelCardTypeClick();
    void cmdSaveParamClick();
    void cmdSetParamClick();
    void CmdGetParamClick();
    void cmdComIPSetClick();
    void Button6Click();

    // The questions the panel asks; tests answer them without a user.
    // A password box with masked typing: the text, empty when cancelled.
    std::function<QString(const QString& caption, const QString& prompt)> askPassword;
    // A name box: the typed text, or `proposed` when cancelled.
    std::function<QString(const QString& caption, const QString& prompt, const QString& proposed)>
        askName;

signals:
    // The link type changed: the window refreshes the panels.
    void refreshRequested();
    // The card parameters were stored (and the group's size followed them):
    // the trees and the panels follow.
    void cardParamsStored();
    void getParamRequested();
    void setParamRequested(const QByteArray& block);
    void networkSetRequested(const NetworkChange& change, bool viaNetwork);
    void discoveryRequested();
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ConnectControls();
    void FillLists(const LabelTables& labels);
    // The controls into the editor values and back.
    void PullLink();
    void PushLink();
    void PullCard();
    void PushCard();
    void DotsChanged(CardAxis axis);
    void BoardsEdited(CardAxis axis);
    // One change of the screen or the card-type library through the card
    // editor; false when `change` refused it (nothing is kept then).
    bool ChangeCard(const char* field, const std::function<bool(Session&)>& change);
    // A size typed and neither stored nor written is named as the editor is
    // left (another screen shown, another panel in front).
    void WarnUnstoredSize();

    const Session& s_;
    ProjectEditor& editor_;
    bool unlocked_ = false;
    // Set while the panel writes its own controls: their change events store nothing.
    bool filling_ = false;
    // The operator typed a size since the card was last shown or stored.
    bool sizeEdited_ = false;
    CardEditorValues cv_;
    ScreenLinkValues lv_;
    std::unique_ptr<Ui::SendParamPanel> ui_;
};

} // namespace quorlin
