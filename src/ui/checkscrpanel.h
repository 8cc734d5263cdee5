#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QListWidgetItem;

namespace Ui {
class CheckScrPanel;
}

namespace quorlin {

class LabelTables;
struct Session;

// What the operator asked to search.
struct DiscoveryRequest {
    bool network = false;
    // Serial: the port numbers to try in order, and the address range.
    QList<int> ports;
    int firstAddress = 1;
    int lastAddress = 10;
    // Network: one address, or the first three parts of a /24 range.
    QString text;
    bool range = false;
};

// The screen discovery panel: serial or network search, the results, and a
// click that takes a result into the current screen. The window runs the
// search off its thread and feeds the results back.
class CheckScrPanel : public QWidget {
    Q_OBJECT
public:
    explicit CheckScrPanel(const Session& session, QWidget* parent = nullptr);
    ~CheckScrPanel() override;

    // Fills the lists: `portNumbers` from the screen panel's port list,
    // `network` the screen panel's link type.
    void Open(const QList<int>& portNumbers, bool network);
    void retranslate(const LabelTables& labels);

    // A search ran or ended: the buttons follow.
    void setSearching(bool searching);
    void addResult(const QString& line);
    // The closing word of a search: found lines, or why there are none.
    void showOutcome(const QString& text);

    void ComCheckScrModeChange();
    void RadioIP1Click();
    void RadioIP2Click();
    void cmdCheckScrClick();
    void cmdCheckCancleClick();
    void listcheckscrClick(QListWidgetItem* item);

    bool networkMode() const;

signals:
    void searchRequested(const DiscoveryRequest& request);
    // A result line was clicked; the window takes it into the screen.
    void resultChosen(const QString& line, bool network);
    void closeRequested();
    void message(const QString& text);

private:
    const Session& s_;
    std::unique_ptr<Ui::CheckScrPanel> ui_;
    QList<int> ports_;
};

} // namespace quorlin
