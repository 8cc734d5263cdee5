#include "checkscrpanel.h"

#include "captions.h"
#include "panelkit.h"

#include "comm/discovery.h"
#include "model/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorlin {
namespace {

// This panel's captions.
const PanelCaption kCaptions[] = {
    {"Label4", Lan::LanCheckscrstr, 1},          {"GroupBoxTCPIP", Lan::LanCheckscrstr, 2},
    {"GroupBoxComm", Lan::LanCheckscrstr, 2},    {"Label55", Lan::LanCheckscrstr, 3},
    {"Label68", Lan::LanCheckscrstr, 4},         {"RadioIP1", Lan::LanCheckscrstr, 5},
    {"RadioIP2", Lan::LanCheckscrstr, 6},        {"cmdCheckScr", Lan::LanCheckscrstr, 9},
    {"cmdCheckCancle", Lan::LanCheckscrstr, 10},
};

} // namespace

CheckScrPanel::CheckScrPanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("CheckScrPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    ComCheckScrMode_ = Named<QComboBox>(this, "ComCheckScrMode");
    modeRow->addWidget(Named<QLabel>(this, "Label4"));
    modeRow->addWidget(ComCheckScrMode_, 1);
    outer->addLayout(modeRow);

    searchBoxes_ = new QStackedWidget(this);
    GroupBoxComm_ = Named<QGroupBox>(searchBoxes_, "GroupBoxComm");
    auto* cg = new QGridLayout(GroupBoxComm_);
    ComCheckScrCommPort_ = Named<QComboBox>(GroupBoxComm_, "ComCheckScrCommPort");
    txtAddress1_ = Named<QLineEdit>(GroupBoxComm_, "txtAddress1");
    txtaddress2_ = Named<QLineEdit>(GroupBoxComm_, "txtaddress2");
    txtAddress1_->setText(QStringLiteral("1"));
    txtaddress2_->setText(QStringLiteral("10"));
    cg->addWidget(Named<QLabel>(GroupBoxComm_, "Label55"), 0, 0);
    cg->addWidget(ComCheckScrCommPort_, 0, 1, 1, 3);
    cg->addWidget(Named<QLabel>(GroupBoxComm_, "Label68"), 1, 0);
    cg->addWidget(txtAddress1_, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("-"), GroupBoxComm_), 1, 2);
    cg->addWidget(txtaddress2_, 1, 3);
    GroupBoxTCPIP_ = Named<QGroupBox>(searchBoxes_, "GroupBoxTCPIP");
    auto* ng = new QGridLayout(GroupBoxTCPIP_);
    RadioIP1_ = Named<QRadioButton>(GroupBoxTCPIP_, "RadioIP1");
    RadioIP2_ = Named<QRadioButton>(GroupBoxTCPIP_, "RadioIP2");
    TxtCheckScrIP1_ = Named<QLineEdit>(GroupBoxTCPIP_, "TxtCheckScrIP1");
    TxtCheckScrIP2_ = Named<QLineEdit>(GroupBoxTCPIP_, "TxtCheckScrIP2");
    TxtCheckScrIP1_->setText(QStringLiteral("192.168.0.198"));
    TxtCheckScrIP2_->setText(QStringLiteral("192.168.0."));
    ng->addWidget(RadioIP1_, 0, 0);
    ng->addWidget(TxtCheckScrIP1_, 0, 1);
    ng->addWidget(RadioIP2_, 1, 0);
    ng->addWidget(TxtCheckScrIP2_, 1, 1);
    searchBoxes_->addWidget(GroupBoxComm_);
    searchBoxes_->addWidget(GroupBoxTCPIP_);
    outer->addWidget(searchBoxes_);

    resultLabel_ = Named<QLabel>(this, "LabelCheckScrResult");
    listcheckscr_ = Named<QListWidget>(this, "listcheckscr");
    outer->addWidget(resultLabel_);
    outer->addWidget(listcheckscr_, 1);
    auto* buttons = new QHBoxLayout;
    cmdCheckScr_ = Named<QPushButton>(this, "cmdCheckScr");
    cmdCheckCancle_ = Named<QPushButton>(this, "cmdCheckCancle");
    buttons->addStretch(1);
    buttons->addWidget(cmdCheckScr_);
    buttons->addWidget(cmdCheckCancle_);
    outer->addLayout(buttons);

    connect(ComCheckScrMode_, &QComboBox::activated, this, [this] { ComCheckScrModeChange(); });
    connect(RadioIP1_, &QRadioButton::clicked, this, [this] { RadioIP1Click(); });
    connect(RadioIP2_, &QRadioButton::clicked, this, [this] { RadioIP2Click(); });
    connect(cmdCheckScr_, &QPushButton::clicked, this, [this] { cmdCheckScrClick(); });
    connect(cmdCheckCancle_, &QPushButton::clicked, this, [this] { cmdCheckCancleClick(); });
    connect(listcheckscr_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { listcheckscrClick(item); });
    setFixedSize(420, 360);
}

