#pragma once

#include "play/playdata.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QToolButton;

namespace quorlin {

struct Session;
class PageCanvas;
class JobService;
class Player;

// The sign over the preview: what the current screen (or only the current
// page) plays, drawn at the preview's zoom.
class PlaybackView : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackView(QWidget* parent);
    void setFrame(const QImage& frame, int zoom);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage frame_;
    int zoom_ = 1;
};

// The playback buttons of the preview band: play (and stop), pause, step,
// restart, and whether the whole screen's programme or the current page is
// played. The pictures are those a send of the current screen would produce,
// built off the window's thread and kept until the project changes.
class PlaybackBand : public QWidget {
    Q_OBJECT
public:
    PlaybackBand(const Session& session, JobService& jobs, PageCanvas* canvas,
                 QWidget* parent = nullptr);
    ~PlaybackBand() override;

    void ApplyCaptions(int language);
    bool playing() const { return player_ != nullptr; }
    bool paused() const { return paused_; }
    // The position played, in milliseconds from the start.
    qint64 position() const;

    void cmdPlayClick();
    void cmdPauseClick();
    void cmdStepClick();
    void cmdRestartClick();
    // The project changed: stop and forget the cached pictures.
    void ProjectChanged();
    void Stop();

signals:
    // Problems of the built programme, for the status bar.
    void problems(const QString& text);

private:
    void StartPlaying();
    void ShowFrame();
    void Built(int generation, int group, int screen, const QByteArray& project, PlayData data);

    const Session& s_;
    JobService& jobs_;
    PageCanvas* canvas_;
    PlaybackView* view_;
    QToolButton* cmdPlay_;
    QToolButton* cmdPause_;
    QToolButton* cmdStep_;
    QToolButton* cmdRestart_;
    QCheckBox* CheckBoxPlayScreen_;
    int language_ = 0;

    // The cache: what was built for which group and screen at which state.
    int generation_ = 0;
    bool cacheValid_ = false;
    int cacheGroup_ = -1;
    int cacheScreen_ = -1;
    // The project as it was built from: an edit that did not announce itself
    // still makes the pictures be built again.
    QByteArray cacheProject_;
    PlayData cache_;
    bool building_ = false;

    std::unique_ptr<Player> player_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 offsetMs_ = 0; // played before the clock last started
    bool paused_ = false;
};

} // namespace quorlin
