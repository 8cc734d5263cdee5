#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;

namespace quorlin {

class LabelTables;
struct Session;

// The editor panel of a page (its show time) or an area (its rectangle and
// the split line being dragged).
class PageAreaPanel : public QWidget {
    Q_OBJECT
public:
    explicit PageAreaPanel(Session& session, QWidget* parent = nullptr);

    void Fill();
    void retranslate(const LabelTables& labels);
    // The split box while line k is dragged.
    void ShowSplit(int k, int x, int y);
    void txtpageshowtimeKeyUp();

signals:
    // Around every write into the model: undo checkpoint before, refresh after.
    void aboutToChange(const QString& label);
    void changed();

private:
    Session& s_;
    QGroupBox* pageShowTimeGroupbox_;
    QGroupBox* pageAreaGroupBox_;
    QGroupBox* SplGroupBox_;
    QLineEdit* txtpageshowtime_;
    QLineEdit* AreaLeft_;
    QLineEdit* AreaTop_;
    QLineEdit* AreaWidth_;
    QLineEdit* AreaHeight_;
    QLineEdit* SplX_;
    QLineEdit* SplY_;
};

} // namespace quorlin
