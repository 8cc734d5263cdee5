/*
 * Shows a send to several screens as a grid with two grid lines per screen. The first line holds
 * the name, a progress bar, the state word, the seconds left and the row's own Cancel; the second
 * holds a wrapping reason label that spans all five columns. Start builds the rows from the screen
 * names and keeps the two cancel callbacks. Show stores one ScreenSendProgress in its row's
 * `last`, and ShowRow redraws every widget of the row from `last` alone, which is what lets
 * retranslate redraw the rows in a new language. Finish and Reset empty the callbacks, so a late
 * click reaches no caller.
 */
#include "sendprogresspanel.h"

#include "comm/failuretext.h"
#include "comm/sendjournal.h"
#include "lang/ownlabels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorlin {

namespace {

// The state, time left and Cancel columns follow the name and the bar.
constexpr int kColumns = 5;

} // namespace

// Qt::Tool makes the frame a tool window of its own beside the parent, not a child widget drawn
// inside it.
SendProgressPanel::SendProgressPanel(QWidget* parent) : QFrame(parent, Qt::Tool) {
    setObjectName(QStringLiteral("SendProgressPanel"));
    // A reason of several lines fits beside nothing narrower than this.
    setMinimumWidth(520);
    auto* box = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    // Column 2, the state word, takes the spare width, so name, bar, time and Cancel keep their
    // natural sizes.
    grid_->setColumnStretch(2, 1);
    box->addLayout(grid_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelAll_ = new QToolButton(this);
    cancelAll_->setObjectName(QStringLiteral("SendProgressCancelAll"));
    // Cancel all disables itself and every row's Cancel before calling back; disabled buttons emit
    // no clicked, so one send is cancelled at most once from here.
    connect(cancelAll_, &QToolButton::clicked, this, [this] {
        cancelAll_->setEnabled(false);
        for (Row& r : rows_)
            r.cancel->setEnabled(false);
        // The callback is empty after Finish or Reset, so a click then does nothing beyond
        // disabling the buttons.
        if (cancelAllFn_)
            cancelAllFn_();
    });
    buttons->addWidget(cancelAll_);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("SendProgressClose"));
    // Close only calls QWidget::close and leaves the callbacks and rows alone, so the send goes on
    // without the panel.
    connect(close_, &QToolButton::clicked, this, &QWidget::close);
    buttons->addWidget(close_);
    box->addLayout(buttons);
    // At construction rows_ is empty, so this only sets the title and the two button captions in
    // the default language_.
    retranslate(language_);
}

// Each Row holds raw widget pointers, so the widgets are deleted one by one; a deleted widget
// leaves the grid layout, and the grid's empty lines take no room.
void SendProgressPanel::RemoveRows() {
    for (Row& r : rows_) {
        delete r.name;
        delete r.bar;
        delete r.state;
        delete r.left;
        delete r.cancel;
        delete r.reason;
    }
    // The list is cleared only after the deletes, since its entries are the sole record of those
    // widgets.
    rows_.clear();
}

// Unlike Finish, the rows go too and the panel hides; the emptied callbacks keep a stale click
// from reaching the last send.
void SendProgressPanel::Reset() {
    RemoveRows();
    cancelScreen_ = {};
    cancelAllFn_ = {};
    cancelAll_->hide();
    hide();
}

void SendProgressPanel::Start(const QStringList& names, std::function<void(int)> cancelScreen,
                              std::function<void()> cancelAll) {
    RemoveRows();
    cancelScreen_ = std::move(cancelScreen);
    cancelAllFn_ = std::move(cancelAll);
    for (int i = 0; i < names.size(); ++i) {
        Row r;
        r.name = new QLabel(names[i], this);
        r.bar = new QProgressBar(this);
        r.bar->setObjectName(QStringLiteral("SendProgressBar%1").arg(i));
        r.bar->setMinimumWidth(220);
        r.bar->setTextVisible(true);
        r.state = new QLabel(this);
        r.state->setObjectName(QStringLiteral("SendProgressState%1").arg(i));
        r.left = new QLabel(this);
        r.left->setObjectName(QStringLiteral("SendProgressLeft%1").arg(i));
        r.cancel = new QToolButton(this);
        r.cancel->setObjectName(QStringLiteral("SendProgressCancel%1").arg(i));
        r.cancel->setText(OwnLabel(language_, "job.cancel"));
        // The lambda keeps only the index and looks the row up at click time; the next Start
        // deletes the button, and the connection with it.
        connect(r.cancel, &QToolButton::clicked, this, [this, i] {
            rows_[i].cancel->setEnabled(false);
            if (cancelScreen_)
                cancelScreen_(i);
        });
        // The whole reason, wrapped over as many lines as it takes.
        r.reason = new QLabel(this);
        r.reason->setObjectName(QStringLiteral("SendProgressReason%1").arg(i));
        r.reason->setWordWrap(true);
        r.reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r.reason->hide();
        grid_->addWidget(r.name, 2 * i, 0);
        grid_->addWidget(r.bar, 2 * i, 1);
        grid_->addWidget(r.state, 2 * i, 2);
        grid_->addWidget(r.left, 2 * i, 3);
        grid_->addWidget(r.cancel, 2 * i, 4);
        grid_->addWidget(r.reason, 2 * i + 1, 0, 1, kColumns);
        // Only the row and the screen name are filled in; the other progress fields keep their
        // defaults until the first Show.
        r.last.row = i;
        r.last.screenName = names[i];
        rows_.append(r);
        // rows_.back() is the stored copy, so ShowRow draws the Row that later Show calls update.
        ShowRow(rows_.back());
    }
    // An earlier Cancel all disabled this button; a new send enables it again.
    cancelAll_->setEnabled(true);
    cancelAll_->show();
    // The panel resizes to fit the new number of rows.
    adjustSize();
}

