/*
 * Plays the current screen's programme, or only the current page, over the black preview. A click
 * on play renders the pictures on a job thread through JobService. The result is keyed by group,
 * screen and a compact JSON copy of the project, and Built keeps it as the cache that StartPlaying
 * hands to a new Player. A QTimer then asks the Player for the frame at position(), and
 * PlaybackView draws it at the canvas's zoom. ProjectChanged raises a generation counter, so a
 * build that ends after an edit is dropped instead of shown.
 */
#include "playbackband.h"

#include "captions.h"

#include "jobs/jobservice.h"

#include "pagecanvas.h"

#include "comm/commcontext.h"
#include "comm/transmission.h"
#include "lang/ownlabels.h"
#include "model/projectjson.h"
#include "model/session.h"
#include "play/gifwriter.h"
#include "play/playbuild.h"
#include "play/player.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace quorlin {

PlaybackView::PlaybackView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlaybackView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PlaybackView::setFrame(const QImage& frame, int zoom) {
    frame_ = frame;
    // A zoom of 0 or less is taken as 1, so the view never shrinks to nothing.
    zoom_ = std::max(zoom, 1);
    resize(frame_.size() * zoom_);
    update();
}

void PlaybackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // every LED pixel a zoom x zoom square, as the preview draws it
    painter.drawImage(QRect(QPoint(0, 0), frame_.size() * zoom_), frame_);
}

namespace {

// The band's captions. The play and pause buttons name what their next click
// does: a caption row each for either state.
constexpr CaptionRow kBandCaptions[] = {
    {"cmdStep", "play.step"},
    {"cmdRestart", "play.restart"},
    {"CheckBoxPlayScreen", "play.wholeScreen"},
};
// ApplyCaptions picks one of each pair by state: cmdPlay by playing(), cmdPause by paused_.
constexpr CaptionRow kStoppedCaptions[] = {{"cmdPlay", "play.play"}};
constexpr CaptionRow kPlayingCaptions[] = {{"cmdPlay", "play.stop"}};
constexpr CaptionRow kRunningCaptions[] = {{"cmdPause", "play.pause"}};
constexpr CaptionRow kPausedCaptions[] = {{"cmdPause", "play.resume"}};

} // namespace

PlaybackBand::PlaybackBand(const Session& session, JobService& jobs, PageCanvas* canvas,
                           QWidget* parent)
    : QWidget(parent), s_(session), jobs_(jobs), canvas_(canvas), view_(new PlaybackView(canvas)) {
    setObjectName(QStringLiteral("PlaybackBand"));
    // The band sits on the black preview: it takes the colour of the panels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PlaybackBand { background-color: rgb(250, 246, 215); }"
                                 "#PlaybackBand QToolButton { font-size: 9pt; padding: 1px 6px; }"
                                 "#PlaybackBand QToolButton:disabled { color: #9a9a9a; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    auto button = [&](const char* name, void (PlaybackBand::*click)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QToolButton::clicked, this, click);
        row->addWidget(b);
        return b;
    };
    cmdPlay_ = button("cmdPlay", &PlaybackBand::cmdPlayClick);
    cmdPause_ = button("cmdPause", &PlaybackBand::cmdPauseClick);
    cmdStep_ = button("cmdStep", &PlaybackBand::cmdStepClick);
    cmdRestart_ = button("cmdRestart", &PlaybackBand::cmdRestartClick);
    CheckBoxPlayScreen_ = new QCheckBox(this);
    CheckBoxPlayScreen_->setObjectName(QStringLiteral("CheckBoxPlayScreen"));
    // The page filter is set only when a Player is made, so toggling the box during playback
    // restarts with a new Player.
    connect(CheckBoxPlayScreen_, &QCheckBox::toggled, this, [this] {
        if (playing())
            StartPlaying();
    });
    row->addWidget(CheckBoxPlayScreen_);
    row->addStretch(1);
    // Each tick only reads the frame at position(), which follows the elapsed clock, so a late
    // tick skips time instead of slowing playback.
    timer_.setInterval(kGifSampleMs);
    connect(&timer_, &QTimer::timeout, this, &PlaybackBand::ShowFrame);
    ApplyCaptions(0);
}

PlaybackBand::~PlaybackBand() = default;

void PlaybackBand::ApplyCaptions(int language) {
    language_ = language;
    ApplyCaptionRows(this, s_.labels, language, kBandCaptions);
    ApplyCaptionRows(this, s_.labels, language, playing() ? kPlayingCaptions : kStoppedCaptions);
    ApplyCaptionRows(this, s_.labels, language, paused_ ? kPausedCaptions : kRunningCaptions);
    // Pause, step and restart need a Player. Play is refused only while a build runs, because
    // clicking it during playback stops it.
    const bool on = playing();
    cmdPause_->setEnabled(on);
    cmdStep_->setEnabled(on);
    cmdRestart_->setEnabled(on);
    cmdPlay_->setEnabled(!building_);
}

