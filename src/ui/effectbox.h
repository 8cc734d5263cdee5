#pragma once

#include "lang/labeltables.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class EffectBox;
}

namespace quorlin {

// The names the controls of an effect box carry in the panel that holds it:
// captions, tests and undo labels find them by these.
struct EffectBoxNames {
    const char* effectLabel;
    const char* effect;
    const char* runningBorder;
    const char* speedLabel;
    const char* speed;
    const char* stayLabel;
    const char* stay;
    const char* unit; // nullptr: the box shows no unit
};

// How an item enters and how long it stays: the effect list with its
// running-border switch, the speed and the stay time. The text and the
// picture panels share it; each reports the operator's changes as its own.
class EffectBox : public QWidget {
    Q_OBJECT
public:
    explicit EffectBox(QWidget* parent = nullptr);
    ~EffectBox() override;

    // Called once, right after construction.
    void SetNames(const EffectBoxNames& names);

    QComboBox* effect() const;
    QCheckBox* runningBorder() const;
    QComboBox* speed() const;
    QLineEdit* stay() const;
    // Null when the names gave it none.
    QLabel* unit() const;
    QLabel* effectLabel() const;
    QLabel* speedLabel() const;
    QLabel* stayLabel() const;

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
    std::unique_ptr<Ui::EffectBox> ui_;
};

} // namespace quorlin