void CheckScrPanel::retranslate(const LabelTables& labels) {
    ApplyPanelCaptions(this, labels, kCaptions);
    resultLabel_->setText(labels.Text(Lan::LanCheckscrstr, 7));
    if (ComCheckScrCommPort_->count() > 0)
        ComCheckScrCommPort_->setItemText(ComCheckScrCommPort_->count() - 1,
                                          labels.Text(Lan::LanCheckscrstr, 0));
}

void CheckScrPanel::Open(const QList<int>& portNumbers, bool network) {
    cmdCheckScr_->setEnabled(true);
    cmdCheckCancle_->setEnabled(true);
    ComCheckScrMode_->clear();
    ComCheckScrMode_->addItems({QStringLiteral("RS232/485"), QStringLiteral("TCP/IP")});
    ComCheckScrMode_->setCurrentIndex(network ? 1 : 0);
    ComCheckScrModeChange();
    ports_ = portNumbers;
    ComCheckScrCommPort_->clear();
    for (int n : portNumbers)
        ComCheckScrCommPort_->addItem(QString::number(n));
    ComCheckScrCommPort_->addItem(s_.labels.Text(Lan::LanCheckscrstr, 0));
    ComCheckScrCommPort_->setCurrentIndex(0);
}

bool CheckScrPanel::networkMode() const {
    return ComCheckScrMode_->currentIndex() == 1;
}

void CheckScrPanel::ComCheckScrModeChange() {
    if (networkMode()) {
        searchBoxes_->setCurrentWidget(GroupBoxTCPIP_);
        RadioIP1_->setChecked(true);
        RadioIP1Click();
    } else {
        searchBoxes_->setCurrentWidget(GroupBoxComm_);
    }
}

void CheckScrPanel::RadioIP1Click() {
    TxtCheckScrIP1_->setEnabled(true);
    TxtCheckScrIP2_->setEnabled(false);
}

void CheckScrPanel::RadioIP2Click() {
    TxtCheckScrIP1_->setEnabled(false);
    TxtCheckScrIP2_->setEnabled(true);
}

void CheckScrPanel::setSearching(bool searching) {
    cmdCheckScr_->setEnabled(!searching);
    cmdCheckCancle_->setEnabled(!searching);
}

void CheckScrPanel::addResult(const QString& line) {
    listcheckscr_->addItem(line);
}

void CheckScrPanel::showOutcome(const QString& text) {
    resultLabel_->setText(text);
}

void CheckScrPanel::cmdCheckScrClick() {
    DiscoveryRequest r;
    r.network = networkMode();
    if (r.network) {
        r.range = RadioIP2_->isChecked();
        r.text = r.range ? TxtCheckScrIP2_->text() : TxtCheckScrIP1_->text();
    } else {
        const int at = ComCheckScrCommPort_->currentIndex();
        // The last item is "all ports"; a list of that item alone has no port.
        if (at < 0 || ComCheckScrCommPort_->count() < 2) {
            emit message(s_.labels.Text(Lan::LanCheckscrstr, 11));
            return;
        }
        r.ports = at == ComCheckScrCommPort_->count() - 1 ? ports_ : QList<int>{ports_.value(at)};
        r.firstAddress = ScanAddressFromText(txtAddress1_->text());
        r.lastAddress = ScanAddressFromText(txtaddress2_->text());
    }
    listcheckscr_->clear();
    resultLabel_->setText(s_.labels.Text(Lan::LanCheckscrstr, 7));
    emit searchRequested(r);
}

void CheckScrPanel::cmdCheckCancleClick() {
    emit closeRequested();
}

void CheckScrPanel::listcheckscrClick(QListWidgetItem* item) {
    if (item)
        emit resultChosen(item->text(), networkMode());
}

} // namespace quorlin
