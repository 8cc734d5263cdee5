#include "sendparampanel.h"

#include "captions.h"

#include "comm/comsenddata.h"
#include "comm/gencomm.h"
#include "lang/codepage.h"
#include "lang/genformfun.h"
#include "lang/inifile.h"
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

template <typename T> T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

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

// The wiring of a new custom type: the same values as the first built-in.
TScrCardParam CustomDefaults(const QString& name) {
    TScrCardParam c;
    c.ScrCardName = name;
    c.ScrScan = 4;
    c.ScrRowS = 4;
    c.ScrRow_F = 3;
    c.scrCardWidth = 64;
    c.scrCardHeight = 32;
    return c;
}

void CopyWiring(const TScrCardParam& from, TScrCardParam& to) {
    to.ScrCols = from.ScrCols;
    to.ScrOESign = from.ScrOESign;
    to.ScrDataSign = from.ScrDataSign;
    to.ScrScan = from.ScrScan;
    to.ScrRowS = from.ScrRowS;
    to.ScrRow_F = from.ScrRow_F;
    to.ScrCol_F = from.ScrCol_F;
    to.ScrRowOrder = from.ScrRowOrder;
    to.ScrColorOrder = from.ScrColorOrder;
}

bool SameWiring(const TScrCardParam& a, const TScrCardParam& b) {
    return a.ScrCols == b.ScrCols && a.ScrOESign == b.ScrOESign && a.ScrDataSign == b.ScrDataSign &&
           a.ScrScan == b.ScrScan && a.ScrRowS == b.ScrRowS && a.ScrRow_F == b.ScrRow_F &&
           a.ScrCol_F == b.ScrCol_F && a.ScrRowOrder == b.ScrRowOrder &&
           a.ScrColorOrder == b.ScrColorOrder;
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
    layout()->addWidget(box);

    connect(ComScrSendMode_, &QComboBox::activated, this, [this] { ComScrSendModeChange(); });
    connect(ComCommPort_, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    connect(ComBps_, &QComboBox::activated, this, [this] { ApplyLinkEdits(); });
    connect(ComScrColor_, &QComboBox::activated, this, [this] {
        // The colour type belongs to the card parameters; it is stored with them.
        if (TScrParam* scr = s_.CurrentScreen(); scr && ComScrColor_->currentIndex() >= 0) {
            emit aboutToChange(QString());
            scr->CardParam.ScrColorSign = ComScrColor_->currentIndex();
            Touch();
        }
    });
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
    connect(TxtScrWidth_, &QLineEdit::textChanged, this, [this] {
        txtShowWidth_->setText(TxtScrWidth_->text());
        BoardsFromDots(TxtScrWidth_, txtScrCardwidth_, txtScrW1_);
    });
    connect(TxtScrHeight_, &QLineEdit::textChanged, this, [this] {
        txtShowHeight_->setText(TxtScrHeight_->text());
        BoardsFromDots(TxtScrHeight_, txtScrCardHeight_, txtScrH1_);
    });
    connect(txtScrCardwidth_, &QLineEdit::textChanged, this,
            [this] { BoardsFromDots(TxtScrWidth_, txtScrCardwidth_, txtScrW1_); });
    connect(txtScrCardHeight_, &QLineEdit::textChanged, this,
            [this] { BoardsFromDots(TxtScrHeight_, txtScrCardHeight_, txtScrH1_); });
    connect(txtScrW1_, &QLineEdit::textChanged, this,
            [this] { DotsFromBoards(txtScrW1_, txtScrCardwidth_, TxtScrWidth_); });
    connect(txtScrH1_, &QLineEdit::textChanged, this,
            [this] { DotsFromBoards(txtScrH1_, txtScrCardHeight_, TxtScrHeight_); });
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
    ApplyCaptions(this, labels);
    RefillCardTypeList();
    Select(comDisType_, current_);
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

void SendParamPanel::Fill() {
    const TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    filling_ = true;
    if (ComBps_->count() == 0)
        FillLists(s_.labels);
    const TScrSendParam& p = scr->SendParam;
    TxtAddress_->setText(QString::number(p.ScrAddress));
    Select(ComScrColor_, scr->CardParam.ScrColorSign);
    Select(ComScrSendMode_, p.ScrSendMode != 0 ? 1 : 0);
    const int bps = ComBps_->findText(QString::number(p.ScrBps));
    ComBps_->setCurrentIndex(bps >= 0 ? bps : 2);
    TxtScrIP_->setText(p.ScrIP);
    txtLocalPort_->setText(QString::number(p.ScrPort));
    CheckBoxUsb_->setChecked(p.SaveToUSB == 1);

    // Probing the ports takes time: only a serial screen needs the list. The
    // screen's own port stays in the list even when it cannot be opened now
    // (an adapter unplugged), so that a commit never swaps it for another.
    ComCommPort_->clear();
    if (p.ScrSendMode == 0) {
        for (const ComPortEntry& e : ListComPorts(s_.paths.SettingsFile())) {
            ComCommPort_->addItem(QStringLiteral("COM%1").arg(e.number), e.number);
            ComCommPort_->setItemData(ComCommPort_->count() - 1, e.device, Qt::ToolTipRole);
        }
    }
    if (ComCommPort_->findData(p.ScrComPort) < 0)
        ComCommPort_->addItem(QStringLiteral("COM%1").arg(p.ScrComPort), p.ScrComPort);
    ComCommPort_->setCurrentIndex(0);
    ComCommPort_->setCurrentIndex(ComCommPort_->findData(p.ScrComPort));

    txtNewPort_->setText(QString::number(p.ScrPort));
    txtNowIP_->setText(TxtScrIP_->text());
    txtNewIP_->setText(TxtScrIP_->text());
    comboNewBps_->setCurrentIndex(ComBps_->currentIndex());
    txtNewAddress_->setText(TxtAddress_->text());

    RefillCardTypeList();
    Select(comDisType_, scr->ScrType);
    current_ = comDisType_->currentIndex();
    s_.project.cards.selected = current_;
    EnableLibraryButtons();
    ShowCardParams();
    EnableLinkFields();
    filling_ = false;
    ApplyLinkEdits();
}

void SendParamPanel::EnableLinkFields() {
    const bool net = networkLink();
    for (QWidget* w : {static_cast<QWidget*>(TxtScrIP_), static_cast<QWidget*>(txtLocalPort_),
                       static_cast<QWidget*>(txtNewPort_)})
        w->setEnabled(net);
    for (QWidget* w : {static_cast<QWidget*>(ComCommPort_), static_cast<QWidget*>(ComBps_),
                       static_cast<QWidget*>(comboNewBps_), static_cast<QWidget*>(txtNewAddress_)})
        w->setEnabled(!net);
    txtNewIP_->setEnabled(true);
}

void SendParamPanel::EnableLibraryButtons() {
    cmdSaveCardType_->setEnabled(current_ > 3);
    cmdDelCardType_->setEnabled(current_ > 3);
}

void SendParamPanel::Touch() {
    s_.Modified = true;
    emit changed();
}

void SendParamPanel::ApplyLinkEdits() {
    TScrParam* scr = s_.CurrentScreen();
    if (!scr || filling_)
        return;
    for (QLineEdit* e : {TxtAddress_, TxtScrWidth_, TxtScrHeight_, txtLocalPort_}) {
        const QString digits = DigitsOnly(e->text());
        if (digits != e->text())
            e->setText(digits);
    }
    txtShowWidth_->setText(TxtScrWidth_->text());
    txtShowHeight_->setText(TxtScrHeight_->text());
    TScrSendParam p = scr->SendParam;
    p.ScrAddress = Digits(TxtAddress_);
    p.ScrSendMode = std::max(0, ComScrSendMode_->currentIndex());
    if (ComCommPort_->currentIndex() >= 0)
        p.ScrComPort = ComCommPort_->currentData().toInt();
    p.ScrBps = DigitsToInt(ComBps_->currentText(), 0);
    p.ScrIP = TxtScrIP_->text();
    p.ScrPort = Digits(txtLocalPort_);
    // Showing a screen runs this commit too; it marks the project changed
    // only when a field really differs.
    if (p == scr->SendParam)
        return;
    emit aboutToChange(QString());
    scr->SendParam = p;
    Touch();
}

void SendParamPanel::ComScrSendModeChange() {
    ApplyLinkEdits();
    emit refreshRequested();
}

void SendParamPanel::CheckBoxUsbClick() {
    if (TScrParam* scr = s_.CurrentScreen()) {
        emit aboutToChange(QString());
        scr->SendParam.SaveToUSB = CheckBoxUsb_->isChecked() ? 1 : 0;
        Touch();
    }
}

void SendParamPanel::ShowNewLink() {
    Fill();
}

// ---- Card editor -----------------------------------------------------------

void SendParamPanel::RefillCardTypeList() {
    const TCardLibrary& lib = s_.project.cards;
    comDisType_->clear();
    for (int i = 0; i < lib.count; ++i)
        comDisType_->addItem(i < TCardLibrary::kBuiltIn ? s_.labels.Text(Lan::LanCardTypeStr, i)
                                                        : lib.entries[i].ScrCardName);
}

void SendParamPanel::ShowCardParams() {
    const TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    const TScrCardParam& c = scr->CardParam;
    const bool wasFilling = filling_;
    filling_ = true;
    Select(ComCardMode_, c.ScrCardMode);
    Select(ComScrColor_, c.ScrColorSign);
    Select(ComOESign_, c.ScrOESign);
    Select(comDataSign_, c.ScrDataSign);
    Select(comScanMode_, c.ScrScan);
    Select(comRows_, c.ScrRowS);
    Select(comRowF_, c.ScrRow_F);
    Select(comColF_, c.ScrCol_F);
    Select(comRowOrder_, c.ScrRowOrder);
    Select(comColorOrder_, c.ScrColorOrder);
    comCols_->setCurrentText(QString::number(c.ScrCols));
    txtScrCardwidth_->setText(QString::number(c.scrCardWidth));
    txtScrCardHeight_->setText(QString::number(c.scrCardHeight));
    TxtScrWidth_->setText(QString::number(c.ScrWidth));
    TxtScrHeight_->setText(QString::number(c.ScrHeight));
    txtShowWidth_->setText(TxtScrWidth_->text());
    txtShowHeight_->setText(TxtScrHeight_->text());
    filling_ = wasFilling;
}

TScrCardParam SendParamPanel::CardFromControls() const {
    TScrCardParam c;
    if (const TScrParam* scr = s_.CurrentScreen())
        c = scr->CardParam;
    c.ScrWidth = Digits(TxtScrWidth_);
    c.ScrHeight = Digits(TxtScrHeight_);
    c.ScrCardName = comDisType_->currentText();
    c.ScrCardMode = ComCardMode_->currentIndex();
    c.ScrOESign = ComOESign_->currentIndex();
    c.ScrDataSign = comDataSign_->currentIndex();
    c.ScrColorSign = ComScrColor_->currentIndex();
    c.ScrScan = comScanMode_->currentIndex();
    c.ScrRowS = comRows_->currentIndex();
    c.ScrColorOrder = comColorOrder_->currentIndex();
    c.ScrRowOrder = comRowOrder_->currentIndex();
    c.ScrRow_F = comRowF_->currentIndex();
    c.ScrCol_F = comColF_->currentIndex();
    c.ScrCols = DigitsToInt(comCols_->currentText(), 0);
    return c;
}

void SendParamPanel::StoreCardParams() {
    TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    emit aboutToChange(QString());
    const TScrCardParam c = CardFromControls();
    scr->ScrType = current_;
    // The unit-board size is not stored from the edits.
    const int unitWidth = scr->CardParam.scrCardWidth;
    const int unitHeight = scr->CardParam.scrCardHeight;
    scr->CardParam = c;
    scr->CardParam.scrCardWidth = unitWidth;
    scr->CardParam.scrCardHeight = unitHeight;
    TxtScrWidth_->setText(QString::number(c.ScrWidth));
    TxtScrHeight_->setText(QString::number(c.ScrHeight));
    Touch();
}

void SendParamPanel::ShowCardParamBytes(const QByteArray& block) {
    const std::optional<TScrCardParam> c = DecodeParamBlock(block);
    if (!c)
        return;
    Select(ComCardMode_, c->ScrCardMode);
    Select(ComScrColor_, c->ScrColorSign);
    Select(ComOESign_, c->ScrOESign);
    Select(comDataSign_, c->ScrDataSign);
    Select(comScanMode_, c->ScrScan);
    Select(comRows_, c->ScrRowS);
    Select(comRowF_, c->ScrRow_F);
    Select(comColF_, c->ScrCol_F);
    Select(comRowOrder_, c->ScrRowOrder);
    Select(comColorOrder_, c->ScrColorOrder);
    comCols_->setCurrentText(QString::number(c->ScrCols));
    TxtScrWidth_->setText(QString::number(c->ScrWidth));
    TxtScrHeight_->setText(QString::number(c->ScrHeight));
    txtShowWidth_->setText(TxtScrWidth_->text());
    txtShowHeight_->setText(TxtScrHeight_->text());
}

void SendParamPanel::MatchCardType() {
    TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    const TCardLibrary& lib = s_.project.cards;
    for (int i = 0; i < lib.count; ++i) {
        if (SameWiring(lib.entries[i], scr->CardParam)) {
            scr->ScrType = i;
            comDisType_->setCurrentIndex(i);
            txtScrCardwidth_->setText(QString::number(lib.entries[i].scrCardWidth));
            txtScrCardHeight_->setText(QString::number(lib.entries[i].scrCardHeight));
            return;
        }
    }
    comDisType_->setCurrentIndex(comDisType_->count() - 1);
}

void SendParamPanel::comDisTypeSelect(int index) {
    TScrParam* scr = s_.CurrentScreen();
    TCardLibrary& lib = s_.project.cards;
    if (!scr || index < 0 || index >= lib.count)
        return;
    emit aboutToChange(QString());
    current_ = lib.selected = index;
    const TScrCardParam& e = lib.entries[index];
    TScrCardParam& c = scr->CardParam;
    c.ScrCardName = comDisType_->itemText(index);
    CopyWiring(e, c);
    c.scrCardWidth = e.scrCardWidth;
    c.scrCardHeight = e.scrCardHeight;
    ShowCardParams();
    EnableLibraryButtons();
    Touch();
}

void SendParamPanel::AppendSpareAfter(int index) {
    TCardLibrary& lib = s_.project.cards;
    lib.entries[index + 1] = CustomDefaults(s_.labels.Text(Lan::LanCardTypeStr, index + 1));
    lib.count = index + 2;
}

void SendParamPanel::cmdSaveCardTypeClick() {
    const int a = current_;
    TScrParam* scr = s_.CurrentScreen();
    TCardLibrary& lib = s_.project.cards;
    if (a <= 3 || a >= lib.count || !scr)
        return;
    const QString name = comDisType_->currentText();
    const bool spare = a == comDisType_->count() - 1;
    StoreCardParams();
    TScrCardParam& e = lib.entries[a];
    e.ScrCardName = name;
    CopyWiring(scr->CardParam, e);
    e.scrCardWidth = Digits(txtScrCardwidth_);
    e.scrCardHeight = Digits(txtScrCardHeight_);
    if (a <= TCardLibrary::kSlots - 2) {
        if (spare)
            AppendSpareAfter(a);
        RefillCardTypeList();
        comDisType_->setCurrentIndex(a);
    }
    Touch();
}

void SendParamPanel::cmdsavecardtypeasClick() {
    TScrParam* scr = s_.CurrentScreen();
    TCardLibrary& lib = s_.project.cards;
    if (!scr || lib.count < 1)
        return;
    const int t = lib.count - 1;
    const QString name = askName(s_.labels.Text(Lan::LanPasswordStr, 0),
                                 s_.labels.Text(Lan::LanMenuStr, 4) + QStringLiteral("    "),
                                 s_.labels.Text(Lan::LanCardTypeStr, t) + QStringLiteral("1"));
    if (name.isEmpty())
        return;
    const bool last = t == comDisType_->count() - 1;
    StoreCardParams();
    TScrCardParam& e = lib.entries[t];
    e.ScrCardName = name;
    CopyWiring(scr->CardParam, e);
    e.scrCardWidth = Digits(txtScrCardwidth_);
    e.scrCardHeight = Digits(txtScrCardHeight_);
    if (t <= TCardLibrary::kSlots - 2) {
        if (last)
            AppendSpareAfter(t);
        RefillCardTypeList();
        comDisType_->setCurrentIndex(t);
    }
    Touch();
}

void SendParamPanel::cmdDelCardTypeClick() {
    const int a = current_;
    TCardLibrary& lib = s_.project.cards;
    if (a < TCardLibrary::kBuiltIn || a >= lib.count || a == comDisType_->count() - 1)
        return;
    emit aboutToChange(QString());
    for (int i = a; i + 1 < lib.count; ++i)
        lib.entries[i] = lib.entries[i + 1];
    --lib.count;
    RefillCardTypeList();
    comDisType_->setCurrentIndex(-1);
    Touch();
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
    if (typed.isEmpty())
        return;
    // The password is read where it is kept, compared, and forgotten.
    const QString password =
        ReadProfileString(s_.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Setting"),
                          QStringLiteral("AdvancedPassword"), QStringLiteral("473"));
    if (typed != password) {
        emit message(s_.labels.Text(Lan::LanPasswordStr, 2));
        return;
    }
    unlocked_ = true;
    GroupBox1_->show();
    GroupBox2_->show();
    PageControl1_->show();
}

void SendParamPanel::Button11Click() {
    const bool open = !GroupBox7_->isVisible();
    GroupBox7_->setVisible(open);
    Button11_->setText(open ? QStringLiteral("<<<") : QStringLiteral(">>>"));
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

void SendParamPanel::BoardsFromDots(QLineEdit* dots, QLineEdit* unit, QLineEdit* boards) {
    if (boards->hasFocus())
        return;
    const int d = Digits(dots);
    const int u = Digits(unit);
    if (d == 0 || u == 0)
        return;
    boards->setText(QString::number(static_cast<double>(d) / u, 'g', 15));
}

void SendParamPanel::DotsFromBoards(QLineEdit* boards, QLineEdit* unit, QLineEdit* dots) {
    if (!boards->hasFocus())
        return;
    bool ok = false;
    const double b = boards->text().toDouble(&ok);
    const int u = Digits(unit);
    if (!ok || DigitsToInt(boards->text(), 0) == 0 || u == 0)
        return;
    dots->setText(LeadingDigits(QString::number(u * b, 'g', 15)));
}

bool SendParamPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comCols_->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
        const bool printable = !t.isEmpty() && t[0].isPrint();
        if (printable && !digit) {
            QApplication::beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorlin
