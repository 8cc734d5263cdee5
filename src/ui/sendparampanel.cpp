/*
 * Binds the screen editor panel's controls to two value sets: link values (`lv_`) for how the
 * screen reaches its controller, and card values (`cv_`) for the card parameters and the card-type
 * library. Each handler follows the same path. Pull* copies the controls into the values, a helper
 * or an `editor_` step changes the session, and Push* writes the values back while `filling_` is
 * set, so the panel's own writes store nothing. Controller work is only emitted as signals. The
 * advanced groups stay hidden until `cmdParamShowClick` accepts a password, and every `Lock` or
 * `retranslate` hides them again.
 */
#include "sendparampanel.h"

#include "captions.h"
#include "panelkit.h"
#include "ui_sendparampanel.h"

#include "comm/comsenddata.h"
#include "comm/gencomm.h"
#include "edit/editorcontroller.h"
#include "edit/paramlock.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorlin {
namespace {

// This panel's captions.
const CaptionRow kSendParamCaptions[] = {
    {"Label1", Lan::LanLabelStr, 1},
    {"Label5", Lan::LanLabelStr, 5},
    {"Label6", Lan::LanLabelStr, 6},
    {"Label7", Lan::LanLabelStr, 7},
    {"Label8", Lan::LanLabelStr, 8},
    {"Label9", Lan::LanLabelStr, 9},
    {"Label26", Lan::LanLabelStr, 26},
    {"Label27", Lan::LanLabelStr, 27},
    {"Label28", Lan::LanLabelStr, 28},
    {"Label29", Lan::LanLabelStr, 29},
    {"Label30", Lan::LanLabelStr, 30},
    {"Label31", Lan::LanLabelStr, 31},
    {"Label32", Lan::LanLabelStr, 32},
    {"Label33", Lan::LanLabelStr, 33},
    {"Label34", Lan::LanLabelStr, 34},
    {"Label35", Lan::LanLabelStr, 35},
    {"Label36", Lan::LanLabelStr, 36},
    {"Label37", Lan::LanLabelStr, 37},
    {"Label39", Lan::LanLabelStr, 39},
    {"Label40", Lan::LanLabelStr, 40},
    {"Label41", Lan::LanLabelStr, 41},
    {"Label42", Lan::LanLabelStr, 42},
    {"Label47", Lan::LanLabelStr, 47},
    {"Label48", Lan::LanLabelStr, 48},
    {"Label56", Lan::LanLabelStr, 56},
    {"Label57", Lan::LanLabelStr, 57},
    {"Label109", Lan::LanLabelStr, 89},
    {"Label110", Lan::LanLabelStr, 92},
    {"Label111", Lan::LanLabelStr, 93},
    {"Label112", Lan::LanLabelStr, 90},
    {"Label113", Lan::LanLabelStr, 91},
    {"Label114", Lan::LanLabelStr, 94},
    {"Label115", Lan::LanLabelStr, 94},
    {"CheckBoxUsb", Lan::LanLabelStr, 88},
    {"cmdParamShow", Lan::LanButtonStr, 17},
    {"cmdGetParam1", Lan::LanButtonStr, 15},
    {"CmdGetParam", Lan::LanButtonStr, 15},
    {"cmdSetParam", Lan::LanButtonStr, 16},
    {"cmdSaveParam", Lan::LanButtonStr, 18},
    {"cmdComIPSet", Lan::LanButtonStr, 14},
    {"cmdSaveCardType", Lan::LanMenuStr, 3},
    {"cmdsavecardtypeas", Lan::LanMenuStr, 4},
    {"cmdDelCardType", Lan::LanSpeedButtonStr, 6},
    {"Button6", Lan::LanCheckscrstr, 20},
    {"TabSheet1", Lan::LanGroupBoxStr, 2},
    {"TabSheet2", Lan::LanGroupBoxStr, 1},
    {"GroupBox1", Lan::LanGroupBoxStr, -1},
    {"GroupBox2", Lan::LanGroupBoxStr, -1},
};

// Selects `index`, or nothing when it is outside the list.
void Select(QComboBox* c, int index) {
    // A stored index that no longer fits the list clears the selection instead of selecting a
    // wrong item. For example, index 5 on a 3-item list gives -1.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// The lists keep their choice when they are filled again (a language switch).
void FillItems(QComboBox* c, const QStringList& items) {
    // The current index is passed in so the refill can restore it.
    RefillCombo(c, items, c->currentIndex());
}

void FillFromTable(QComboBox* c, const LabelTables& labels, Lan table, int last) {
    FillItems(c, TableEntries(labels, table, 0, last));
}

int Digits(const QLineEdit* e) {
    return DigitsToInt(e->text(), 0);
}

} // namespace

SendParamPanel::SendParamPanel(const Session& session, ProjectEditor& editor, QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor),
      ui_(std::make_unique<Ui::SendParamPanel>()) {
    setObjectName(QStringLiteral("SendParamPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // Both questions are held in members, so they can be replaced. With Password echo mode the
    // typed text is masked. A cancelled dialog gives an empty text, which `cmdParamShowClick`
    // treats as no answer.
    askPassword = [this](const QString& caption, const QString& prompt) {
        return QInputDialog::getText(this, caption, prompt, QLineEdit::Password);
    };
    askName = [this](const QString& caption, const QString& prompt, const QString& proposed) {
        bool ok = false;
        const QString t =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, proposed, &ok);
        // A cancelled box returns the proposal unchanged. An accepted empty text stays empty, and
        // the save-as handler then stops.
        return ok ? t : proposed;
    };
    // setupUi must run before any `ui_` member below is touched.
    ui_->setupUi(this);
    // The item order matters: index 0 is the serial link and index 1 the network link, as
    // `networkLink` tests.
    ui_->ComScrSendMode->addItems({QStringLiteral("RS232/485"), QStringLiteral("TCP/IP")});
    // Keys typed into the editable wiring-mode combo are screened in `eventFilter`.
    ui_->comCols->lineEdit()->installEventFilter(this);
    ui_->GroupBox7->hide();
    ConnectControls();
    // The advanced editor starts hidden until a password unlocks it.
    Lock();
}

SendParamPanel::~SendParamPanel() = default;

void SendParamPanel::ConnectControls() {
    // `activated` fires only on user choices, not on `setCurrentIndex` from PushLink, so a
    // programmatic select never commits.
    connect(ui_->ComScrSendMode, &QComboBox::activated, this, [this] { ComScrSendModeChange(); });
    connect(ui_->ComCommPort, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    connect(ui_->ComBps, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    const struct {
        QLineEdit* edit;
        const char* field;
    } linkEdits[] = {{ui_->TxtScrIP, "ScrIP"},
                     {ui_->txtLocalPort, "ScrLocalPort"},
                     {ui_->TxtAddress, "ScrAddress"}};
    for (const auto& e : linkEdits) {
        const char* field = e.field;
        // `textEdited`, unlike `textChanged`, is not sent by `setText`. The field name is a string
        // literal, so the captured pointer stays valid for every later call.
        connect(e.edit, &QLineEdit::textEdited, this, [this, field] { ApplyLinkEdits(field); });
    }
    connect(ui_->CheckBoxUsb, &QCheckBox::clicked, this, [this] { CheckBoxUsbClick(); });
    connect(ui_->cmdParamShow, &QPushButton::clicked, this, [this] { cmdParamShowClick(); });
    // Both get buttons run the same handler.
    connect(ui_->cmdGetParam1, &QPushButton::clicked, this, [this] { CmdGetParamClick(); });
    connect(ui_->Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(ui_->Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(ui_->comDisType, &QComboBox::activated, this, [this](int i) { comDisTypeSelect(i); });
    connect(ui_->cmdSaveCardType, &QPushButton::clicked, this, [this] { cmdSaveCardTypeClick(); });
    connect(ui_->cmdsavecardtypeas, &QPushButton::clicked, this,
            [this] { cmdsavecardtypeasClick(); });
    connect(ui_->cmdDelCardType, &QPushButton::clicked, this, [this] { cmdDelCardTypeClick(); });
    connect(ui_->cmdSaveParam, &QPushButton::clicked, this, [this] { cmdSaveParamClick(); });
    connect(ui_->cmdSetParam, &QPushButton::clicked, this, [this] { cmdSetParamClick(); });
    connect(ui_->CmdGetParam, &QPushButton::clicked, this, [this] { CmdGetParamClick(); });
    // Boards and dots: the edit with the focus decides the direction.
    for (QLineEdit* e : {ui_->TxtScrWidth, ui_->txtScrCardwidth})
        connect(e, &QLineEdit::textChanged, this, [this] { DotsChanged(CardAxis::Width); });
    for (QLineEdit* e : {ui_->TxtScrHeight, ui_->txtScrCardHeight})
        connect(e, &QLineEdit::textChanged, this, [this] { DotsChanged(CardAxis::Height); });
    connect(ui_->txtScrW1, &QLineEdit::textChanged, this,
            [this] { BoardsEdited(CardAxis::Width); });
    connect(ui_->txtScrH1, &QLineEdit::textChanged, this,
            [this] { BoardsEdited(CardAxis::Height); });
    connect(ui_->cmdComIPSet, &QPushButton::clicked, this, [this] { cmdComIPSetClick(); });
}

void SendParamPanel::FillLists(const LabelTables& labels) {
    FillFromTable(ui_->ComScrColor, labels, Lan::LanCardColorSignStr, 2);
    FillFromTable(ui_->ComCardMode, labels, Lan::LanCardModeStr, 2);
    FillFromTable(ui_->comScanMode, labels, Lan::LanScanStr, 4);
    FillFromTable(ui_->comColF, labels, Lan::LanColFStr, 1);
    FillFromTable(ui_->comRowOrder, labels, Lan::LanRowOrderStr, 4);
    FillFromTable(ui_->comColorOrder, labels, Lan::LanColOrderStr, 3);
    FillFromTable(ui_->ComOESign, labels, Lan::LanOEStr, 1);
    FillFromTable(ui_->comDataSign, labels, Lan::LanDataSignStr, 1);
    FillItems(ui_->comRows, labels.RowsPerField);
    FillItems(ui_->comRowF, labels.ColsPerField);
    FillItems(ui_->ComBps, labels.BaudRates);
    FillItems(ui_->comboNewBps, labels.BaudRates);
    // The wiring-mode list holds 16 fixed numbers, 0 to 15. It does not depend on the language, so
    // it is built only once.
    if (ui_->comCols->count() == 0) {
        for (int i = 0; i <= 15; ++i)
            ui_->comCols->addItem(QString::number(i));
    }
}

void SendParamPanel::retranslate(const LabelTables& labels) {
    // Refilling the combos changes their selection. `filling_` keeps those changes from being
    // committed.
    filling_ = true;
    FillLists(labels);
    ApplyCaptionRows(this, labels, s_.Language, kSendParamCaptions);
    // The built-in display types are named in the current language.
    PullCard();
    const int at = cv_.comDisTypeIndex;
    RefillCardTypeList(cv_, s_.project.cards, labels);
    // The old choice survives when the rebuilt list is still long enough; otherwise nothing is
    // selected.
    cv_.comDisTypeIndex = at < cv_.comDisTypeItems.size() ? at : -1;
    if (cv_.comDisTypeIndex >= 0)
        cv_.comDisTypeText = cv_.comDisTypeItems[cv_.comDisTypeIndex];
    PushCard();
    filling_ = false;
    // A language switch locks the advanced editor again.
    Lock();
}

void SendParamPanel::Lock() {
    unlocked_ = false;
    ui_->PageControl1->hide();
    ui_->GroupBox1->hide();
    ui_->GroupBox2->hide();
}

void SendParamPanel::setCommandsEnabled(bool enabled) {
    for (QPushButton* b : {ui_->cmdGetParam1, ui_->CmdGetParam, ui_->cmdSetParam, ui_->cmdComIPSet})
        b->setEnabled(enabled);
}

QList<int> SendParamPanel::portNumbers() const {
    QList<int> ports;
    for (int i = 0; i < ui_->ComCommPort->count(); ++i)
        ports.append(ui_->ComCommPort->itemData(i).toInt());
    return ports;
}

bool SendParamPanel::networkLink() const {
    return ui_->ComScrSendMode->currentIndex() == 1;
}

void SendParamPanel::PullLink() {
    lv_.TxtAddress = ui_->TxtAddress->text();
    // No selection is read as the serial link (0).
    lv_.ComScrSendMode = std::max(0, ui_->ComScrSendMode->currentIndex());
    lv_.ComCommPortIndex = ui_->ComCommPort->currentIndex();
    lv_.ComBpsIndex = ui_->ComBps->currentIndex();
    lv_.TxtScrIP = ui_->TxtScrIP->text();
    lv_.txtLocalPort = ui_->txtLocalPort->text();
    lv_.CheckBoxUsb = ui_->CheckBoxUsb->isChecked();
    lv_.txtNewPort = ui_->txtNewPort->text();
    lv_.txtNewIP = ui_->txtNewIP->text();
    lv_.comboNewBpsIndex = ui_->comboNewBps->currentIndex();
    lv_.txtNewAddress = ui_->txtNewAddress->text();
}

void SendParamPanel::PushLink() {
    // The caller's `filling_` is restored, not cleared, so a call made inside `retranslate` or
    // `Fill` leaves the flag set for the rest of that call.
    const bool wasFilling = filling_;
    filling_ = true;
    const auto setText = [](QLineEdit* e, const QString& t) {
        // Rewriting an unchanged text would move the operator's cursor.
        if (e->text() != t)
            e->setText(t);
    };
    setText(ui_->TxtAddress, lv_.TxtAddress);
    Select(ui_->ComScrSendMode, lv_.ComScrSendMode);
    // The port list is rebuilt only when its item count differs. Fill clears the combo first so
    // that showing a screen always rebuilds it.
    if (ui_->ComCommPort->count() != lv_.ComCommPortItems.size()) {
        ui_->ComCommPort->clear();
        for (const QString& n : lv_.ComCommPortItems) {
            ui_->ComCommPort->addItem(n, n.toInt());
            // Each port's tooltip holds the device that `ComPortDevice` gives for that number.
            ui_->ComCommPort->setItemData(ui_->ComCommPort->count() - 1,
                                          ComPortDevice(n.toInt(), s_.paths.SettingsFile()),
                                          Qt::ToolTipRole);
        }
    }
    Select(ui_->ComCommPort, lv_.ComCommPortIndex);
    if (ui_->ComBps->count() != lv_.ComBpsItems.size()) {
        ui_->ComBps->clear();
        ui_->ComBps->addItems(lv_.ComBpsItems);
    }
    Select(ui_->ComBps, lv_.ComBpsIndex);
    setText(ui_->TxtScrIP, lv_.TxtScrIP);
    setText(ui_->txtLocalPort, lv_.txtLocalPort);
    ui_->CheckBoxUsb->setChecked(lv_.CheckBoxUsb);
    setText(ui_->txtNewPort, lv_.txtNewPort);
    // `txtNowIP` is only written, never pulled: it shows the current address.
    setText(ui_->txtNowIP, lv_.txtNowIP);
    setText(ui_->txtNewIP, lv_.txtNewIP);
    Select(ui_->comboNewBps, lv_.comboNewBpsIndex);
    setText(ui_->txtNewAddress, lv_.txtNewAddress);
    ui_->TxtScrIP->setEnabled(lv_.TxtScrIPEnabled);
    ui_->txtLocalPort->setEnabled(lv_.txtLocalPortEnabled);
    ui_->txtNewIP->setEnabled(lv_.txtNewIPEnabled);
    ui_->txtNewPort->setEnabled(lv_.txtNewPortEnabled);
    ui_->ComCommPort->setEnabled(lv_.ComCommPortEnabled);
    ui_->ComBps->setEnabled(lv_.ComBpsEnabled);
    ui_->comboNewBps->setEnabled(lv_.comboNewBpsEnabled);
    ui_->txtNewAddress->setEnabled(lv_.txtNewAddressEnabled);
    // The problem text is recomputed from the link values on every push.
    ui_->LabelLinkProblem->setText(ScreenLinkProblem(lv_, s_.Language));
    filling_ = wasFilling;
}

void SendParamPanel::PullCard() {
    cv_.ComCardMode = ui_->ComCardMode->currentIndex();
    cv_.ComScrColor = ui_->ComScrColor->currentIndex();
    cv_.comScanMode = ui_->comScanMode->currentIndex();
    cv_.comRows = ui_->comRows->currentIndex();
    cv_.comRowF = ui_->comRowF->currentIndex();
    cv_.comColF = ui_->comColF->currentIndex();
    cv_.comRowOrder = ui_->comRowOrder->currentIndex();
    cv_.comColorOrder = ui_->comColorOrder->currentIndex();
    cv_.ComOESign = ui_->ComOESign->currentIndex();
    cv_.comDataSign = ui_->comDataSign->currentIndex();
    // The wiring-mode combo is editable, so its text is kept rather than its index.
    cv_.comCols = ui_->comCols->currentText();
    cv_.TxtScrWidth = ui_->TxtScrWidth->text();
    cv_.TxtScrHeight = ui_->TxtScrHeight->text();
    cv_.txtShowWidth = ui_->txtShowWidth->text();
    cv_.txtShowHeight = ui_->txtShowHeight->text();
    cv_.txtScrW1 = ui_->txtScrW1->text();
    cv_.txtScrH1 = ui_->txtScrH1->text();
    cv_.txtScrCardwidth = ui_->txtScrCardwidth->text();
    cv_.txtScrCardHeight = ui_->txtScrCardHeight->text();
    cv_.comDisTypeIndex = ui_->comDisType->currentIndex();
    cv_.comDisTypeText = ui_->comDisType->currentText();
    // Visibility is read as `!isHidden()` so a panel that is not on screen still reports the
    // group's own state.
    cv_.GroupBox7Visible = !ui_->GroupBox7->isHidden();
}

void SendParamPanel::PushCard() {
    const bool wasFilling = filling_;
    filling_ = true;
    const auto setText = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    Select(ui_->ComCardMode, cv_.ComCardMode);
    Select(ui_->ComScrColor, cv_.ComScrColor);
    Select(ui_->comScanMode, cv_.comScanMode);
    Select(ui_->comRows, cv_.comRows);
    Select(ui_->comRowF, cv_.comRowF);
    Select(ui_->comColF, cv_.comColF);
    Select(ui_->comRowOrder, cv_.comRowOrder);
    Select(ui_->comColorOrder, cv_.comColorOrder);
    Select(ui_->ComOESign, cv_.ComOESign);
    Select(ui_->comDataSign, cv_.comDataSign);
    // `setCurrentText` runs only on a real difference, so typing in the editable field is not
    // disturbed.
    if (ui_->comCols->currentText() != cv_.comCols)
        ui_->comCols->setCurrentText(cv_.comCols);
    setText(ui_->TxtScrWidth, cv_.TxtScrWidth);
    setText(ui_->TxtScrHeight, cv_.TxtScrHeight);
    setText(ui_->txtShowWidth, cv_.txtShowWidth);
    setText(ui_->txtShowHeight, cv_.txtShowHeight);
    setText(ui_->txtScrW1, cv_.txtScrW1);
    setText(ui_->txtScrH1, cv_.txtScrH1);
    setText(ui_->txtScrCardwidth, cv_.txtScrCardwidth);
    setText(ui_->txtScrCardHeight, cv_.txtScrCardHeight);
    QStringList items;
    for (int i = 0; i < ui_->comDisType->count(); ++i)
        items.append(ui_->comDisType->itemText(i));
    // The type list is rebuilt only when its texts differ, which keeps the current selection
    // otherwise.
    if (items != cv_.comDisTypeItems) {
        ui_->comDisType->clear();
        ui_->comDisType->addItems(cv_.comDisTypeItems);
    }
    Select(ui_->comDisType, cv_.comDisTypeIndex);
    // A typed type name that matches no item is restored as edit text. With no selection the edit
    // text is cleared.
    if (cv_.comDisTypeIndex < 0 || ui_->comDisType->currentText() != cv_.comDisTypeText)
        ui_->comDisType->setEditText(cv_.comDisTypeIndex < 0 ? QString() : cv_.comDisTypeText);
    ui_->cmdSaveCardType->setEnabled(cv_.cmdSaveCardTypeEnabled);
    ui_->cmdDelCardType->setEnabled(cv_.cmdDelCardTypeEnabled);
    ui_->GroupBox7->setVisible(cv_.GroupBox7Visible);
    ui_->Button11->setText(cv_.Button11Caption);
    filling_ = wasFilling;
}

void SendParamPanel::Fill() {
    // This runs before the controls are overwritten, so a size typed for the screen being left is
    // still in them.
    WarnUnstoredSize();
    const TScrParam* scr = s_.CurrentScreen();
    // Without a current screen the controls keep their old content.
    if (!scr)
        return;
    // An empty baud list means the lists were never filled, for example before the first
    // `retranslate`.
    if (ui_->ComBps->count() == 0)
        FillLists(s_.labels);
    // Probing the ports takes time: only a serial screen needs the list.
    QStringList ports;
    // Only a serial screen probes the ports; a network screen gets an empty list here.
    if (scr->SendParam.ScrSendMode == 0)
        for (const ComPortEntry& e : ListComPorts(s_.paths.SettingsFile()))
            ports.append(QString::number(e.number));
    lv_ = {};
    ShowScreenLink(lv_, *scr, s_.labels.BaudRates, ports);
    // The screen's own port stays in the list even when it cannot be opened
    // now (an adapter unplugged, or a network screen whose list is not
    // probed), so that a commit never swaps it for another port or for 0.
    const QString own = QString::number(scr->SendParam.ScrComPort);
    if (!lv_.ComCommPortItems.contains(own)) {
        lv_.ComCommPortItems.append(own);
        // For example, with probed ports 1 and 3 and a screen on port 5, the list becomes 1, 3, 5
        // and index 2 is selected.
        lv_.ComCommPortIndex = int(lv_.ComCommPortItems.size()) - 1;
    }
    ui_->ComCommPort->clear();
    PushLink();
    // Showing the screen picks its display type in the library's list.
    editor_.Select([this](Session& s) { ShowCardEditor(s, cv_); });
    PushCard();
    // This commits the freshly shown values. The comparison inside stores nothing unless a field
    // differs.
    ApplyLinkEdits();
}

void SendParamPanel::ApplyLinkEdits(const char* field) {
    const TScrParam* scr = s_.CurrentScreen();
    // The panel's own writes must not commit.
    if (!scr || filling_)
        return;
    PullLink();
    // Showing a screen runs this commit too; it marks the project changed
    // only when a field really differs.
    const TScrSendParam before = scr->SendParam;
    TScrSendParam after = before;
    {
        // The commit is tried on a throwaway session holding one group with a copy of the current
        // screen. This shows what it would produce without touching the real session or adding an
        // edit step.
        Session probe;
        probe.project.groups.append(TGroupParam{});
        probe.project.groups[0].screens.append(*scr);
        probe.cursor.CurGroup = 0;
        probe.cursor.CurScreen = 0;
        CommitScreenLink(probe, lv_);
        after = probe.project.groups[0].screens[0].SendParam;
    }
    if (after != before) {
        // Keystrokes go in as a typed step that names the field; other changes use a step named
        // after the whole `SendParam` block.
        const EditStep step = field ? EditStep::Typed(s_, CaptionKey(), field)
                                    : EditStep::Of(s_, CaptionKey(), "SendParam");
        editor_.Apply(step, [this](Session& s) {
            CommitScreenLink(s, lv_);
            return true;
        });
    }
    // Pushing even when nothing changed writes back what PullLink read, along with the recomputed
    // problem text and enabled states.
    PushLink();
}

void SendParamPanel::ComScrSendModeChange() {
    ApplyLinkEdits();
    // A change of link type asks the window to refresh the panels, not just this one.
    emit refreshRequested();
}

void SendParamPanel::CheckBoxUsbClick() {
    if (!s_.CurrentScreen())
        return;
    const bool checked = ui_->CheckBoxUsb->isChecked();
    // The USB choice is stored as its own step, apart from the link commit.
    editor_.Apply(EditStep::Of(s_, CaptionKey(), "SaveToUsb"), [checked](Session& s) {
        SetSaveToUsb(s, checked);
        return true;
    });
}

void SendParamPanel::ShowNewLink() {
    Fill();
}

// ---- Card editor -----------------------------------------------------------

bool SendParamPanel::ChangeCard(const char* field, const std::function<bool(Session&)>& change) {
    return editor_.Apply(EditStep::Of(s_, CaptionKey(), field), change);
}

TScrCardParam SendParamPanel::CardFromControls() {
    PullCard();
    const TScrParam* scr = s_.CurrentScreen();
    // Without a screen, the controls are laid over default card parameters.
    return CardParamsFromEditor(cv_, scr ? scr->CardParam : TScrCardParam{});
}

void SendParamPanel::ShowCardParamBytes(const QByteArray& block) {
    const std::optional<TScrCardParam> decoded = DecodeParamBlock(block);
    // A block that does not decode leaves the controls untouched.
    if (!decoded)
        return;
    PullCard();
    // This only shows the decoded values in the controls; nothing is stored in the session.
    quorlin::ShowCardParamBytes(cv_, *decoded);
    PushCard();
}

void SendParamPanel::MatchCardType() {
    if (!s_.CurrentScreen())
        return;
    PullCard();
    // The match runs as one edit step named `ScrType`. Controls are pulled before it and pushed
    // after, so the outcome is shown.
    ChangeCard("ScrType", [this](Session& s) {
        quorlin::MatchCardType(s, cv_);
        return true;
    });
    PushCard();
}

void SendParamPanel::comDisTypeSelect(int index) {
    // `filling_` guards against a call made while the panel rebuilds the type list.
    if (!s_.CurrentScreen() || filling_)
        return;
    PullCard();
    ChangeCard("ScrType", [this, index](Session& s) {
        SelectCardType(s, cv_, index);
        return true;
    });
    PushCard();
}

void SendParamPanel::cmdSaveCardTypeClick() {
    PullCard();
    // A refused save keeps neither the screen's parameters nor the library.
    ChangeCard("cards", [this](Session& s) { return SaveCardType(s, cv_); });
    PushCard();
}

void SendParamPanel::cmdsavecardtypeasClick() {
    if (!s_.CurrentScreen())
        return;
    PullCard();
    const QString name = askName(s_.labels.Text(Lan::LanPasswordStr, 0),
                                 s_.labels.Text(Lan::LanMenuStr, 4) + QStringLiteral("    "),
                                 ProposedCardTypeName(s_));
    // An empty answer saves nothing.
    if (name.isEmpty())
        return;
    // `name` is captured by reference; this relies on `ChangeCard` running the change before
    // returning.
    ChangeCard("cards", [this, &name](Session& s) { return SaveCardTypeAs(s, cv_, name); });
    PushCard();
}

void SendParamPanel::cmdDelCardTypeClick() {
    PullCard();
    ChangeCard("cards", [this](Session& s) { return DeleteCardType(s, cv_); });
    PushCard();
}

void SendParamPanel::cmdSaveParamClick() {
    if (!s_.CurrentScreen())
        return;
    // Storing counts as handling the typed size, so leaving the editor later gives no warning.
    sizeEdited_ = false;
    PullCard();
    // A group that follows its first screen takes the new size in the same step.
    GroupSizeFollow follow;
    // `follow` is filled inside the step and read after it, once the step has finished.
    ChangeCard("CardParam", [this, &follow](Session& s) {
        follow = SaveCardParamsWithoutSet(s, cv_);
        return true;
    });
    PushCard();
    // This is emitted after every store, even when `follow` carries an error.
    emit cardParamsStored();
    if (!follow.error.isEmpty())
        emit message(follow.error);
}

void SendParamPanel::cmdSetParamClick() {
    if (!s_.CurrentScreen())
        return;
    // The written block is stored in the screen once the card took it.
    sizeEdited_ = false;
    emit setParamRequested(BuildParamBlock(CardFromControls()));
}

void SendParamPanel::CmdGetParamClick() {
    if (!s_.CurrentScreen())
        return;
    emit getParamRequested();
}

void SendParamPanel::cmdParamShowClick() {
    const QString typed =
        askPassword(s_.labels.Text(Lan::LanPasswordStr, 0),
                    s_.labels.Text(Lan::LanPasswordStr, 1) + QStringLiteral("    "));
    // `Empty` returns silently, which also covers a cancelled dialog. `Wrong` shows the message
    // and leaves the editor hidden.
    switch (TryUnlock(ReadParamPassword(s_.paths.SettingsFile()), typed)) {
    case UnlockAnswer::Empty:
        return;
    case UnlockAnswer::Wrong:
        emit message(s_.labels.Text(Lan::LanPasswordStr, 2));
        return;
    case UnlockAnswer::Unlocked:
        unlocked_ = true;
        ui_->GroupBox1->show();
        ui_->GroupBox2->show();
        ui_->PageControl1->show();
        return;
    }
}

void SendParamPanel::Button11Click() {
    PullCard();
    // The toggle also sets the button caption, which PushCard writes from `cv_.Button11Caption`.
    ToggleWiringGroup(cv_);
    PushCard();
}

void SendParamPanel::cmdComIPSetClick() {
    if (!s_.CurrentScreen())
        return;
    // The control is rewritten with digits only, so the operator sees the address that is sent.
    ui_->txtNewAddress->setText(DigitsOnly(ui_->txtNewAddress->text()));
    NetworkChange change;
    change.newAddress = Digits(ui_->txtNewAddress);
    // The baud is taken from the combo's text, not from its index.
    change.newBaud = DigitsToInt(ui_->comboNewBps->currentText(), 0);
    change.newIp = ui_->txtNewIP->text();
    change.newPort = Digits(ui_->txtNewPort);
    // `networkLink` decides whether the change goes out over the network or the serial link.
    emit networkSetRequested(change, networkLink());
}

void SendParamPanel::Button6Click() {
    emit discoveryRequested();
}

// ---- Boards and dots ---------------------------------------------------------

void SendParamPanel::DotsChanged(CardAxis axis) {
    if (filling_)
        return;
    // The direction is decided by whether the boards edit has the focus, not by which edit sent
    // the signal.
    QLineEdit* boards = axis == CardAxis::Width ? ui_->txtScrW1 : ui_->txtScrH1;
    PullCard();
    sizeEdited_ = true;
    DotsOrUnitChanged(cv_, axis, boards->hasFocus());
    // The shown size follows the dot size.
    cv_.txtShowWidth = cv_.TxtScrWidth;
    cv_.txtShowHeight = cv_.TxtScrHeight;
    PushCard();
}

void SendParamPanel::BoardsEdited(CardAxis axis) {
    if (filling_)
        return;
    QLineEdit* boards = axis == CardAxis::Width ? ui_->txtScrW1 : ui_->txtScrH1;
    PullCard();
    sizeEdited_ = true;
    BoardsChanged(cv_, axis, boards->hasFocus());
    PushCard();
}

void SendParamPanel::WarnUnstoredSize() {
    // The flag is cleared before any check, so a typed size is named at most once.
    if (!sizeEdited_)
        return;
    sizeEdited_ = false;
    const TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    PullCard();
    // The comparison uses trimmed text against the stored numbers. A typed "128 " over a stored
    // 128 counts as stored and gives no message.
    const QString w = cv_.TxtScrWidth.trimmed(), h = cv_.TxtScrHeight.trimmed();
    if (w == QString::number(scr->CardParam.ScrWidth) &&
        h == QString::number(scr->CardParam.ScrHeight))
        return;
    // `w` and `h` fill the label's first and second placeholders.
    emit message(OwnLabel(s_.Language, "card.sizeNotStored").arg(w, h));
}

void SendParamPanel::hideEvent(QHideEvent* event) {
    // Hiding the panel counts as leaving the editor.
    WarnUnstoredSize();
    QWidget::hideEvent(event);
}

bool SendParamPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->comCols->lineEdit() && event->type() == QEvent::KeyPress) {
        // Only what would type a character is checked; arrows and the like pass.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Backspace (0x08) is not printable, so it is checked explicitly. Keys with no text, such
        // as arrows, pass through.
        if (!t.isEmpty() && (t[0].isPrint() || t[0] == QChar(0x08)) &&
            !WiringModeKeyAccepted(t[0])) {
            QApplication::beep();
            // Returning true consumes the key, so the rejected character never reaches the edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorlin
