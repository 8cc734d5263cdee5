#pragma once

#include "lang/labeltables.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quorlin {

// How an item enters and how long it stays: the effect list with its
// running-border switch, the speed and the stay time. The text and the
// picture panels each hold these controls under their own names; the box
// fills them, shows an item in them and reports the operator's changes.
class EffectBox : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QComboBox* effect;
        QCheckBox* runningBorder;
        QComboBox* speed;
        QLineEdit* stay;
    };

    EffectBox(const Controls& controls, QObject* parent);

    QComboBox* effect() const { return c_.effect; }
    QCheckBox* runningBorder() const { return c_.runningBorder; }
    QComboBox* speed() const { return c_.speed; }
    QLineEdit* stay() const { return c_.stay; }

    // The effect list in the current language, keeping its choice.
    void retranslate(const LabelTables& labels);
    // Shows an item's effect (ShowMode), speed and stay time without
    // reporting them as changes.
    void Show(const LabelTables& labels, int showMode, int speed, int stayTime);

signals:
    void effectChosen();
    void runningBorderClicked();
    void speedChanged();
    void stayEdited();

private:
    Controls c_;
};

} // namespace quorlin
