#include "effectbox.h"

#include "panelkit.h"
#include "ui_effectbox.h"

#include "render/itemstyle.h"

#include <QSignalBlocker>

#include <algorithm>

namespace quorlin {
namespace {

// The effect lists offer entries 0..21; entry 22 is never offered.
constexpr int kLastOfferedEffect = 21;

} // namespace

EffectBox::EffectBox(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::EffectBox>()) {
    ui_->setupUi(this);
    ui_->speed->addItems(NumberEntries(1, 16));
    ui_->speed->setCurrentIndex(5);
    // Lists report the operator's choices only (activated), never the
    // selections that showing an item makes.
    connect(ui_->effect, &QComboBox::activated, this, &EffectBox::effectChosen);
    connect(ui_->runningBorder, &QCheckBox::clicked, this, &EffectBox::runningBorderClicked);
    connect(ui_->speed, &QComboBox::activated, this, &EffectBox::speedChanged);
    connect(ui_->speed->lineEdit(), &QLineEdit::textEdited, this, &EffectBox::speedChanged);
    connect(ui_->stay, &QLineEdit::textEdited, this, &EffectBox::stayEdited);
}

EffectBox::~EffectBox() = default;

void EffectBox::SetNames(const EffectBoxNames& names) {
    const struct {
        QWidget* control;
        const char* name;
    } controls[] = {{ui_->effectLabel, names.effectLabel},
                    {ui_->effect, names.effect},
                    {ui_->runningBorder, names.runningBorder},
                    {ui_->speedLabel, names.speedLabel},
                    {ui_->speed, names.speed},
                    {ui_->stayLabel, names.stayLabel},
                    {ui_->stay, names.stay},
                    {ui_->unit, names.unit}};
    for (const auto& c : controls)
        if (c.name)
            c.control->setObjectName(QLatin1String(c.name));
    if (!names.unit) {
        delete ui_->unit;
        ui_->unit = nullptr;
    } else {
        ui_->unit->show();
    }
}

QComboBox* EffectBox::effect() const {
    return ui_->effect;
}
QCheckBox* EffectBox::runningBorder() const {
    return ui_->runningBorder;
}
QComboBox* EffectBox::speed() const {
    return ui_->speed;
}
QLineEdit* EffectBox::stay() const {
    return ui_->stay;
}
QLabel* EffectBox::unit() const {
    return ui_->unit;
}
QLabel* EffectBox::effectLabel() const {
    return ui_->effectLabel;
}
QLabel* EffectBox::speedLabel() const {
    return ui_->speedLabel;
}
QLabel* EffectBox::stayLabel() const {
    return ui_->stayLabel;
}

void EffectBox::retranslate(const LabelTables& labels) {
    RefillCombo(ui_->effect, TableEntries(labels, Lan::LanShowModeStr, 0, kLastOfferedEffect),
                std::max(0, ui_->effect->currentIndex()));
}

void EffectBox::Show(const LabelTables& labels, int showMode, int speed, int stayTime) {
    const QString effectText = labels.Text(Lan::LanShowModeStr, EffectOf(showMode));
    SelectQuietly(ui_->effect, std::max(0, ui_->effect->findText(effectText)));
    ui_->runningBorder->setChecked(RunningBorderOf(showMode));
    {
        const QSignalBlocker block(ui_->speed);
        ui_->speed->setEditText(QString::number(speed));
    }
    ui_->stay->setText(QString::number(stayTime));
}

} // namespace quorlin
