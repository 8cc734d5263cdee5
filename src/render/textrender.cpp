#include "textrender.h"

#include "fontmap.h"
#include "itemstyle.h"
#include "rtfreader.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorlin {
namespace {

constexpr QChar kCR = QLatin1Char('\r');
constexpr QChar kLF = QLatin1Char('\n');

// Later sub-pages get the offsets' magnitudes as extra room. A project file
// can hold any offset; the room is bounded so that the work surface stays a
// size that can be allocated.
constexpr qint64 kMaxExtraRoom = 8192;

// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;

enum class Align { Left, Centre, Right };

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    int height;
    // Measuring shapes the string each time; a text repeats few characters.
    mutable QHash<QString, int> widths;
};

// One 16-bit character of the plain text with the attributes of its position.
struct Unit {
    QChar c;
    int font;
    QRgb color;
    Align align;
};

// The item's text as the layout walks it: paragraphs joined by CR LF, and for
// every position its font, colour and paragraph alignment.
class TextRun {
public:
    TextRun(const RenderContext& ctx, const QString& rtf) {
        if (ctx.labels) {
            defaultFace_ = ctx.labels->Text(Lan::LanShowMessageStr0, 14);
            defaultPoints_ = ctx.labels->Text(Lan::LanShowMessageStr0, 15).toDouble();
        }
        if (defaultFace_.isEmpty())
            defaultFace_ = QStringLiteral("宋体");
        if (defaultPoints_ <= 0)
            defaultPoints_ = 12;
        defaultFont_ = FontOf(QTextCharFormat());

        QTextDocument doc;
        ReadRtf(rtf, &doc);
        units_.push_back({QChar(), defaultFont_, TextColor(3), Align::Left}); // position 0 unused
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const Align align = AlignOf(b.blockFormat().alignment());
            // The paragraph mark is formatted as the text before it; an empty
            // paragraph keeps the format of its mark as its block format.
            QTextCharFormat mark = b.charFormat();
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                mark = frag.charFormat();
                const int font = FontOf(mark);
                const QRgb color = ColorOf(mark);
                for (QChar c : frag.text()) {
                    // A line break inside a paragraph breaks the line like a paragraph mark.
                    if (c == QChar::LineSeparator)
                        c = kLF;
                    // Drawn as a plain gap: a tab stop has no meaning on a sign.
                    else if (c == QLatin1Char('\t'))
                        c = QLatin1Char(' ');
                    units_.push_back({c, font, color, align});
                }
            }
            if (!b.next().isValid())
                break;
            const int font = FontOf(mark);
            const QRgb color = ColorOf(mark);
            units_.push_back({kCR, font, color, align});
            units_.push_back({kLF, font, color, align});
        }
    }

    int Length() const { return static_cast<int>(units_.size()) - 1; }
    const Unit& At(int i) const { return units_[i]; }
    const FontEntry& Font(int index) const { return fonts_[index]; }
    int DefaultFont() const { return defaultFont_; }

    // The string position i stands for and the position after it: a CR
    // stands for nothing and takes its LF along, a surrogate pair is one character.
    QString StringAt(int i, int* next) const {
        const QChar c = units_[i].c;
        if (c == kCR) {
            *next = i + (i + 1 <= Length() && units_[i + 1].c == kLF ? 2 : 1);
            return {};
        }
        if (c.isHighSurrogate() && i + 1 <= Length() && units_[i + 1].c.isLowSurrogate()) {
            *next = i + 2;
            const QChar pair[2] = {c, units_[i + 1].c};
            return QString(pair, 2);
        }
        *next = i + 1;
        return QString(c);
    }

    int Width(const QString& s, int font) const {
        if (s.isEmpty())
            return 0;
        const FontEntry& f = fonts_[font];
        auto it = f.widths.constFind(s);
        if (it == f.widths.cend())
            it = f.widths.insert(s, f.metrics.horizontalAdvance(s));
        return it.value();
    }
    int Height(const QString& s, int font) const { return s.isEmpty() ? 0 : fonts_[font].height; }

private:
    static Align AlignOf(Qt::Alignment a) {
        if (a & Qt::AlignHCenter)
            return Align::Centre;
        if (a & (Qt::AlignRight | Qt::AlignTrailing))
            return Align::Right;
        return Align::Left;
    }

    static QRgb ColorOf(const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            return f.foreground().color().rgb();
        return TextColor(3);
    }

    int FontOf(const QTextCharFormat& f) {
        QString face = f.fontFamilies().toStringList().value(0);
        if (face.isEmpty())
            face = defaultFace_;
        qreal points = f.fontPointSize();
        if (points <= 0)
            points = defaultPoints_;
        const bool bold =
            f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
        const bool italic = f.fontItalic();
        const bool underline = f.fontUnderline();
        const QString key = face + QLatin1Char('\n') + QString::number(points) + QLatin1Char('\n') +
                            QLatin1Char(bold ? '1' : '0') + QLatin1Char(italic ? '1' : '0') +
                            QLatin1Char(underline ? '1' : '0');
        const auto found = index_.constFind(key);
        if (found != index_.cend())
            return found.value();
        const QFont font = LedFont(face, points, bold, italic, underline);
        const QFontMetrics metrics(font);
        fonts_.push_back({font, metrics, metrics.height(), {}});
        const int index = static_cast<int>(fonts_.size()) - 1;
        index_.insert(key, index);
        return index;
    }

    QString defaultFace_;
    qreal defaultPoints_ = 0;
    int defaultFont_ = 0;
    std::vector<FontEntry> fonts_;
    QHash<QString, int> index_;
    std::vector<Unit> units_;
};

QImage NewImage(int width, int height, QRgb fill) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(fill);
    return image;
}

// Copies the top-left `width` x `height` pixels of `src` (no more than it
// has) into `dst` with their top-left corner at (x, y); what falls outside
// `dst` is cut off.
void CopyInto(QImage* dst, const QImage& src, qint64 x, qint64 y, int width, int height) {
    width = std::min(width, src.width());
    height = std::min(height, src.height());
    const qint64 left = std::max<qint64>(0, x);
    const qint64 right = std::min<qint64>(dst->width(), x + width);
    const qint64 top = std::max<qint64>(0, y);
    const qint64 bottom = std::min<qint64>(dst->height(), y + height);
    if (left >= right || top >= bottom)
        return;
    for (qint64 row = top; row < bottom; ++row) {
        const auto* from =
            reinterpret_cast<const QRgb*>(src.constScanLine(int(row - y))) + (left - x);
        auto* to = reinterpret_cast<QRgb*>(dst->scanLine(int(row))) + left;
        std::memcpy(to, from, size_t(right - left) * sizeof(QRgb));
    }
}

// A finished sub-page: the top `height` rows and left `width` columns of a
// surface. Where the surface has no pixels the sub-page is background.
struct PageView {
    QImage pixels;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

// The work surface. Its size steers the layout on every sub-page; its pixels
// are kept only while the wanted sub-page is being laid out, and then no
// wider than the sub-page picture takes.
class Surface {
public:
    Surface(QRgb background, int keepWidth) : bg_(background), keepWidth_(keepWidth) {}

    int width() const { return width_; }
    int height() const { return height_; }
    QImage& image() { return image_; }

    void Reset(int width, int height, bool live) {
        width_ = width;
        height_ = height;
        live_ = live;
        image_ = live ? NewImage(std::min(width, keepWidth_), height, bg_) : QImage();
    }

    // Grows keeping what is drawn; the new rows get the background.
    void GrowTo(int height) {
        if (height <= height_)
            return;
        height_ = height;
        if (!live_)
            return;
        QImage grown = NewImage(image_.width(), height, bg_);
        CopyInto(&grown, image_, 0, 0, image_.width(), image_.height());
        image_ = grown;
    }

    void Refill(int height) { Reset(width_, height, live_); }

    PageView Top(int width, int rows) const { return {image_, width, rows}; }

private:
    QRgb bg_;
    int keepWidth_;
    int width_ = 0;
    int height_ = 0;
    bool live_ = false;
    QImage image_;
};

int ClampedRoom(int offset, int size) {
    const qint64 room = std::min<qint64>(std::llabs(qint64(offset)), kMaxExtraRoom) + size;
    return int(std::max<qint64>(1, room));
}

} // namespace

int RenderTextItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item, int want, QImage* RenderBitmap) {
    Q_UNUSED(g);
    Q_UNUSED(p);
    const TextRun text(ctx, item.text);
    const int L = text.Length();
    const bool vertical = item.MengWenShuPai == 1;
    const bool continuous = item.PicContinue == 1;
    const bool oneLine = item.OneLine == 1;
    const QRgb bg = TextColor(item.backColor);

    int W0 = std::max(1, item.Width);
    int H0 = std::max(1, item.Height);
    int roomW = ClampedRoom(item.scrx, item.Width);
    int roomH = ClampedRoom(item.scry, item.Height);
    if (vertical) {
        std::swap(W0, H0);
        std::swap(roomW, roomH);
    }

    Surface surface(bg, W0);
    surface.Reset(W0, H0, want == 0);
    PageView PageImage;

    int next = 1;
    int page = 1;
    int x = 0;
    int y = 0;
    int lineH = 0;
    int chH = 0;
    int lineStart = 1;
    int openStart = 1;
    int drawX = 0;
    int lineW = 0;
    int carry = 0;
    int bottom = 8;
    bool done = false;
    int lineTop = 0; // top of the line that ended at i
    int font = text.DefaultFont();

    for (int i = 1; i <= L + 1; ++i) {
        if (i != next)
            continue;
        if (i <= L) {
            const QChar c = text.At(i).c;
            const QString s = text.StringAt(i, &next);
            font = text.At(i).font;
            lineH = std::max(lineH, chH);
            chH = text.Height(s, font) + (vertical ? 2 : 0);
            surface.GrowTo(lineH);
            const int w = (c == kCR || c == kLF) ? 0 : text.Width(s, font);
            if (c == kCR || c == kLF) {
                done = true;
                lineW = x;
                drawX = carry;
                carry = 0;
                x = 0;
                lineTop = y;
                y += lineH;
                bottom = y;
                lineH = text.Height(QStringLiteral("abc"), font);
                lineStart = openStart;
                openStart = i;
            } else if (x > 0 && x + w > surface.width()) {
                done = true;
                lineTop = y;
                y += lineH;
                bottom = y;
                lineStart = openStart;
                openStart = i;
                drawX = carry;
                if (continuous) {
                    lineW = x + w;
                    carry = x - surface.width();
                    x = lineW - surface.width();
                } else {
                    lineW = x;
                    carry = 0;
                    x = w;
                }
                lineH = text.Height(s, font);
            } else {
                done = false;
                x += w;
            }
        }
        if (i == L + 1) {
            done = true;
            lineTop = y;
            drawX = carry;
            lineW = x;
            lineH = std::max(lineH, chH);
            bottom = y + lineH;
            lineStart = openStart;
        }

        // The height of a line is known only once it ends, so a line can end
        // taller than the room left below the lines above it. Drawn there it
        // would be cut off and lost; it opens the next sub-page instead.
        if (done && lineTop > 0 && bottom > surface.height()) {
            ++page;
            if (page == want + 2) {
                PageImage = surface.Top(W0, lineTop);
                if (want >= 0)
                    break;
            }
            surface.Reset(roomW, roomH, page == want + 1);
            y -= lineTop;
            bottom -= lineTop;
            surface.GrowTo(bottom);
        }

        if (done && page == want + 1) {
            if (y == 0 && surface.height() < bottom)
                surface.Refill(bottom);
            const int last = std::min(L, continuous && i > 1 ? i : i - 1);
            QPainter painter(&surface.image());
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            int painterFont = -1;
            QRgb painterColor = 0; // no colour: every table colour is opaque
            for (int q = lineStart; q <= last;) {
                const Unit& u = text.At(q);
                const QString s = text.StringAt(q, &q);
                if (u.c == kLF)
                    continue;
                const FontEntry& f = text.Font(u.font);
                const int w = text.Width(s, u.font);
                const int h = text.Height(s, u.font);
                int left = drawX;
                if (!(continuous && oneLine)) {
                    if (u.align == Align::Right)
                        left = surface.width() + drawX - lineW;
                    else if (u.align == Align::Centre)
                        left = (surface.width() - lineW) / 2 + drawX;
                }
                if (w > 0 && h > 0) {
                    const int top = bottom - h;
                    painter.fillRect(QRect(left, top, w, h), QColor::fromRgb(bg));
                    if (painterFont != u.font) {
                        painter.setFont(f.font);
                        painterFont = u.font;
                    }
                    if (painterColor != u.color) {
                        painter.setPen(QColor::fromRgb(u.color));
                        painterColor = u.color;
                    }
                    painter.drawText(QPoint(left, top + f.metrics.ascent()), s);
                }
                drawX += w;
            }
            lineStart = i;
        }

        if ((surface.height() < y + lineH || oneLine) && y > 0) {
            ++page;
            if (page == want + 2) {
                PageImage = surface.Top(W0, bottom);
                if (want >= 0)
                    break;
            }
            surface.Reset(roomW, roomH, page == want + 1);
            bottom = y;
            y = 0;
        }
    }
    if (page == want + 1)
        PageImage = surface.Top(W0, bottom);

    if (want < 0 || !RenderBitmap)
        return page;

    // An area of no pixels still gets a one-pixel picture.
    const int areaW = std::max(1, a.Width);
    const int areaH = std::max(1, a.Height);
    QImage& out = *RenderBitmap;
    if (out.size() != QSize(areaW, areaH) || out.format() != QImage::Format_RGB32)
        out = NewImage(areaW, areaH, bg);
    else
        out.fill(bg);
    if (PageImage.empty())
        return page;
    const QImage& src = PageImage.pixels;
    if (!vertical) {
        const qint64 free = qint64(areaH) - PageImage.height;
        qint64 y0 = item.scry;
        if (item.Vertical == 0)
            y0 = free / 2 + item.scry;
        else if (item.Vertical == 2)
            y0 = free + item.scry;
        CopyInto(&out, src, item.scrx, y0, PageImage.width, PageImage.height);
    } else {
        // A quarter turn clockwise: the first line becomes the right-most
        // column of a block that starts at the area's left edge.
        const int ph = PageImage.height;
        const int columns = std::min(areaW, ph);
        const int rows = std::min({areaH, PageImage.width, src.width()});
        for (int v = 0; v < rows; ++v) {
            auto* to = reinterpret_cast<QRgb*>(out.scanLine(v));
            for (int u = 0; u < columns; ++u) {
                const int row = ph - 1 - u;
                if (row < src.height())
                    to[u] = reinterpret_cast<const QRgb*>(src.constScanLine(row))[v];
            }
        }
    }
    return page;
}

} // namespace quorlin
