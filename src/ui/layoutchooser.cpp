/*
 * Draws the sixteen page-template thumbnails, builds the hidden chooser widget that offers them as
 * buttons, and adds a page from a chosen template. The constructor lays the buttons on a fixed
 * grid inside a group box in a scroll area and records the full size in full_. FitInto then
 * shrinks the widget to the room it is given and turns on the scroll bar of each side that no
 * longer fits. The constructor gives the buttons no icons, so ShowLayoutChooser must run before
 * they show pictures. A click emits templateChosen with the button's index, the same number
 * DrawLayoutThumb drew it from.
 */
#include "layoutchooser.h"

#include "captions.h"

#include "edit/templatepage.h"
#include "edit/treeedit.h"
#include "lang/ownlabels.h"
#include "model/pagelayout.h"
#include "model/session.h"
#include "render/rtfwriter.h"

#include "lang/genformfun.h"

#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace quorlin {
namespace {

constexpr int kThumbW = 100;
constexpr int kThumbH = 75;
// The strip under the thumbnails that holds Cancel.
constexpr int kCancelRow = 44;

// A row of asterisks as the text panel would store it: default face and
// size, the default font colour.
QString AsteriskRtf(const Session& s, int count) {
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({s.labels.Text(Lan::LanShowMessageStr0, 14)});
    f.setFontPointSize(DigitsToInt(s.labels.Text(Lan::LanShowMessageStr0, 15)));
    // The stored colour is read as BGR: the low byte becomes red, the next green, the third blue,
    // and the given value is used when the table has no fourth entry.
    const std::uint32_t bgr = s.labels.TextColorValues.value(3, 0x00FFFF);
    f.setForeground(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    QTextCursor cursor(&doc);
    cursor.insertText(QString(count, QLatin1Char('*')), f);
    return WriteRtf(doc);
}

} // namespace

// Any n outside 1..15, including 0, falls to the default and keeps only the frame.
QImage DrawLayoutThumb(int n, const QString& face) {
    const int w = kThumbW, h = kThumbH;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(1, 1, w - 2, h - 2);
    auto hline = [&p](int y, int x0, int x1) { p.drawLine(x0, y, x1, y); };
    auto vline = [&p](int x, int y0, int y1) { p.drawLine(x, y0, x, y1); };
    switch (n) {
    case 1:
    case 2:
        // The lines split the height evenly: with h = 75, template 1 gets one line at y = 37 and
        // template 2 gets two, at y = 25 and 50.
        for (int k = 1; k <= n; ++k)
            hline(k * (h / (n + 1)), 0, w);
        break;
    case 3:
        hline(h / 2, 0, w);
        vline(w / 3, 0, h / 2);
        vline(w / 3 * 2, h / 2, h);
        break;
    case 4:
    case 5:
        // Template 4 gets one vertical line at x = 50 and template 5 gets two, at x = 33 and 66,
        // from w / (n - 2) with w = 100.
        for (int k = 1; k <= n - 3; ++k)
            vline(k * (w / (n - 2)), 0, h);
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        hline(h / 2, 0, w);
        // Templates 6 and 7 divide the top half and 8 and 9 the bottom half; the even ones into
        // two columns, the odd ones into three.
        const int y0 = n <= 7 ? 0 : h / 2;
        const int y1 = n <= 7 ? h / 2 : h;
        if (n == 6 || n == 8) {
            vline(w / 2, y0, y1);
        } else {
            vline(w / 3, y0, y1);
            vline(2 * (w / 3), y0, y1);
        }
        break;
    }
    case 10:
    case 11:
    case 12:
    case 13: {
        vline(w / 2, 0, h);
        // Mirrors the case above: 10 and 11 divide the left half and 12 and 13 the right half,
        // into two rows or three.
        const int x0 = n <= 11 ? 0 : w / 2;
        const int x1 = n <= 11 ? w / 2 : w;
        if (n == 10 || n == 12) {
            hline(h / 2, x0, x1);
        } else {
            hline(h / 3, x0, x1);
            hline(2 * (h / 3), x0, x1);
        }
        break;
    }
    case 14:
        hline(h / 2, 0, w);
        vline(w / 2, 0, h / 2);
        vline(w / 3, h / 2, h);
        vline(2 * (w / 3), h / 2, h);
        break;
    case 15: {
        // An inner frame is inset 8 by 9 pixels, with red asterisks stepped 16 pixels down both
        // sides and 8 pixels across the top and bottom edges.
        p.drawRect(8, 9, w - 16, h - 18);
        p.setPen(Qt::red);
        p.setFont(QFont(face, 12));
        auto mark = [&p](int x, int y) {
            p.drawText(QRect(x, y, 20, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("*"));
        };
        for (int k = 0; k <= 9; ++k) {
            mark(1, 16 * k);
            mark(w - 8, 16 * k);
            mark(8 * k + 8, -2);
            mark(8 * k + 8, h - 11);
        }
        break;
    }
    default:
        break;
    }
    return img;
}

bool AddPageFromTemplate(Session& s, int t, QString* refusal) {
    // The window writes its border texts as its text editor would.
    return AddTemplatePage(s, t, refusal, AsteriskRtf);
}

LayoutChooser::LayoutChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setAttribute(Qt::WA_StyledBackground);
    // The thumbnails sit in a grid of 120 x 95 cells starting at (20, 20),
    // inside a scroll area so that a small editor area still reaches them all.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("LayoutScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("LayoutContent"));
    auto* box = new QGroupBox(content);
    box->setObjectName(QStringLiteral("LayoutGroupBox"));
    // The box reaches the last cell plus a 20-pixel margin: 20 + 360 + 100 + 20 = 500 wide and 20
    // + 285 + 75 + 20 = 400 high.
    box->setGeometry(8, 8, 20 + 3 * 120 + kThumbW + 20, 20 + 3 * 95 + kThumbH + 20);
    for (int n = 0; n < 16; ++n) {
        auto* b = new QToolButton(box);
        b->setObjectName(QStringLiteral("LayoutThumb%1").arg(n));
        b->setAutoRaise(true);
        b->setIconSize(QSize(kThumbW, kThumbH));
        // Four buttons per row: n % 4 picks the column and n / 4 the row, so button 5 sits at
        // (140, 115).
        b->setGeometry(20 + (n % 4) * 120, 20 + (n / 4) * 95, kThumbW, kThumbH);
        connect(b, &QToolButton::clicked, this, [this, n] { emit templateChosen(n); });
        thumbs_[n] = b;
    }
    // Cancel stays below the scrolled thumbnails, always in view.
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cmdAddPageCancle"));
    cancel->resize(90, 28);
    connect(cancel, &QPushButton::clicked, this, &LayoutChooser::cancelled);
    content->setFixedSize(box->width() + 16, box->height() + 16);
    scroll->setWidget(content);
    // The content adds 8 pixels around the box, and full_ adds the Cancel strip, 516 x 460 in all,
    // the largest size FitInto will take.
    full_ = content->size() + QSize(0, kCancelRow);
    FitInto(full_);
    hide();
}