// A progress for a row outside 0..rowCount()-1 is dropped without a trace.
void SendProgressPanel::Show(const ScreenSendProgress& p) {
    if (p.row < 0 || p.row >= rows_.size())
        return;
    Row& r = rows_[p.row];
    // A bare state change keeps the picture count already shown.
    ScreenSendProgress next = p;
    // Example: a row showing picture 3 of 8 gets a Failed state with total 0; next keeps picture
    // 3, total 8 and the bytes, so the bar still reads 3 of 8.
    if (next.total <= 0) {
        next.picture = r.last.picture;
        next.total = r.last.total;
        next.bytes = r.last.bytes;
    }
    // The reason's visibility before the redraw, compared afterwards to see whether the panel
    // needs a new size.
    const bool hadReason = !r.reason->isHidden();
    r.last = next;
    ShowRow(r);
    // A reason takes room the panel did not have.
    if (hadReason != !r.reason->isHidden())
        adjustSize();
}

// The rows keep their last drawing; only the Cancel buttons go and the callbacks are dropped.
void SendProgressPanel::Finish() {
    cancelScreen_ = {};
    cancelAllFn_ = {};
    for (Row& r : rows_)
        r.cancel->hide();
    cancelAll_->hide();
}

// language_ is set first because StateWord and ShowRow read it while redrawing each row.
void SendProgressPanel::retranslate(int language) {
    language_ = language;
    setWindowTitle(OwnLabel(language, "send.progressTitle"));
    cancelAll_->setText(OwnLabel(language, "send.cancelAll"));
    close_->setText(OwnLabel(language, "send.progressClose"));
    for (Row& r : rows_) {
        r.cancel->setText(OwnLabel(language, "job.cancel"));
        ShowRow(r);
    }
}

// Each of these accessors returns an empty string for a row outside the list.
QString SendProgressPanel::stateText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].state->text() : QString();
}

// This is the bar's format text ("picture n of T" or empty), not its numeric value.
QString SendProgressPanel::pictureText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].bar->format() : QString();
}

QString SendProgressPanel::leftText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].left->text() : QString();
}

QString SendProgressPanel::reasonText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].reason->text() : QString();
}

// Maps each send state to its label in the current language.
QString SendProgressPanel::StateWord(ScreenSendState state) const {
    switch (state) {
    case ScreenSendState::Waiting:
        return OwnLabel(language_, "send.stateWaiting");
    case ScreenSendState::Sending:
        return OwnLabel(language_, "send.stateSending");
    case ScreenSendState::Done:
        return OwnLabel(language_, "send.stateDone");
    case ScreenSendState::Failed:
        return OwnLabel(language_, "send.stateFailed");
    case ScreenSendState::Cancelled:
        return OwnLabel(language_, "send.stateCancelled");
    }
    // Reached only for a value outside the listed states, which gets an empty word.
    return {};
}

// Redraws the whole row from r.last; it keeps nothing of its own, so calling it twice gives the
// same picture.
void SendProgressPanel::ShowRow(Row& r) {
    const ScreenSendProgress& p = r.last;
    // With total 0 the range is 0..1, not 0..0, so a Done row can still show a full bar.
    r.bar->setRange(0, std::max(p.total, 1));
    // Done fills the bar whatever the counts say; otherwise the picture is clamped to the range,
    // e.g. picture 10 of total 8 shows 8.
    r.bar->setValue(p.state == ScreenSendState::Done ? std::max(p.total, 1)
                                                     : std::min(p.picture, std::max(p.total, 1)));
    // With no total the bar shows no text rather than "picture n of 0".
    r.bar->setFormat(p.total > 0
                         ? OwnLabel(language_, "send.rowPicture").arg(p.picture).arg(p.total)
                         : QString());
    r.state->setText(StateWord(p.state));
    // Milliseconds round up to whole seconds: 1 ms gives 1, 1000 gives 1, 1001 gives 2. Other
    // states, or a negative msLeft, show nothing.
    r.left->setText(p.state == ScreenSendState::Sending && p.msLeft >= 0
                        ? OwnLabel(language_, "send.rowLeft").arg((p.msLeft + 999) / 1000)
                        : QString());
    // A failure's whole reason; for a changed-only send that left pictures
    // out, what it sent, what it left out and what that relies on.
    const QString reason =
        p.state == ScreenSendState::Failed ? DescribeFailure(p.failure, language_)
        : p.state == ScreenSendState::Done ? DescribeLeftOut(p.journal, language_)
                                           : QString();
    // The same text goes in the wrapped label and in the state word's tool tip, and the label
    // shows only when there is a text.
    r.reason->setText(reason);
    r.reason->setVisible(!reason.isEmpty());
    r.state->setToolTip(reason);
    // A row in a final state cannot be cancelled; nothing here enables the button again.
    const bool over = p.state == ScreenSendState::Done || p.state == ScreenSendState::Failed ||
                      p.state == ScreenSendState::Cancelled;
    if (over)
        r.cancel->setEnabled(false);
}

} // namespace quorlin
