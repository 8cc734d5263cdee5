#pragma once

#include "play/player.h"

#include <QElapsedTimer>
#include <QRasterWindow>

#include <memory>

namespace quorlin {

class VirtualController;

// The sign: plays what the controller holds, every LED pixel a round dot
// with a gap around it, as large as the window allows. A new programme (any
// change to the held data) starts playing from its beginning; a sign of
// another size resizes the window to `scale` pixels per LED.
class SignWindow : public QRasterWindow {
public:
    SignWindow(const VirtualController& controller, int scale);

    // Called from the controller's loop: rebuilds the player after a change
    // and repaints when a frame is due.
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FitTo(QSize sign);

    const VirtualController& controller_;
    int scale_;
    QSize signSize_;
    std::unique_ptr<Player> player_;
    int generation_ = -1;
    QElapsedTimer clock_;
    QImage frame_;
    QStringList problems_;
};

} // namespace quorlin
