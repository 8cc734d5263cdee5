#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlin {

class LabelTables;
struct Session;

// The editor panel of a group: its name, its size and whether the size
// follows the first screen.
class GroupSizePanel : public QWidget {
    Q_OBJECT
public:
    explicit GroupSizePanel(Session& session, QWidget* parent = nullptr);

    // Fills the panel from the current group.
    void Fill();
    void retranslate(const LabelTables& labels);

    void checkboxGroupSizeClick();
    void cmdGroupOKClick();
    void cmdgroupcancleClick();

signals:
    void message(const QString& text);
    // Around every write into the model: undo checkpoint before, refresh after.
    void aboutToChange(const QString& label);
    void changed();
    // The group took a new size: trees and panels need a refresh.
    void groupResized();

private:
    Session& s_;
    QGroupBox* gbgroupname_;
    QLineEdit* txtGroupwidth_;
    QLineEdit* txtGroupheight_;
    QCheckBox* checkboxGroupSize_;
    QPushButton* cmdGroupOK_;
    QPushButton* cmdgroupcancle_;
};

} // namespace quorlin