void LayoutChooser::FitInto(QSize available) {
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("LayoutScroll"));
    // The size is capped at full_ and kept at least one pixel wide and one pixel taller than the
    // Cancel strip, so the scroll area never gets a zero height. Example: 400 x 300 available
    // gives a 400 x 256 scroll area and puts Cancel at (294, 264).
    const QSize size = full_.boundedTo(available).expandedTo(QSize(1, kCancelRow + 1));
    setFixedSize(size);
    scroll->setGeometry(0, 0, size.width(), std::max(1, size.height() - kCancelRow));
    auto* cancel = findChild<QPushButton*>(QStringLiteral("cmdAddPageCancle"));
    cancel->move(std::max(0, size.width() - cancel->width() - 16),
                 std::max(0, size.height() - kCancelRow + 8));
    // A scroll bar that takes room needs a little more of the other side.
    scroll->setHorizontalScrollBarPolicy(size.width() < full_.width() ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(size.height() < full_.height() ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
}

void LayoutChooser::retranslate(const LabelTables& labels, int language) {
    static constexpr CaptionRow kChooserCaptions[] = {
        {"cmdAddPageCancle", "window.layoutCancel"},
    };
    ApplyCaptionRows(this, labels, language, kChooserCaptions);
}

void LayoutChooser::ShowLayoutChooser(const QString& face) {
    // Each icon is a fresh picture from DrawLayoutThumb, so the face passed in only shows on
    // template 15.
    for (int n = 0; n < 16; ++n)
        thumbs_[n]->setIcon(QIcon(QPixmap::fromImage(DrawLayoutThumb(n, face))));
}

} // namespace quorlin
