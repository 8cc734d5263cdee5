#pragma once

#include "comm/parallelsend.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QToolButton;

namespace quorlin {

// A send to several screens at once, one row per screen: its name, a bar
// with "picture n of T", its state, its time left and a Cancel of its own;
// a failed screen's whole reason on a line of its own below its row. Cancel
// all and Close below. A tool window beside the main window, so that editing
// goes on meanwhile; closing it leaves the send running.
class SendProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit SendProgressPanel(QWidget* parent = nullptr);

    // One row per name, all waiting; `cancelScreen` gets the row of a Cancel
    // button, `cancelAll` the Cancel all. The rows of an earlier send go.
    void Start(const QStringList& names, std::function<void(int row)> cancelScreen,
               std::function<void()> cancelAll);
    void Show(const ScreenSendProgress& p);
    // The send ended: the rows stay as they ended, the Cancel buttons go.
    void Finish();
    // Another send starts: no row of the last one stays, and the panel closes
    // until a send to several screens opens it again.
    void Reset();
    void retranslate(int language);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // For tests and the window: the row's state word, bar text, time left
    // and failure reason.
    QString stateText(int row) const;
    QString pictureText(int row) const;
    QString leftText(int row) const;
    QString reasonText(int row) const;

private:
    struct Row {
        QLabel* name = nullptr;
        QProgressBar* bar = nullptr;
        QLabel* state = nullptr;
        QLabel* left = nullptr;
        QToolButton* cancel = nullptr;
        QLabel* reason = nullptr;
        ScreenSendProgress last;
    };
    void ShowRow(Row& row);
    void RemoveRows();
    QString StateWord(ScreenSendState state) const;

    int language_ = 1;
    QGridLayout* grid_ = nullptr;
    QToolButton* cancelAll_ = nullptr;
    QToolButton* close_ = nullptr;
    QList<Row> rows_;
    std::function<void(int)> cancelScreen_;
    std::function<void()> cancelAllFn_;
};

} // namespace quorlin
