/*
 * Backs the screen-control panel: the constructor wires each button and the brightness list to a
 * handler, Fill loads the lists and the current screen's stored schedule, brightness and
 * threshold, and each handler reads the fields and emits a request signal for the window to run.
 * The brightness list is the one control that also writes the model: choosing a level stores it in
 * the current screen through the project editor. Fill must run before the handlers give meaningful
 * values, because until then the lists are empty and read as index zero.
 */
#include "controlpanel.h"

#include "captions.h"
#include "panelkit.h"
#include "ui_controlpanel.h"

#include "edit/editorcontroller.h"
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
constexpr CaptionRow kControlCaptions[] = {
    {"GroupBox3", Lan::LanGroupBoxStr, 4},
    {"GroupBox4", Lan::LanGroupBoxStr, 5},
    {"GroupBox5", Lan::LanGroupBoxStr, 6},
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
    {"GroupBoxColorSet", "control.threshold"},
};

// Clears first, so refilling does not append duplicates; entry i holds the text of first+i.
void FillNumbers(QComboBox* combo, int first, int last) {
    combo->clear();
    for (int i = first; i <= last; ++i)
        combo->addItem(QString::number(i));
}

} // namespace

ControlPanel::ControlPanel(const Session& session, ProjectEditor& editor, QWidget* parent)
    : QWidget(parent), s_(session), editor_(editor), ui_(std::make_unique<Ui::ControlPanel>()) {
    // The editor stack names this panel's page from this name plus "Page".
    setObjectName(QStringLiteral("ControlPanel"));
    // Lets a style-sheet background paint on this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    connect(ui_->cmdAutoScrOpen, &QPushButton::clicked, this, [this] { cmdAutoScrOpenClick(); });
    connect(ui_->cmdCheckTime, &QPushButton::clicked, this, [this] { cmdCheckTimeClick(); });
    connect(ui_->cmdSetLight, &QPushButton::clicked, this, [this] { cmdSetLightClick(); });
    connect(ui_->comSetLight, &QComboBox::activated, this, [this] { comSetLightClick(); });
    connect(ui_->Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    setFixedSize(460, 330);
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kControlCaptions);
    // Keeps the operator's rule choice across the refill; no selection (-1) falls back to the
    // first rule.
    const int rule = ui_->comAutoScrRule->currentIndex();
    FillComboFromTable(ui_->comAutoScrRule, labels, Lan::LanScrAutorulestr, 1, rule < 0 ? 0 : rule);
}

bool ControlPanel::Fill() {
    const TScrParam* scr = s_.CurrentScreen();
    // Nothing is filled, so the lists keep whatever they showed before.
    if (!scr)
        return false;
    // The lists start at 0, so an index is the hour or minute itself: index 7 is 07.
    FillNumbers(ui_->comOpenScrHour, 0, 23);
    FillNumbers(ui_->comCloseScrHour, 0, 23);
    FillNumbers(ui_->comOpenScrMinute, 0, 59);
    FillNumbers(ui_->comCloseScrMinute, 0, 59);
    FillComboFromTable(ui_->comAutoScrRule, s_.labels, Lan::LanScrAutorulestr, 1, 0);
    ui_->ComCheckTime->clear();
    ui_->ComCheckTime->addItems({QStringLiteral("+"), QStringLiteral("-")});
    ui_->ComCheckTime->setCurrentIndex(0);
    // These entries start at 1, so an index is not the level; the level is selected by its text
    // below.
    FillNumbers(ui_->comSetLight, 1, 16);
    const TScrSendParam& p = scr->SendParam;
    // A stored value outside a list leaves it without a selection.
    const auto select = [](QComboBox* c, int v) {
        // For example a stored hour of 24 gives -1 in the 24-entry hour list.
        c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
    };
    select(ui_->comOpenScrHour, p.ScrAutoOpenHour);
    select(ui_->comOpenScrMinute, p.ScrAutoOpenMinute);
    select(ui_->comCloseScrHour, p.scrAutoCloseHour);
    select(ui_->comCloseScrMinute, p.scrAutoCloseMinute);
    select(ui_->comAutoScrRule, p.scrAutoScrRule);
    ui_->comSetLight->setCurrentText(QString::number(p.scrSetLight));
    ui_->txtcolorsetvalue->setText(QString::number(s_.settings.ColorSetValue));
    return true;
}

void ControlPanel::setCommandsEnabled(bool enabled) {
    for (QPushButton* b : {ui_->cmdAutoScrOpen, ui_->cmdCheckTime, ui_->cmdSetLight})
        b->setEnabled(enabled);
}

void ControlPanel::cmdAutoScrOpenClick() {
    // A list without a selection counts as its first item.
    const auto at = [](const QComboBox* c) { return std::max(0, c->currentIndex()); };
    emit scheduleRequested(at(ui_->comOpenScrHour), at(ui_->comOpenScrMinute),
                           at(ui_->comCloseScrHour), at(ui_->comCloseScrMinute),
                           at(ui_->comAutoScrRule));
}

void ControlPanel::cmdCheckTimeClick() {
    // The cleaned text is written back, so the field shows the number that is sent.
    ui_->txtCheckTime->setText(DigitsOnly(ui_->txtCheckTime->text()));
    const int seconds = DigitsToInt(ui_->txtCheckTime->text(), 0);
    // Index 1 is the "-" entry, so "90" with "-" requests -90 and with "+" requests 90.
    emit checkTimeRequested(ui_->ComCheckTime->currentIndex() == 1 ? -seconds : seconds);
}

int ControlPanel::LightLevel() const {
    // Text with no number gives 0, and only the low eight bits are kept: 16 stays 16, 300 becomes
    // 44.
    return DigitsToInt(ui_->comSetLight->currentText(), 0) & 0xFF;
}

void ControlPanel::cmdSetLightClick() {
    emit brightnessRequested(LightLevel());
}

void ControlPanel::comSetLightClick() {
    // The edit below writes through CurrentScreen() without checking it, so it must not run
    // without a screen.
    if (!s_.CurrentScreen())
        return;
    const int level = LightLevel();
    // Goes through the editor so the change becomes one undo step and marks the project modified.
    editor_.Apply(EditStep::Of(s_, CaptionKey(), "scrSetLight"), [level](Session& s) {
        s.CurrentScreen()->SendParam.scrSetLight = level;
        s.Modified = true;
        return true;
    });
}

void ControlPanel::Button12Click() {
    // The text goes out as typed, unlike the check-time field, which is cleaned first.
    emit thresholdRequested(ui_->txtcolorsetvalue->text());
}

} // namespace quorlin
