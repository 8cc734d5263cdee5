#include "controlpanel.h"

#include "captions.h"
#include "panelkit.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {
namespace {

// This panel's captions.
const PanelCaption kCaptions[] = {
    {"GroupBox3", Lan::LanGroupBoxStr, 3},
    {"GroupBox4", Lan::LanGroupBoxStr, 4},
    {"GroupBox5", Lan::LanGroupBoxStr, 5},
    {"Label58", Lan::LanLabelStr, 58},
    {"Label59", Lan::LanLabelStr, 59},
    {"Label60", Lan::LanLabelStr, 60},
    {"Label61", Lan::LanLabelStr, 61},
    {"Label62", Lan::LanLabelStr, 62},
    {"Label63", Lan::LanLabelStr, 63},
    {"Label64", Lan::LanLabelStr, 64},
    {"Label65", Lan::LanLabelStr, 65},
    {"Label66", Lan::LanLabelStr, 66},
    {"Label67", Lan::LanLabelStr, 67},
    {"cmdAutoScrOpen", Lan::LanButtonStr, 7},
    {"cmdCheckTime", Lan::LanButtonStr, 8},
    {"cmdSetLight", Lan::LanButtonStr, 9},
    // The colour threshold's button shares the caption of the other set buttons.
    {"Button12", Lan::LanButtonStr, 7},
};

void FillNumbers(QComboBox* combo, int first, int last) {
    combo->clear();
    for (int i = first; i <= last; ++i)
        combo->addItem(QString::number(i));
}

} // namespace

ControlPanel::ControlPanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("ControlPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);

    auto* schedule = Named<QGroupBox>(this, "GroupBox3");
    auto* sg = new QGridLayout(schedule);
    comOpenScrHour_ = Named<QComboBox>(schedule, "comOpenScrHour");
    comOpenScrMinute_ = Named<QComboBox>(schedule, "comOpenScrMinute");
    comCloseScrHour_ = Named<QComboBox>(schedule, "comCloseScrHour");
    comCloseScrMinute_ = Named<QComboBox>(schedule, "comCloseScrMinute");
    comAutoScrRule_ = Named<QComboBox>(schedule, "comAutoScrRule");
    cmdAutoScrOpen_ = Named<QPushButton>(schedule, "cmdAutoScrOpen");
    sg->addWidget(Named<QLabel>(schedule, "Label58"), 0, 0);
    sg->addWidget(comOpenScrHour_, 0, 1);
    sg->addWidget(Named<QLabel>(schedule, "Label64"), 0, 2);
    sg->addWidget(comOpenScrMinute_, 0, 3);
    sg->addWidget(Named<QLabel>(schedule, "Label66"), 0, 4);
    sg->addWidget(Named<QLabel>(schedule, "Label59"), 1, 0);
    sg->addWidget(comCloseScrHour_, 1, 1);
    sg->addWidget(Named<QLabel>(schedule, "Label65"), 1, 2);
    sg->addWidget(comCloseScrMinute_, 1, 3);
    sg->addWidget(Named<QLabel>(schedule, "Label67"), 1, 4);
    sg->addWidget(Named<QLabel>(schedule, "Label60"), 2, 0);
    sg->addWidget(comAutoScrRule_, 2, 1, 1, 3);
    sg->addWidget(cmdAutoScrOpen_, 2, 4);
    outer->addWidget(schedule);

    auto* clock = Named<QGroupBox>(this, "GroupBox4");
    auto* cg = new QHBoxLayout(clock);
    ComCheckTime_ = Named<QComboBox>(clock, "ComCheckTime");
    txtCheckTime_ = Named<QLineEdit>(clock, "txtCheckTime");
    txtCheckTime_->setText(QStringLiteral("1"));
    cmdCheckTime_ = Named<QPushButton>(clock, "cmdCheckTime");
    cg->addWidget(Named<QLabel>(clock, "Label61"));
    cg->addWidget(ComCheckTime_);
    cg->addWidget(txtCheckTime_);
    cg->addWidget(Named<QLabel>(clock, "Label63"));
    cg->addWidget(cmdCheckTime_);
    outer->addWidget(clock);

    auto* light = Named<QGroupBox>(this, "GroupBox5");
    auto* lg = new QHBoxLayout(light);
    comSetLight_ = Named<QComboBox>(light, "comSetLight");
    comSetLight_->setEditable(true);
    cmdSetLight_ = Named<QPushButton>(light, "cmdSetLight");
    lg->addWidget(Named<QLabel>(light, "Label62"));
    lg->addWidget(comSetLight_);
    lg->addWidget(cmdSetLight_);
    outer->addWidget(light);

    GroupBoxColorSet_ = Named<QGroupBox>(this, "GroupBoxColorSet");
    auto* tg = new QHBoxLayout(GroupBoxColorSet_);
    txtcolorsetvalue_ = Named<QLineEdit>(GroupBoxColorSet_, "txtcolorsetvalue");
    Button12_ = Named<QPushButton>(GroupBoxColorSet_, "Button12");
    tg->addWidget(txtcolorsetvalue_);
    tg->addWidget(Button12_);
    outer->addWidget(GroupBoxColorSet_);

    connect(cmdAutoScrOpen_, &QPushButton::clicked, this, [this] { cmdAutoScrOpenClick(); });
    connect(cmdCheckTime_, &QPushButton::clicked, this, [this] { cmdCheckTimeClick(); });
    connect(cmdSetLight_, &QPushButton::clicked, this, [this] { cmdSetLightClick(); });
    connect(comSetLight_, &QComboBox::activated, this, [this] { comSetLightClick(); });
    connect(Button12_, &QPushButton::clicked, this, [this] { Button12Click(); });
    setFixedSize(460, 330);
}

