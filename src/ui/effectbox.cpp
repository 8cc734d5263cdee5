/*
 * Drives one set of effect controls shared in shape by the text and picture panels: the effect
 * list, running-border switch, speed list and stay field. The constructor fills the speed list and
 * connects only user-driven signals, so Show can load an item into the controls without the panel
 * seeing them as edits.
 */
#include "effectbox.h"

#include "panelkit.h"

#include "render/itemstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace quorlin {
namespace {

// The effect lists offer entries 0..21; entry 22 is never offered.
constexpr int kLastOfferedEffect = 21;

} // namespace

EffectBox::EffectBox(const Controls& controls, QObject* parent) : QObject(parent), c_(controls) {
    c_.speed->addItems(NumberEntries(1, 16));
    // Index 5 of the entries 1..16 selects speed 6 by default.
    c_.speed->setCurrentIndex(5);
    // Lists report the operator's choices only (activated), never the
    // selections that showing an item makes.
    connect(c_.effect, &QComboBox::activated, this, &EffectBox::effectChosen);
    connect(c_.runningBorder, &QCheckBox::clicked, this, &EffectBox::runningBorderClicked);
    connect(c_.speed, &QComboBox::activated, this, &EffectBox::speedChanged);
    // The speed list is editable; typing a value reports a change just as picking one does.
    connect(c_.speed->lineEdit(), &QLineEdit::textEdited, this, &EffectBox::speedChanged);
    connect(c_.stay, &QLineEdit::textEdited, this, &EffectBox::stayEdited);
}

void EffectBox::retranslate(const LabelTables& labels) {
    RefillCombo(c_.effect, TableEntries(labels, Lan::LanShowModeStr, 0, kLastOfferedEffect),
                std::max(0, c_.effect->currentIndex()));
}

void EffectBox::Show(const LabelTables& labels, int showMode, int speed, int stayTime) {
    const QString effectText = labels.Text(Lan::LanShowModeStr, EffectOf(showMode));
    // An effect whose caption is not in the list leaves findText at -1, which selects the first
    // effect instead.
    SelectQuietly(c_.effect, std::max(0, c_.effect->findText(effectText)));
    c_.runningBorder->setChecked(RunningBorderOf(showMode));
    {
        // setEditText emits the list's text-change signals, so they are blocked; setText on the
        // stay field needs no blocker because textEdited fires only on typing.
        const QSignalBlocker block(c_.speed);
        c_.speed->setEditText(QString::number(speed));
    }
    c_.stay->setText(QString::number(stayTime));
}

} // namespace quorlin
