#include "sendparampanel.h"

#include "captions.h"
#include "panelkit.h"

#include "comm/comsenddata.h"
#include "comm/gencomm.h"
#include "edit/paramlock.h"
#include "lang/genformfun.h"
#include "model/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
const PanelCaption kCaptions[] = {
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

QLabel* Caption(QWidget* parent, const char* name) {
    return Named<QLabel>(parent, name);
}

// Selects `index`, or nothing when it is outside the list.
void Select(QComboBox* c, int index) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void FillItems(QComboBox* c, const QStringList& items) {
    const int at = c->currentIndex();
    c->clear();
    c->addItems(items);
    Select(c, at);
}

void FillFromTable(QComboBox* c, const LabelTables& labels, Lan table, int last) {
    QStringList items;
    for (int i = 0; i <= last; ++i)
        items.append(labels.Text(table, i));
    FillItems(c, items);
}

int Digits(const QLineEdit* e) {
    return DigitsToInt(e->text(), 0);
}

} // namespace

SendParamPanel::SendParamPanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("SendParamPanel"));
    setAttribute(Qt::WA_StyledBackground);
    askPassword = [this](const QString& caption, const QString& prompt) {
        return QInputDialog::getText(this, caption, prompt, QLineEdit::Password);
    };
    askName = [this](const QString& caption, const QString& prompt, const QString& proposed) {
        bool ok = false;
        const QString t =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, proposed, &ok);
        return ok ? t : proposed;
    };
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    BuildLinkBox();
    PageControl1_ = Named<QTabWidget>(this, "PageControl1");
    auto* TabSheet1 = Named<QWidget>(PageControl1_, "TabSheet1");
    auto* TabSheet2 = Named<QWidget>(PageControl1_, "TabSheet2");
    PageControl1_->addTab(TabSheet1, QString());
    PageControl1_->addTab(TabSheet2, QString());
    BuildCardEditor(TabSheet1);
    BuildConnectTab(TabSheet2);
    outer->addWidget(PageControl1_);
    Lock();
}