void ControlPanel::retranslate(const LabelTables& labels) {
    ApplyPanelCaptions(this, labels, kCaptions);
    GroupBoxColorSet_->setTitle(OwnLabel(s_.Language, "control.threshold"));
    const int rule = comAutoScrRule_->currentIndex();
    FillComboFromTable(comAutoScrRule_, labels, Lan::LanScrAutorulestr, 1, rule < 0 ? 0 : rule);
}

bool ControlPanel::Fill() {
    const TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return false;
    FillNumbers(comOpenScrHour_, 0, 23);
    FillNumbers(comCloseScrHour_, 0, 23);
    FillNumbers(comOpenScrMinute_, 0, 59);
    FillNumbers(comCloseScrMinute_, 0, 59);
    FillComboFromTable(comAutoScrRule_, s_.labels, Lan::LanScrAutorulestr, 1, 0);
    ComCheckTime_->clear();
    ComCheckTime_->addItems({QStringLiteral("+"), QStringLiteral("-")});
    ComCheckTime_->setCurrentIndex(0);
    FillNumbers(comSetLight_, 1, 16);
    const TScrSendParam& p = scr->SendParam;
    // A stored value outside a list leaves it without a selection.
    const auto select = [](QComboBox* c, int v) {
        c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
    };
    select(comOpenScrHour_, p.ScrAutoOpenHour);
    select(comOpenScrMinute_, p.ScrAutoOpenMinute);
    select(comCloseScrHour_, p.scrAutoCloseHour);
    select(comCloseScrMinute_, p.scrAutoCloseMinute);
    select(comAutoScrRule_, p.scrAutoScrRule);
    comSetLight_->setCurrentText(QString::number(p.scrSetLight));
    txtcolorsetvalue_->setText(QString::number(s_.settings.ColorSetValue));
    return true;
}

void ControlPanel::setCommandsEnabled(bool enabled) {
    for (QPushButton* b : {cmdAutoScrOpen_, cmdCheckTime_, cmdSetLight_})
        b->setEnabled(enabled);
}

void ControlPanel::cmdAutoScrOpenClick() {
    // A list without a selection counts as its first item.
    const auto at = [](const QComboBox* c) { return std::max(0, c->currentIndex()); };
    emit scheduleRequested(at(comOpenScrHour_), at(comOpenScrMinute_), at(comCloseScrHour_),
                           at(comCloseScrMinute_), at(comAutoScrRule_));
}

void ControlPanel::cmdCheckTimeClick() {
    txtCheckTime_->setText(DigitsOnly(txtCheckTime_->text()));
    const int seconds = DigitsToInt(txtCheckTime_->text(), 0);
    emit checkTimeRequested(ComCheckTime_->currentIndex() == 1 ? -seconds : seconds);
}

int ControlPanel::LightLevel() const {
    return DigitsToInt(comSetLight_->currentText(), 0) & 0xFF;
}

void ControlPanel::cmdSetLightClick() {
    emit brightnessRequested(LightLevel());
}

void ControlPanel::comSetLightClick() {
    TScrParam* scr = s_.CurrentScreen();
    if (!scr)
        return;
    emit aboutToChange(QString());
    scr->SendParam.scrSetLight = LightLevel();
    s_.Modified = true;
    emit changed();
}

void ControlPanel::Button12Click() {
    emit thresholdRequested(txtcolorsetvalue_->text());
}

} // namespace quorlin
