#include "sendprogresspanel.h"

#include "lang/ownlabels.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorlin {

SendProgressPanel::SendProgressPanel(QWidget* parent) : QFrame(parent, Qt::Tool) {
    setObjectName(QStringLiteral("SendProgressPanel"));
    auto* box = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    box->addLayout(grid_);
    cancelAll_ = new QToolButton(this);
    cancelAll_->setObjectName(QStringLiteral("SendProgressCancelAll"));
    connect(cancelAll_, &QToolButton::clicked, this, [this] {
        cancelAll_->setEnabled(false);
        for (Row& r : rows_)
            r.cancel->setEnabled(false);
        if (cancelAllFn_)
            cancelAllFn_();
    });
    box->addWidget(cancelAll_, 0, Qt::AlignRight);
    retranslate(language_);
}

void SendProgressPanel::Start(const QStringList& names, std::function<void(int)> cancelScreen,
                              std::function<void()> cancelAll) {
    for (Row& r : rows_) {
        delete r.name;
        delete r.bar;
        delete r.state;
        delete r.cancel;
    }
    rows_.clear();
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
        r.cancel = new QToolButton(this);
        r.cancel->setObjectName(QStringLiteral("SendProgressCancel%1").arg(i));
        r.cancel->setText(OwnLabel(language_, "job.cancel"));
        connect(r.cancel, &QToolButton::clicked, this, [this, i] {
            rows_[i].cancel->setEnabled(false);
            if (cancelScreen_)
                cancelScreen_(i);
        });
        grid_->addWidget(r.name, i, 0);
        grid_->addWidget(r.bar, i, 1);
        grid_->addWidget(r.state, i, 2);
        grid_->addWidget(r.cancel, i, 3);
        r.last.row = i;
        r.last.screenName = names[i];
        rows_.append(r);
        ShowRow(rows_.back());
    }
    cancelAll_->setEnabled(true);
    cancelAll_->show();
    adjustSize();
}

void SendProgressPanel::Show(const ScreenSendProgress& p) {
    if (p.row < 0 || p.row >= rows_.size())
        return;
    Row& r = rows_[p.row];
    // A bare state change keeps the picture count already shown.
    ScreenSendProgress next = p;
    if (next.total <= 0) {
        next.picture = r.last.picture;
        next.total = r.last.total;
        next.bytes = r.last.bytes;
    }
    r.last = next;
    ShowRow(r);
}

void SendProgressPanel::Finish() {
    cancelScreen_ = {};
    cancelAllFn_ = {};
    for (Row& r : rows_)
        r.cancel->hide();
    cancelAll_->hide();
}

void SendProgressPanel::retranslate(int language) {
    language_ = language;
    setWindowTitle(OwnLabel(language, "send.progressTitle"));
    cancelAll_->setText(OwnLabel(language, "send.cancelAll"));
    for (Row& r : rows_) {
        r.cancel->setText(OwnLabel(language, "job.cancel"));
        ShowRow(r);
    }
}

QString SendProgressPanel::stateText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].state->text() : QString();
}

QString SendProgressPanel::pictureText(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].bar->format() : QString();
}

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
    return {};
}

void SendProgressPanel::ShowRow(Row& r) {
    const ScreenSendProgress& p = r.last;
    r.bar->setRange(0, std::max(p.total, 1));
    r.bar->setValue(p.state == ScreenSendState::Done ? std::max(p.total, 1)
                                                     : std::min(p.picture, std::max(p.total, 1)));
    r.bar->setFormat(p.total > 0
                         ? OwnLabel(language_, "send.rowPicture").arg(p.picture).arg(p.total)
                         : QString());
    r.state->setText(StateWord(p.state));
    const bool over = p.state == ScreenSendState::Done || p.state == ScreenSendState::Failed ||
                      p.state == ScreenSendState::Cancelled;
    if (over)
        r.cancel->setEnabled(false);
}

} // namespace quorlin
