/*
 * Shows the sign in a window, one dot per LED. The main loop calls tick(), which rebuilds the
 * Player whenever the controller's received generation changes, restarts the animation clock,
 * resizes the window to the new sign, prints problems that changed, and asks for a repaint.
 * paintEvent() asks the player for the frame at the clock's elapsed time and draws each pixel
 * scaled and centred in the window.
 */
#include "signwindow.h"

#include "simoutput.h"
#include "virtualcontroller.h"

#include <QPainter>

#include <algorithm>

namespace quorlin {

SignWindow::SignWindow(const VirtualController& controller, int scale)
    : controller_(controller), scale_(std::max(1, scale)) {
    setTitle(QStringLiteral("quorlin-sim"));
    // Until a programme says otherwise, the factory's 64 x 32 sign.
    signSize_ = QSize(64, 32);
    resize(signSize_ * scale_);
    clock_.start();
}

void SignWindow::FitTo(QSize sign) {
    if (sign.isEmpty())
        return;
    // Every LED takes `scale` window pixels each way; the operator may resize
    // the window afterwards, and the next sign of another size fits again.
    if (sign != signSize_) {
        signSize_ = sign;
        resize(sign * scale_);
    }
    SimOutput::printLine(QStringLiteral("show: %1x%2 sign in a %3x%4 window")
                             .arg(sign.width())
                             .arg(sign.height())
                             .arg(sign.width() * scale_)
                             .arg(sign.height() * scale_));
}

void SignWindow::tick() {
    if (controller_.receivedGeneration() != generation_) {
        generation_ = controller_.receivedGeneration();
        // Each new generation starts its animation from time zero, with the current wall time for
        // clocks.
        player_ = std::make_unique<Player>(controller_.received(), QDateTime::currentDateTime());
        clock_.restart();
        FitTo(player_->Size());
        // Problems are printed only when the list differs from the last one, so a repeat of the
        // same programme stays quiet.
        if (player_->Problems() != problems_) {
            problems_ = player_->Problems();
            for (const QString& p : std::as_const(problems_))
                SimOutput::printLine(QStringLiteral("show: ") + p);
        }
    }
    if (isVisible())
        update();
}

void SignWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(16, 16, 16));
    if (!player_ || player_->Size().isEmpty())
        return;
    player_->FrameInto(frame_, clock_.elapsed());
    const int W = frame_.width(), H = frame_.height();
    // The pitch is the smaller of the two fits and at least 1. For example, a 640x320 window and a
    // 64x32 frame give a pitch of 10 and a dot of 8, centred with offsets of 0.
    const double pitch = std::max(1.0, std::min(double(width()) / W, double(height()) / H));
    const double dot = pitch > 2 ? pitch * 0.8 : pitch;
    const double x0 = (width() - pitch * W) / 2, y0 = (height() - pitch * H) / 2;
    // Above a 2-pixel pitch the LEDs are antialiased round dots with gaps; at 2 or less they are
    // touching squares.
    painter.setRenderHint(QPainter::Antialiasing, pitch > 2);
    painter.setPen(Qt::NoPen);
    for (int y = 0; y < H; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(frame_.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            // an unlit LED still shows faintly on a real sign
            const QRgb c = line[x] & 0xFFFFFF ? line[x] : qRgb(40, 40, 40);
            painter.setBrush(QColor::fromRgb(c));
            const QRectF r(x0 + x * pitch + (pitch - dot) / 2, y0 + y * pitch + (pitch - dot) / 2,
                           dot, dot);
            if (pitch > 2)
                painter.drawEllipse(r);
            else
                painter.fillRect(r, QColor::fromRgb(c));
        }
    }
}

} // namespace quorlin
