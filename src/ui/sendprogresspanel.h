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
// with "picture n of T", its state and a Cancel of its own; Cancel all below.
// A tool window beside the main window, so that editing goes on meanwhile.
class SendProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit SendProgressPanel(QWidget* parent = nullptr);

    // One row per name, all waiting; `cancelScreen` gets the row of a Cancel
    // button, `cancelAll` the Cancel all.
    void Start(const QStringList& names, std::function<void(int row)> cancelScreen,
               std::function<void()> cancelAll);
    void Show(const ScreenSendProgress& p);
    // The send ended: the rows stay as they ended, the buttons go.
    void Finish();
    void retranslate(int language);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // For tests and the window: the row's state text and bar text.
    QString stateText(int row) const;
    QString pictureText(int row) const;

private:
    struct Row {
        QLabel* name = nullptr;
        QProgressBar* bar = nullptr;
        QLabel* state = nullptr;
        QToolButton* cancel = nullptr;
        ScreenSendProgress last;
    };
    void ShowRow(Row& row);
    QString StateWord(ScreenSendState state) const;

    int language_ = 1;
    QGridLayout* grid_ = nullptr;
    QToolButton* cancelAll_ = nullptr;
    QList<Row> rows_;
    std::function<void(int)> cancelScreen_;
    std::function<void()> cancelAllFn_;
};

} // namespace quorlin
