#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;

namespace quorlin {

class LabelTables;

// The list of send results, shown by a click on the status bar.
class ScrSendStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScrSendStatusPanel(QWidget* parent = nullptr);

    void AddStatus(const QString& line);
    // Emptied when a send starts.
    void Clear();
    QStringList lines() const;
    int statusCount() const;
    // Its two buttons come from the own-additions table of `language`.
    void retranslate(const LabelTables& labels, int language);

signals:
    void closeRequested();

private:
    QListWidget* listscrsendstatus_;
};

} // namespace quorlin
