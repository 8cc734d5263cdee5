/*
 * A fixed-size panel that gathers settings for a screen search over serial ports or TCP/IP and
 * hands them on as a DiscoveryRequest through searchRequested. Whoever runs the search reports
 * back through setSearching, addResult and showOutcome. Open must run first: it fills the mode
 * combo and the port combo, and the port combo ends with an extra "all ports" entry that
 * retranslate relabels. Clicking a result emits resultChosen together with the current mode.
 */
#include "checkscrpanel.h"

#include "captions.h"
#include "panelkit.h"
#include "ui_checkscrpanel.h"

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
const CaptionRow kCaptions[] = {
    {"Label4", Lan::LanCheckscrstr, 1},          {"GroupBoxTCPIP", Lan::LanCheckscrstr, 2},
    {"GroupBoxComm", Lan::LanCheckscrstr, 2},    {"Label55", Lan::LanCheckscrstr, 3},
    {"Label68", Lan::LanCheckscrstr, 4},         {"RadioIP1", Lan::LanCheckscrstr, 5},
    {"RadioIP2", Lan::LanCheckscrstr, 6},        {"cmdCheckScr", Lan::LanCheckscrstr, 9},
    {"cmdCheckCancle", Lan::LanCheckscrstr, 10}, {"LabelCheckScrResult", Lan::LanCheckscrstr, 7},
};

} // namespace

CheckScrPanel::CheckScrPanel(const Session& session, QWidget* parent)
    : QWidget(parent), s_(session), ui_(std::make_unique<Ui::CheckScrPanel>()) {
    setObjectName(QStringLiteral("CheckScrPanel"));
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    // activated fires only on a user's choice, not on setCurrentIndex, which is why Open calls
    // ComCheckScrModeChange itself.
    connect(ui_->ComCheckScrMode, &QComboBox::activated, this, [this] { ComCheckScrModeChange(); });
    connect(ui_->RadioIP1, &QRadioButton::clicked, this, [this] { RadioIP1Click(); });
    connect(ui_->RadioIP2, &QRadioButton::clicked, this, [this] { RadioIP2Click(); });
    connect(ui_->cmdCheckScr, &QPushButton::clicked, this, [this] { cmdCheckScrClick(); });
    connect(ui_->cmdCheckCancle, &QPushButton::clicked, this, [this] { cmdCheckCancleClick(); });
    connect(ui_->listcheckscr, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { listcheckscrClick(item); });
    setFixedSize(420, 360);
}

CheckScrPanel::~CheckScrPanel() = default;

// The last port entry is not in kCaptions, so it is relabelled here by hand.
void CheckScrPanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kCaptions);
    if (ui_->ComCheckScrCommPort->count() > 0)
        ui_->ComCheckScrCommPort->setItemText(ui_->ComCheckScrCommPort->count() - 1,
                                              labels.Text(Lan::LanCheckscrstr, 0));
}

// Index 1 of the mode combo is TCP/IP. ports_ parallels the port items, so item `at` maps to
// ports_.value(at) and the final item to all of ports_.
void CheckScrPanel::Open(const QList<int>& portNumbers, bool network) {
    ui_->cmdCheckScr->setEnabled(true);
    ui_->cmdCheckCancle->setEnabled(true);
    ui_->ComCheckScrMode->clear();
    ui_->ComCheckScrMode->addItems({QStringLiteral("RS232/485"), QStringLiteral("TCP/IP")});
    ui_->ComCheckScrMode->setCurrentIndex(network ? 1 : 0);
    ComCheckScrModeChange();
    ports_ = portNumbers;
    ui_->ComCheckScrCommPort->clear();
    for (int n : portNumbers)
        ui_->ComCheckScrCommPort->addItem(QString::number(n));
    ui_->ComCheckScrCommPort->addItem(s_.labels.Text(Lan::LanCheckscrstr, 0));
    ui_->ComCheckScrCommPort->setCurrentIndex(0);
}

bool CheckScrPanel::networkMode() const {
    return ui_->ComCheckScrMode->currentIndex() == 1;
}

void CheckScrPanel::ComCheckScrModeChange() {
    if (networkMode()) {
        // Entering network mode always resets to the single-address choice and enables its field.
        ui_->searchBoxes->setCurrentWidget(ui_->GroupBoxTCPIP);
        ui_->RadioIP1->setChecked(true);
        RadioIP1Click();
    } else {
        ui_->searchBoxes->setCurrentWidget(ui_->GroupBoxComm);
    }
}

void CheckScrPanel::RadioIP1Click() {
    ui_->TxtCheckScrIP1->setEnabled(true);
    ui_->TxtCheckScrIP2->setEnabled(false);
}

void CheckScrPanel::RadioIP2Click() {
    ui_->TxtCheckScrIP1->setEnabled(false);
    ui_->TxtCheckScrIP2->setEnabled(true);
}

void CheckScrPanel::setSearching(bool searching) {
    // Both buttons are blocked while a search runs and come back when the caller passes false.
    ui_->cmdCheckScr->setEnabled(!searching);
    ui_->cmdCheckCancle->setEnabled(!searching);
}

void CheckScrPanel::addResult(const QString& line) {
    ui_->listcheckscr->addItem(line);
}

void CheckScrPanel::showOutcome(const QString& text) {
    ui_->LabelCheckScrResult->setText(text);
}

void CheckScrPanel::cmdCheckScrClick() {
    DiscoveryRequest r;
    r.network = networkMode();
    if (r.network) {
        // The range flag follows the second radio button, and the text comes from whichever field
        // that choice enables.
        r.range = ui_->RadioIP2->isChecked();
        r.text = r.range ? ui_->TxtCheckScrIP2->text() : ui_->TxtCheckScrIP1->text();
    } else {
        const int at = ui_->ComCheckScrCommPort->currentIndex();
        // The last item is "all ports"; a list of that item alone has no port.
        if (at < 0 || ui_->ComCheckScrCommPort->count() < 2) {
            emit message(s_.labels.Text(Lan::LanCheckscrstr, 11));
            return;
        }
        // E.g. ports 1 and 3 give items "1", "3" and the all-ports entry; index 1 sends {3}, index
        // 2 sends {1, 3}.
        r.ports =
            at == ui_->ComCheckScrCommPort->count() - 1 ? ports_ : QList<int>{ports_.value(at)};
        r.firstAddress = ScanAddressFromText(ui_->txtAddress1->text());
        r.lastAddress = ScanAddressFromText(ui_->txtaddress2->text());
    }
    // Old results and the outcome text are reset before the request goes out.
    ui_->listcheckscr->clear();
    ui_->LabelCheckScrResult->setText(s_.labels.Text(Lan::LanCheckscrstr, 7));
    emit searchRequested(r);
}

void CheckScrPanel::cmdCheckCancleClick() {
    emit closeRequested();
}

void CheckScrPanel::listcheckscrClick(QListWidgetItem* item) {
    // A null item is ignored.
    if (item)
        emit resultChosen(item->text(), networkMode());
}

} // namespace quorlin
