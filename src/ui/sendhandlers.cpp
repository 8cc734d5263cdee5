// The window's controller commands and send commands: each runs the comm
// layer's operation on the current selection and shows its texts in the
// status bar, repainting before the blocking exchange.
#include "tform1.h"

#include "scrsendstatuspanel.h"
#include "txtpagepanel.h"

#include "comm/controlcommands.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "lang/ownlabels.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

namespace quorlin {

void TForm1::InitCommContext(CommContext& ctx) const {
    const StartupSettings& st = session_.settings;
    ctx.ComWaitTime = ctx.ConfiguredComWaitTime = st.ComWaitTime;
    ctx.UdpWaitTime = ctx.ConfiguredUdpWaitTime = st.UdpWaitTime;
    ctx.ColorSetValue = st.ColorSetValue;
    ctx.SettingsFile = session_.paths.SettingsFile();
}

void TForm1::SetStatusText(const QString& text) {
    statusPanels_[2]->setText(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::scmdOpenScrClick() {
    CommContext ctx;
    InitCommContext(ctx);
    SwitchScreen(session_, ctx, true, [this](const QString& t) { SetStatusText(t); });
}

void TForm1::scmdCloseScrClick() {
    CommContext ctx;
    InitCommContext(ctx);
    SwitchScreen(session_, ctx, false, [this](const QString& t) { SetStatusText(t); });
}

void TForm1::scmdCheckTimeClick() {
    CommContext ctx;
    InitCommContext(ctx);
    SetScreenTime(session_, ctx, 0, [this](const QString& t) { SetStatusText(t); });
}

template <typename F> void TForm1::RunSend(F&& command) {
    // A long text still waiting in the editor goes out with the rest.
    TxtPagePanel_->ApplyPendingText();
    CommContext ctx;
    InitCommContext(ctx);
    SendEnv env(
        session_, ctx, [this](const QString& t) { SetStatusText(t); }, {},
        [this](const QString& m) { ShowMessage(m); });
    command(env);
    for (const QString& line : env.sendStatus)
        ScrSendStatusPanel_->AddStatus(line);
    RefreshEditor();
}

void TForm1::scmdSendScrClick() {
    RunSend([](SendEnv& env) { SendCurrentScreen(env); });
}

void TForm1::sendgroup1Click() {
    RunSend([](SendEnv& env) { SendCurrentGroup(env); });
}

void TForm1::sendall1Click() {
    RunSend([](SendEnv& env) { SendAllGroups(env); });
}

void TForm1::sendplain1Click() {
    RunSend([](SendEnv& env) { SendPlan(env); });
}

void TForm1::cmdUSBSaveClick() {
    RunSend([this](SendEnv& env) {
        UsbExportOptions options;
        options.chooseFolder = [this](const QString& preset) -> std::optional<QString> {
            const QString dir = QFileDialog::getExistingDirectory(
                this, OwnLabel(session_.Language, "window.usbFolder"), preset);
            if (dir.isEmpty())
                return std::nullopt;
            return dir;
        };
        ExportToUsb(env, options);
    });
}

} // namespace quorlin
