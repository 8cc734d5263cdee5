#pragma once

#include "lang/labeltables.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

namespace quorlin {

struct Session;
struct DigitalClockPanel;
struct AnalogueClockPanel;

// The editor panel of a clock field: the digital settings (kind, format,
// size, colours, position, start or end time) and the analogue ones (dial
// style, position and size, hands, colours, line width), one group box in
// front by the field's class. Every change is saved into the field at once
// through the clock save operations, between aboutToChange() and changed().
class ClockFieldPanel : public QWidget {
    Q_OBJECT
public:
    explicit ClockFieldPanel(Session& session, QWidget* parent = nullptr);

    void Fill();
    void retranslate(const LabelTables& labels);

    // Handlers, named after their controls.
    void ComClockfieldClassChange();
    void ComClockFieldTypeChange();
    void ComClockFieldStyleChange();
    void cmdSaveClockFieldClick();
    void Button10Click();
    void txtClockW1Change();

signals:
    void aboutToChange(const QString& step);
    void changed();

private:
    void FillStyles(int kind, int selected);
    void ShowTimerCaption(int kind);
    void SaveDigital(const QString& step);
    void SaveAnalogue(const QString& step);
    DigitalClockPanel ReadDigital() const;
    AnalogueClockPanel ReadAnalogue() const;
    bool Quiet() const;
    QString Step(const QLabel* label) const;

    Session& s_;
    bool filling_ = false;

    QComboBox* ComClockfieldClass_;
    QLabel* Label46_;
    QStackedWidget* ClockStack_;

    QGroupBox* clockfieldGroupbox_;
    QComboBox* ComClockFieldType_;
    QComboBox* ComClockFieldStyle_;
    QComboBox* ComClockFieldSize_;
    QComboBox* ComClockFieldBackColor_;
    QComboBox* ComClockFieldColor_;
    QDateEdit* PointDate_;
    QTimeEdit* PointTime_;
    QLineEdit* txtClockValue_;
    QComboBox* ComClockFieldX_;
    QComboBox* comClockFieldY_;
    QComboBox* ComClockFieldW_;
    QComboBox* ComClockFieldH_;
    QPushButton* cmdSaveClockField_;
    QLabel* Label51_;
    QLabel* Label52_;
    QLabel* Label53_;
    QLabel* Label54_;
    QLabel* Label50_;
    QLabel* Label69_;
    QLabel* Label70_;
    QLabel* Label45_;
    QLabel* Label43_;
    QLabel* Label49_;
    QLabel* Label85_;

    QGroupBox* ClockGroupbox_;
    QComboBox* ComClockType_;
    QComboBox* txtClockX_;
    QComboBox* txtClockY_;
    QComboBox* txtClockW_;
    QComboBox* txtClockH_;
    QComboBox* ComClockPenWidth_;
    QLineEdit* txtHourL_;
    QLineEdit* txtminuteL_;
    QLineEdit* txtSecondL_;
    QComboBox* comHourW_;
    QComboBox* ComMinuteW_;
    QComboBox* comSecondW_;
    QComboBox* comHourColor_;
    QComboBox* ComMinuteColor_;
    QComboBox* comSecondColor_;
    QComboBox* ComClockColor_;
    QComboBox* ComClockColor2_;
    QPushButton* Button10_;
    QLabel* Label125_;
    QLabel* Label90_;
    QLabel* Label91_;
    QLabel* Label92_;
    QLabel* Label93_;
    QLabel* Label94_;
    QLabel* Label95_;
    QLabel* Label96_;
    QLabel* Label97_;
    QLabel* Label98_;
    QLabel* Label99_;
    QLabel* Label100_;
    QLabel* Label101_;
    QLabel* Label102_;
    QLabel* Label103_;
    QLabel* Label104_;
    QLabel* Label105_;
    QLabel* Label127_;
};

} // namespace quorlin