qint64 PlaybackBand::position() const {
    // Played time is offsetMs_ plus the running clock, and the clock is ignored while paused. For
    // example, after a pause at 1500 ms and a resume, 200 ms later this gives 1500 + 200 = 1700.
    return offsetMs_ + (clock_.isValid() && !paused_ ? clock_.elapsed() : 0);
}

void PlaybackBand::cmdPlayClick() {
    if (playing()) {
        Stop();
        return;
    }
    const TGroupParam* g = s_.CurrentGroup();
    if (!g || building_)
        return;
    const int group = s_.cursor.CurGroup;
    // A group without screens plays screen -1; otherwise a negative cursor screen is taken as 0.
    const int screen = g->ScrCount() > 0 ? std::max(s_.cursor.CurScreen, 0) : -1;
    QByteArray project = QJsonDocument(ProjectToJson(s_.project)).toJson(QJsonDocument::Compact);
    // The cache is reused only while it is valid and all three keys match; ProjectChanged clears
    // cacheValid_.
    if (cacheValid_ && cacheGroup_ == group && cacheScreen_ == screen && cacheProject_ == project) {
        StartPlaying();
        return;
    }
    // Rendering every picture may take a while: a copy of the session is
    // rendered on a thread of its own and the window stays responsive.
    building_ = true;
    ApplyCaptions(language_);
    emit problems(OwnLabel(language_, "play.building"));
    // The generation is captured now so that Built can tell whether ProjectChanged ran during the
    // build.
    const int generation = generation_;
    jobs_.BuildPlayback(group, screen, this,
                        [this, generation, group, screen, project](PlayData& data) {
                            Built(generation, group, screen, project, std::move(data));
                        });
}

void PlaybackBand::Built(int generation, int group, int screen, const QByteArray& project,
                         PlayData data) {
    building_ = false;
    // A stale build is neither cached nor played; the status text is cleared and play is enabled
    // again.
    if (generation != generation_) {
        // the project changed while it was rendered
        ApplyCaptions(language_);
        emit problems(QString());
        return;
    }
    cache_ = std::move(data);
    cacheValid_ = true;
    cacheGroup_ = group;
    cacheScreen_ = screen;
    cacheProject_ = project;
    StartPlaying();
}

void PlaybackBand::StartPlaying() {
    player_ = std::make_unique<Player>(cache_, QDateTime::currentDateTime());
    if (!CheckBoxPlayScreen_->isChecked())
        player_->SetPageFilter(s_.cursor.CurPage);
    const QStringList problems = player_->Problems();
    emit this->problems(problems.isEmpty()
                            ? QString()
                            : OwnLabel(language_, "play.incomplete").arg(problems.size()));
    // An empty frame size means nothing to play. The Player is dropped, so playing() turns false
    // and the captions return to the stopped state.
    if (player_->Size().isEmpty()) {
        player_.reset();
        emit this->problems(OwnLabel(language_, "play.nothing"));
        ApplyCaptions(language_);
        return;
    }
    offsetMs_ = 0;
    paused_ = false;
    clock_.start();
    timer_.start();
    view_->move(0, 0);
    view_->show();
    view_->raise();
    ShowFrame();
    ApplyCaptions(language_);
}

void PlaybackBand::ShowFrame() {
    if (!player_)
        return;
    view_->setFrame(player_->Frame(position()), canvas_->zoom());
}

void PlaybackBand::cmdPauseClick() {
    if (!playing())
        return;
    if (paused_) {
        paused_ = false;
        clock_.start();
        timer_.start();
    } else {
        // The position is frozen into offsetMs_ before paused_ is set, because position() ignores
        // the clock once paused.
        offsetMs_ = position();
        paused_ = true;
        timer_.stop();
    }
    ApplyCaptions(language_);
}

void PlaybackBand::cmdStepClick() {
    if (!playing())
        return;
    if (!paused_)
        cmdPauseClick();
    // Each step moves one sample further from the paused position.
    offsetMs_ += kGifSampleMs;
    ShowFrame();
}

void PlaybackBand::cmdRestartClick() {
    if (!playing())
        return;
    // Restart keeps the pause state: when paused, it shows the first frame and stays there.
    offsetMs_ = 0;
    clock_.start();
    ShowFrame();
}

void PlaybackBand::ProjectChanged() {
    ++generation_;
    cacheValid_ = false;
    cache_ = {};
    Stop();
}

void PlaybackBand::Stop() {
    timer_.stop();
    const bool was = playing();
    player_.reset();
    paused_ = false;
    view_->hide();
    if (was)
        ApplyCaptions(language_);
}

} // namespace quorlin