void SendParamPanel::BuildLinkBox() {
    auto* box = Named<QGroupBox>(this, "GroupBoxLink");
    auto* g = new QGridLayout(box);
    TxtAddress_ = Named<QLineEdit>(box, "TxtAddress");
    ComScrColor_ = Named<QComboBox>(box, "ComScrColor");
    ComScrSendMode_ = Named<QComboBox>(box, "ComScrSendMode");
    ComScrSendMode_->addItems({QStringLiteral("RS232/485"), QStringLiteral("TCP/IP")});
    ComCommPort_ = Named<QComboBox>(box, "ComCommPort");
    ComBps_ = Named<QComboBox>(box, "ComBps");
    TxtScrIP_ = Named<QLineEdit>(box, "TxtScrIP");
    txtLocalPort_ = Named<QLineEdit>(box, "txtLocalPort");
    CheckBoxUsb_ = Named<QCheckBox>(box, "CheckBoxUsb");
    txtShowWidth_ = Named<QLineEdit>(box, "txtShowWidth");
    txtShowHeight_ = Named<QLineEdit>(box, "txtShowHeight");
    txtShowWidth_->setReadOnly(true);
    txtShowHeight_->setReadOnly(true);
    cmdParamShow_ = Named<QPushButton>(box, "cmdParamShow");
    cmdGetParam1_ = Named<QPushButton>(box, "cmdGetParam1");
    Button6_ = Named<QPushButton>(box, "Button6");
    g->addWidget(Caption(box, "Label5"), 0, 0);
    g->addWidget(ComScrSendMode_, 0, 1);
    g->addWidget(Caption(box, "Label48"), 0, 2);
    g->addWidget(ComScrColor_, 0, 3);
    g->addWidget(Caption(box, "Label6"), 1, 0);
    g->addWidget(ComCommPort_, 1, 1);
    g->addWidget(Caption(box, "Label7"), 1, 2);
    g->addWidget(ComBps_, 1, 3);
    g->addWidget(Caption(box, "Label1"), 2, 0);
    g->addWidget(TxtAddress_, 2, 1);
    g->addWidget(CheckBoxUsb_, 2, 2, 1, 2);
    g->addWidget(Caption(box, "Label8"), 3, 0);
    g->addWidget(TxtScrIP_, 3, 1);
    g->addWidget(Caption(box, "Label9"), 3, 2);
    g->addWidget(txtLocalPort_, 3, 3);
    g->addWidget(Caption(box, "Label31"), 4, 0);
    g->addWidget(txtShowWidth_, 4, 1);
    g->addWidget(Caption(box, "Label33"), 4, 2);
    g->addWidget(txtShowHeight_, 4, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdParamShow_);
    buttons->addWidget(cmdGetParam1_);
    buttons->addWidget(Button6_);
    g->addLayout(buttons, 5, 0, 1, 4);
    LabelLinkProblem_ = Named<QLabel>(box, "LabelLinkProblem");
    LabelLinkProblem_->setStyleSheet(QStringLiteral("color: #c00000;"));
    g->addWidget(LabelLinkProblem_, 6, 0, 1, 4);
    layout()->addWidget(box);

    connect(ComScrSendMode_, &QComboBox::activated, this, [this] { ComScrSendModeChange(); });
    connect(ComCommPort_, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    connect(ComBps_, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    for (QLineEdit* e : {TxtScrIP_, txtLocalPort_, TxtAddress_})
        connect(e, &QLineEdit::textEdited, this, [this] { ApplyLinkEdits(); });
    connect(CheckBoxUsb_, &QCheckBox::clicked, this, [this] { CheckBoxUsbClick(); });
    connect(cmdParamShow_, &QPushButton::clicked, this, [this] { cmdParamShowClick(); });
    connect(cmdGetParam1_, &QPushButton::clicked, this, [this] { CmdGetParamClick(); });
    connect(Button6_, &QPushButton::clicked, this, [this] { Button6Click(); });
}

void SendParamPanel::BuildCardEditor(QWidget* page) {
    auto* col = new QVBoxLayout(page);
    GroupBox2_ = Named<QGroupBox>(page, "GroupBox2");
    col->addWidget(GroupBox2_);
    auto* g = new QGridLayout(GroupBox2_);
    ComCardMode_ = Named<QComboBox>(GroupBox2_, "ComCardMode");
    txtScrW1_ = Named<QLineEdit>(GroupBox2_, "txtScrW1");
    txtScrH1_ = Named<QLineEdit>(GroupBox2_, "txtScrH1");
    TxtScrWidth_ = Named<QLineEdit>(GroupBox2_, "TxtScrWidth");
    TxtScrHeight_ = Named<QLineEdit>(GroupBox2_, "TxtScrHeight");
    comDisType_ = Named<QComboBox>(GroupBox2_, "comDisType");
    comDisType_->setEditable(true);
    comDisType_->setInsertPolicy(QComboBox::NoInsert);
    Button11_ = Named<QPushButton>(GroupBox2_, "Button11");
    Button11_->setText(QStringLiteral(">>>"));
    g->addWidget(Caption(GroupBox2_, "Label37"), 0, 0);
    g->addWidget(ComCardMode_, 0, 1, 1, 2);
    g->addWidget(Caption(GroupBox2_, "Label112"), 1, 1);
    g->addWidget(Caption(GroupBox2_, "Label113"), 1, 2);
    g->addWidget(Caption(GroupBox2_, "Label56"), 2, 0);
    g->addWidget(txtScrW1_, 2, 1);
    g->addWidget(TxtScrWidth_, 2, 2);
    g->addWidget(Caption(GroupBox2_, "Label57"), 3, 0);
    g->addWidget(txtScrH1_, 3, 1);
    g->addWidget(TxtScrHeight_, 3, 2);
    g->addWidget(Caption(GroupBox2_, "Label109"), 4, 0);
    g->addWidget(comDisType_, 4, 1);
    g->addWidget(Button11_, 4, 2);

    GroupBox7_ = Named<QGroupBox>(page, "GroupBox7");
    auto* w = new QGridLayout(GroupBox7_);
    const struct {
        const char* label;
        const char* combo;
        QComboBox** target;
    } wiring[] = {
        {"Label42", "comCols", &comCols_},
        {"Label34", "ComOESign", &ComOESign_},
        {"Label40", "comDataSign", &comDataSign_},
        {"Label36", "comScanMode", &comScanMode_},
        {"Label47", "comRows", &comRows_},
        {"Label35", "comRowF", &comRowF_},
        {"Label32", "comColF", &comColF_},
        {"Label41", "comRowOrder", &comRowOrder_},
        {"Label39", "comColorOrder", &comColorOrder_},
    };
    int row = 0;
    for (const auto& e : wiring) {
        *e.target = Named<QComboBox>(GroupBox7_, e.combo);
        w->addWidget(Caption(GroupBox7_, e.label), row / 2, (row % 2) * 2);
        w->addWidget(*e.target, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    comCols_->setEditable(true);
    comCols_->setInsertPolicy(QComboBox::NoInsert);
    comCols_->lineEdit()->installEventFilter(this);
    txtScrCardwidth_ = Named<QLineEdit>(GroupBox7_, "txtScrCardwidth");
    txtScrCardHeight_ = Named<QLineEdit>(GroupBox7_, "txtScrCardHeight");
    const int r = (row + 1) / 2;
    w->addWidget(Caption(GroupBox7_, "Label110"), r, 0);
    w->addWidget(txtScrCardwidth_, r, 1);
    w->addWidget(Caption(GroupBox7_, "Label114"), r, 2);
    w->addWidget(Caption(GroupBox7_, "Label111"), r + 1, 0);
    w->addWidget(txtScrCardHeight_, r + 1, 1);
    w->addWidget(Caption(GroupBox7_, "Label115"), r + 1, 2);
    cmdSaveCardType_ = Named<QPushButton>(GroupBox7_, "cmdSaveCardType");
    cmdsavecardtypeas_ = Named<QPushButton>(GroupBox7_, "cmdsavecardtypeas");
    cmdDelCardType_ = Named<QPushButton>(GroupBox7_, "cmdDelCardType");
    auto* lib = new QHBoxLayout;
    lib->addWidget(cmdSaveCardType_);
    lib->addWidget(cmdsavecardtypeas_);
    lib->addWidget(cmdDelCardType_);
    w->addLayout(lib, r + 2, 0, 1, 4);
    col->addWidget(GroupBox7_);
    GroupBox7_->hide();

    cmdSaveParam_ = Named<QPushButton>(page, "cmdSaveParam");
    cmdSetParam_ = Named<QPushButton>(page, "cmdSetParam");
    CmdGetParam_ = Named<QPushButton>(page, "CmdGetParam");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveParam_);
    buttons->addWidget(cmdSetParam_);
    buttons->addWidget(CmdGetParam_);
    col->addLayout(buttons);

    connect(Button11_, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(comDisType_, &QComboBox::activated, this, [this](int i) { comDisTypeSelect(i); });
    connect(cmdSaveCardType_, &QPushButton::clicked, this, [this] { cmdSaveCardTypeClick(); });
    connect(cmdsavecardtypeas_, &QPushButton::clicked, this, [this] { cmdsavecardtypeasClick(); });
    connect(cmdDelCardType_, &QPushButton::clicked, this, [this] { cmdDelCardTypeClick(); });
    connect(cmdSaveParam_, &QPushButton::clicked, this, [this] { cmdSaveParamClick(); });
    connect(cmdSetParam_, &QPushButton::clicked, this, [this] { cmdSetParamClick(); });
    connect(CmdGetParam_, &QPushButton::clicked, this, [this] { CmdGetParamClick(); });
    // Boards and dots: the edit with the focus decides the direction.
    for (QLineEdit* e : {TxtScrWidth_, txtScrCardwidth_})
        connect(e, &QLineEdit::textChanged, this, [this] { DotsChanged(CardAxis::Width); });
    for (QLineEdit* e : {TxtScrHeight_, txtScrCardHeight_})
        connect(e, &QLineEdit::textChanged, this, [this] { DotsChanged(CardAxis::Height); });
    connect(txtScrW1_, &QLineEdit::textChanged, this, [this] { BoardsEdited(CardAxis::Width); });
    connect(txtScrH1_, &QLineEdit::textChanged, this, [this] { BoardsEdited(CardAxis::Height); });
}

void SendParamPanel::BuildConnectTab(QWidget* page) {
    auto* col = new QVBoxLayout(page);
    GroupBox1_ = Named<QGroupBox>(page, "GroupBox1");
    col->addWidget(GroupBox1_);
    auto* g = new QGridLayout(GroupBox1_);
    txtNowIP_ = Named<QLineEdit>(GroupBox1_, "txtNowIP");
    txtNowIP_->setReadOnly(true);
    txtNewIP_ = Named<QLineEdit>(GroupBox1_, "txtNewIP");
    txtNewPort_ = Named<QLineEdit>(GroupBox1_, "txtNewPort");
    comboNewBps_ = Named<QComboBox>(GroupBox1_, "comboNewBps");
    txtNewAddress_ = Named<QLineEdit>(GroupBox1_, "txtNewAddress");
    cmdComIPSet_ = Named<QPushButton>(GroupBox1_, "cmdComIPSet");
    g->addWidget(Caption(GroupBox1_, "Label26"), 0, 0);
    g->addWidget(txtNowIP_, 0, 1);
    g->addWidget(Caption(GroupBox1_, "Label27"), 1, 0);
    g->addWidget(txtNewIP_, 1, 1);
    g->addWidget(Caption(GroupBox1_, "Label28"), 2, 0);
    g->addWidget(txtNewPort_, 2, 1);
    g->addWidget(Caption(GroupBox1_, "Label29"), 3, 0);
    g->addWidget(comboNewBps_, 3, 1);
    g->addWidget(Caption(GroupBox1_, "Label30"), 4, 0);
    g->addWidget(txtNewAddress_, 4, 1);
    g->addWidget(cmdComIPSet_, 5, 1);
    col->addStretch(1);
    connect(cmdComIPSet_, &QPushButton::clicked, this, [this] { cmdComIPSetClick(); });
}

void SendParamPanel::FillLists(const LabelTables& labels) {
    FillFromTable(ComScrColor_, labels, Lan::LanCardColorSignStr, 2);
    FillFromTable(ComCardMode_, labels, Lan::LanCardModeStr, 2);
    FillFromTable(comScanMode_, labels, Lan::LanScanStr, 4);
    FillFromTable(comColF_, labels, Lan::LanColFStr, 1);
    FillFromTable(comRowOrder_, labels, Lan::LanRowOrderStr, 4);
    FillFromTable(comColorOrder_, labels, Lan::LanColOrderStr, 3);
    FillFromTable(ComOESign_, labels, Lan::LanOEStr, 1);
    FillFromTable(comDataSign_, labels, Lan::LanDataSignStr, 1);
    FillItems(comRows_, labels.RowsPerField);
    FillItems(comRowF_, labels.ColsPerField);
    FillItems(ComBps_, labels.BaudRates);
    FillItems(comboNewBps_, labels.BaudRates);
    if (comCols_->count() == 0) {
        for (int i = 0; i <= 15; ++i)
            comCols_->addItem(QString::number(i));
    }
}

void SendParamPanel::retranslate(const LabelTables& labels) {
    filling_ = true;
    FillLists(labels);
    ApplyPanelCaptions(this, labels, kCaptions);
    // The built-in display types are named in the current language.
    PullCard();
    const int at = cv_.comDisTypeIndex;
    RefillCardTypeList(cv_, s_.project.cards, labels);
    cv_.comDisTypeIndex = at < cv_.comDisTypeItems.size() ? at : -1;
    if (cv_.comDisTypeIndex >= 0)
        cv_.comDisTypeText = cv_.comDisTypeItems[cv_.comDisTypeIndex];
    PushCard();
    filling_ = false;
    Lock();
}

void SendParamPanel::Lock() {
    unlocked_ = false;
    PageControl1_->hide();
    GroupBox1_->hide();
    GroupBox2_->hide();
}

void SendParamPanel::setCommandsEnabled(bool enabled) {
    for (QPushButton* b : {cmdGetParam1_, CmdGetParam_, cmdSetParam_, cmdComIPSet_})
        b->setEnabled(enabled);
}

QList<int> SendParamPanel::portNumbers() const {
    QList<int> ports;
    for (int i = 0; i < ComCommPort_->count(); ++i)
        ports.append(ComCommPort_->itemData(i).toInt());
    return ports;
}

bool SendParamPanel::networkLink() const {
    return ComScrSendMode_->currentIndex() == 1;
}

void SendParamPanel::PullLink() {
    lv_.TxtAddress = TxtAddress_->text();
    lv_.ComScrSendMode = std::max(0, ComScrSendMode_->currentIndex());
    lv_.ComCommPortIndex = ComCommPort_->currentIndex();
    lv_.ComBpsIndex = ComBps_->currentIndex();
    lv_.TxtScrIP = TxtScrIP_->text();
    lv_.txtLocalPort = txtLocalPort_->text();
    lv_.CheckBoxUsb = CheckBoxUsb_->isChecked();
    lv_.txtNewPort = txtNewPort_->text();
    lv_.txtNewIP = txtNewIP_->text();
    lv_.comboNewBpsIndex = comboNewBps_->currentIndex();
    lv_.txtNewAddress = txtNewAddress_->text();
}

void SendParamPanel::PushLink() {
    const bool wasFilling = filling_;
    filling_ = true;
    const auto setText = [](QLineEdit* e, const QString& t) {
        // Rewriting an unchanged text would move the operator's cursor.
        if (e->text() != t)
            e->setText(t);
    };
    setText(TxtAddress_, lv_.TxtAddress);
    Select(ComScrSendMode_, lv_.ComScrSendMode);
    if (ComCommPort_->count() != lv_.ComCommPortItems.size()) {
        ComCommPort_->clear();
        for (const QString& n : lv_.ComCommPortItems) {
            ComCommPort_->addItem(n, n.toInt());
            ComCommPort_->setItemData(ComCommPort_->count() - 1,
                                      ComPortDevice(n.toInt(), s_.paths.SettingsFile()),
                                      Qt::ToolTipRole);
        }
    }
    Select(ComCommPort_, lv_.ComCommPortIndex);
    if (ComBps_->count() != lv_.ComBpsItems.size()) {
        ComBps_->clear();
        ComBps_->addItems(lv_.ComBpsItems);
    }
    Select(ComBps_, lv_.ComBpsIndex);
    setText(TxtScrIP_, lv_.TxtScrIP);
    setText(txtLocalPort_, lv_.txtLocalPort);
    CheckBoxUsb_->setChecked(lv_.CheckBoxUsb);
    setText(txtNewPort_, lv_.txtNewPort);
    setText(txtNowIP_, lv_.txtNowIP);
    setText(txtNewIP_, lv_.txtNewIP);
    Select(comboNewBps_, lv_.comboNewBpsIndex);
    setText(txtNewAddress_, lv_.txtNewAddress);
    TxtScrIP_->setEnabled(lv_.TxtScrIPEnabled);
    txtLocalPort_->setEnabled(lv_.txtLocalPortEnabled);
    txtNewIP_->setEnabled(lv_.txtNewIPEnabled);
    txtNewPort_->setEnabled(lv_.txtNewPortEnabled);
    ComCommPort_->setEnabled(lv_.ComCommPortEnabled);
    ComBps_->setEnabled(lv_.ComBpsEnabled);
    comboNewBps_->setEnabled(lv_.comboNewBpsEnabled);
    txtNewAddress_->setEnabled(lv_.txtNewAddressEnabled);
    LabelLinkProblem_->setText(ScreenLinkProblem(lv_, s_.Language));
    filling_ = wasFilling;
}

void SendParamPanel::PullCard() {
    cv_.ComCardMode = ComCardMode_->currentIndex();
    cv_.ComScrColor = ComScrColor_->currentIndex();
    cv_.comScanMode = comScanMode_->currentIndex();
    cv_.comRows = comRows_->currentIndex();
    cv_.comRowF = comRowF_->currentIndex();
    cv_.comColF = comColF_->currentIndex();
    cv_.comRowOrder = comRowOrder_->currentIndex();
    cv_.comColorOrder = comColorOrder_->currentIndex();
    cv_.ComOESign = ComOESign_->currentIndex();
    cv_.comDataSign = comDataSign_->currentIndex();
    cv_.comCols = comCols_->currentText();
    cv_.TxtScrWidth = TxtScrWidth_->text();
    cv_.TxtScrHeight = TxtScrHeight_->text();
    cv_.txtShowWidth = txtShowWidth_->text();
    cv_.txtShowHeight = txtShowHeight_->text();
    cv_.txtScrW1 = txtScrW1_->text();
    cv_.txtScrH1 = txtScrH1_->text();
    cv_.txtScrCardwidth = txtScrCardwidth_->text();
    cv_.txtScrCardHeight = txtScrCardHeight_->text();
    cv_.comDisTypeIndex = comDisType_->currentIndex();
    cv_.comDisTypeText = comDisType_->currentText();
    cv_.GroupBox7Visible = !GroupBox7_->isHidden();
}

void SendParamPanel::PushCard() {
    const bool wasFilling = filling_;
    filling_ = true;
    const auto setText = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    Select(ComCardMode_, cv_.ComCardMode);
    Select(ComScrColor_, cv_.ComScrColor);
    Select(comScanMode_, cv_.comScanMode);
    Select(comRows_, cv_.comRows);
    Select(comRowF_, cv_.comRowF);
    Select(comColF_, cv_.comColF);
    Select(comRowOrder_, cv_.comRowOrder);
    Select(comColorOrder_, cv_.comColorOrder);
    Select(ComOESign_, cv_.ComOESign);
    Select(comDataSign_, cv_.comDataSign);
    if (comCols_->currentText() != cv_.comCols)
        comCols_->setCurrentText(cv_.comCols);
    setText(TxtScrWidth_, cv_.TxtScrWidth);
    setText(TxtScrHeight_, cv_.TxtScrHeight);
    setText(txtShowWidth_, cv_.txtShowWidth);
    setText(txtShowHeight_, cv_.txtShowHeight);
    setText(txtScrW1_, cv_.txtScrW1);
    setText(txtScrH1_, cv_.txtScrH1);
    setText(txtScrCardwidth_, cv_.txtScrCardwidth);
    setText(txtScrCardHeight_, cv_.txtScrCardHeight);
    QStringList items;
    for (int i = 0; i < comDisType_->count(); ++i)
        items.append(comDisType_->itemText(i));
    if (items != cv_.comDisTypeItems) {
        comDisType_->clear();
        comDisType_->addItems(cv_.comDisTypeItems);
    }
    Select(comDisType_, cv_.comDisTypeIndex);
    if (cv_.comDisTypeIndex < 0 || comDisType_->currentText() != cv_.comDisTypeText)
        comDisType_->setEditText(cv_.comDisTypeIndex < 0 ? QString() : cv_.comDisTypeText);
    cmdSaveCardType_->setEnabled(cv_.cmdSaveCardTypeEnabled);
    cmdDelCardType_->setEnabled(cv_.cmdDelCardTypeEnabled);
    GroupBox7_->setVisible(cv_.GroupBox7Visible);
    Button11_->setText(cv_.Button11Caption);
    filling_ = wasFilling;
}

void SendParamPanel::Fill() {
    const TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    if (ComBps_->count() == 0)
        FillLists(s_.labels);
    // Probing the ports takes time: only a serial screen needs the list.
    QStringList ports;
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
        lv_.ComCommPortIndex = int(lv_.ComCommPortItems.size()) - 1;
    }
    ComCommPort_->clear();
    PushLink();
    ShowCardEditor(s_, cv_);
    PushCard();
    ApplyLinkEdits();
}

void SendParamPanel::ApplyLinkEdits() {
    TScrParam* scr = s_.CurrentScreen();
    if (!scr || filling_)
        return;
    PullLink();
    // Showing a screen runs this commit too; it marks the project changed
    // only when a field really differs.
    const TScrSendParam before = scr->SendParam;
    const bool wasModified = s_.Modified;
    TScrSendParam after = before;
    {
        Session probe;
        probe.project.groups.append(TGroupParam{});
        probe.project.groups[0].screens.append(*scr);
        probe.cursor.CurGroup = 0;
        probe.cursor.CurScreen = 0;
        CommitScreenLink(probe, lv_);
        after = probe.project.groups[0].screens[0].SendParam;
    }
    if (after != before) {
        emit aboutToChange(QString());
        CommitScreenLink(s_, lv_);
        emit changed();
    } else {
        s_.Modified = wasModified;
    }
    PushLink();
}

void SendParamPanel::ComScrSendModeChange() {
    ApplyLinkEdits();
    emit refreshRequested();
}

void SendParamPanel::CheckBoxUsbClick() {
    if (!s_.CurrentScreen())
        return;
    emit aboutToChange(QString());
    SetSaveToUsb(s_, CheckBoxUsb_->isChecked());
    emit changed();
}

void SendParamPanel::ShowNewLink() {
    Fill();
}

// ---- Card editor -----------------------------------------------------------

TScrCardParam SendParamPanel::CardFromControls() {
    PullCard();
    const TScrParam* scr = s_.CurrentScreen();
    return CardParamsFromEditor(cv_, scr ? scr->CardParam : TScrCardParam{});
}

void SendParamPanel::StoreCardParams() {
    if (!s_.CurrentScreen())
        return;
    PullCard();
    emit aboutToChange(QString());
    quorlin::StoreCardParams(s_, cv_);
    PushCard();
    emit changed();
}

void SendParamPanel::ShowCardParamBytes(const QByteArray& block) {
    const std::optional<TScrCardParam> decoded = DecodeParamBlock(block);
    if (!decoded)
        return;
    PullCard();
    quorlin::ShowCardParamBytes(cv_, *decoded);
    PushCard();
}

void SendParamPanel::MatchCardType() {
    if (!s_.CurrentScreen())
        return;
    PullCard();
    emit aboutToChange(QString());
    quorlin::MatchCardType(s_, cv_);
    PushCard();
    emit changed();
}

void SendParamPanel::comDisTypeSelect(int index) {
    if (!s_.CurrentScreen() || filling_)
        return;
    PullCard();
    emit aboutToChange(QString());
    SelectCardType(s_, cv_, index);
    PushCard();
    emit changed();
}

void SendParamPanel::cmdSaveCardTypeClick() {
    PullCard();
    emit aboutToChange(QString());
    if (SaveCardType(s_, cv_))
        emit changed();
    PushCard();
}

void SendParamPanel::cmdsavecardtypeasClick() {
    if (!s_.CurrentScreen())
        return;
    PullCard();
    const QString name = askName(s_.labels.Text(Lan::LanPasswordStr, 0),
                                 s_.labels.Text(Lan::LanMenuStr, 4) + QStringLiteral("    "),
                                 ProposedCardTypeName(s_));
    if (name.isEmpty())
        return;
    emit aboutToChange(QString());
    if (SaveCardTypeAs(s_, cv_, name))
        emit changed();
    PushCard();
}

void SendParamPanel::cmdDelCardTypeClick() {
    PullCard();
    emit aboutToChange(QString());
    if (DeleteCardType(s_, cv_))
        emit changed();
    PushCard();
}

void SendParamPanel::cmdSaveParamClick() {
    if (!s_.CurrentScreen())
        return;
    StoreCardParams();
    emit cardParamsStored();
}

void SendParamPanel::cmdSetParamClick() {
    if (!s_.CurrentScreen())
        return;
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
    switch (TryUnlock(ReadParamPassword(s_.paths.SettingsFile()), typed)) {
    case UnlockAnswer::Empty:
        return;
    case UnlockAnswer::Wrong:
        emit message(s_.labels.Text(Lan::LanPasswordStr, 2));
        return;
    case UnlockAnswer::Unlocked:
        unlocked_ = true;
        GroupBox1_->show();
        GroupBox2_->show();
        PageControl1_->show();
        return;
    }
}

void SendParamPanel::Button11Click() {
    PullCard();
    ToggleWiringGroup(cv_);
    PushCard();
}

void SendParamPanel::cmdComIPSetClick() {
    if (!s_.CurrentScreen())
        return;
    txtNewAddress_->setText(DigitsOnly(txtNewAddress_->text()));
    NetworkChange change;
    change.newAddress = Digits(txtNewAddress_);
    change.newBaud = DigitsToInt(comboNewBps_->currentText(), 0);
    change.newIp = txtNewIP_->text();
    change.newPort = Digits(txtNewPort_);
    emit networkSetRequested(change, networkLink());
}

void SendParamPanel::Button6Click() {
    emit discoveryRequested();
}

// ---- Boards and dots ---------------------------------------------------------

void SendParamPanel::DotsChanged(CardAxis axis) {
    if (filling_)
        return;
    QLineEdit* boards = axis == CardAxis::Width ? txtScrW1_ : txtScrH1_;
    PullCard();
    DotsOrUnitChanged(cv_, axis, boards->hasFocus());
    cv_.txtShowWidth = cv_.TxtScrWidth;
    cv_.txtShowHeight = cv_.TxtScrHeight;
    PushCard();
}

void SendParamPanel::BoardsEdited(CardAxis axis) {
    if (filling_)
        return;
    QLineEdit* boards = axis == CardAxis::Width ? txtScrW1_ : txtScrH1_;
    PullCard();
    BoardsChanged(cv_, axis, boards->hasFocus());
    PushCard();
}

bool SendParamPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comCols_->lineEdit() && event->type() == QEvent::KeyPress) {
        // Only what would type a character is checked; arrows and the like pass.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        if (!t.isEmpty() && (t[0].isPrint() || t[0] == QChar(0x08)) &&
            !WiringModeKeyAccepted(t[0])) {
            QApplication::beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorlin
