#include "textrender.h"

#include "fontmap.h"
#include "itemstyle.h"
#include "rtfreader.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorlin {
namespace {

constexpr QChar kCR = QLatin1Char('\r');
constexpr QChar kLF = QLatin1Char('\n');
// What a CR stands for: no character at all.
constexpr char32_t kNoChar = 0xFFFFFFFFu;

// Later sub-pages get the offsets' magnitudes as extra room. A project file
// can hold any offset; the room is bounded so that the work surface stays a
// size that can be allocated.
constexpr qint64 kMaxExtraRoom = 8192;

// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;

enum class Align { Left, Centre, Right };

// A glyph as drawText leaves it on the surface, kept so that the next time the
// same character is drawn in the same font costs a copy instead of shaping it
// again. Text is drawn without antialiasing, so a glyph either sets a pixel to
// the pen colour or leaves it alone; `mask` records which, around the glyph's
// cell (`dx`, `dy` from the cell's top-left corner).
struct GlyphStamp {
    bool exact = false; // false: the glyph blends (or is too big) and is drawn each time
    int dx = 0, dy = 0;
    int width = 0, height = 0;
    std::vector<quint8> mask;
};

// Cells larger than this are drawn directly: their glyphs are filled as
// outlines rather than copied from the glyph cache, and they are few.
constexpr int kMaxStampCell = 64;
// A font keeps at most this many stamps and widths before they are dropped.
constexpr int kMaxGlyphsPerFont = 4096;
// Fonts kept across texts before the set is started afresh.
constexpr int kMaxFonts = 256;

struct RenderFontEntry {
    QFont font;
    QFontMetrics metrics;
    int height; // the line's rows on the sign, and its baseline within them
    int ascent;
    // Measuring shapes the string each time; a text repeats few characters.
    QHash<char32_t, int> widths;
    QHash<char32_t, GlyphStamp> stamps;
};

// The fonts the texts use, by their attributes. Typing changes the text, not
// its fonts, so they outlive each text's run.
struct FontSet {
    std::vector<RenderFontEntry> fonts;
    QHash<QString, int> index;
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
    TextRun(const RenderContext& ctx, const QString& rtf, FontSet& fonts) : fonts_(fonts) {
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
    RenderFontEntry& Font(int index) const { return fonts_.fonts[size_t(index)]; }
    int DefaultFont() const { return defaultFont_; }

    // The character position i stands for and the position after it: a CR
    // stands for nothing (kNoChar) and takes its LF along, a surrogate pair is one
    // character. A lone surrogate stands for itself.
    char32_t CharAt(int i, int* next) const {
        const QChar c = units_[i].c;
        if (c == kCR) {
            *next = i + (i + 1 <= Length() && units_[i + 1].c == kLF ? 2 : 1);
            return kNoChar;
        }
        if (c.isHighSurrogate() && i + 1 <= Length() && units_[i + 1].c.isLowSurrogate()) {
            *next = i + 2;
            return QChar::surrogateToUcs4(c, units_[i + 1].c);
        }
        *next = i + 1;
        return c.unicode();
    }

    static QString StringOf(char32_t ch) {
        if (ch >= 0x10000) {
            const QChar pair[2] = {QChar(QChar::highSurrogate(ch)), QChar(QChar::lowSurrogate(ch))};
            return QString(pair, 2);
        }
        return QString(QChar(char16_t(ch)));
    }

    int Width(char32_t ch, int font) const {
        if (ch == kNoChar)
            return 0;
        RenderFontEntry& f = Font(font);
        auto it = f.widths.constFind(ch);
        if (it == f.widths.cend()) {
            if (f.widths.size() >= kMaxGlyphsPerFont)
                f.widths.clear();
            it = f.widths.insert(ch, f.metrics.horizontalAdvance(StringOf(ch)));
        }
        return it.value();
    }
    int Height(char32_t ch, int font) const { return ch == kNoChar ? 0 : Font(font).height; }
    int LineHeight(int font) const { return Font(font).height; } // of "abc"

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
        const auto found = fonts_.index.constFind(key);
        if (found != fonts_.index.cend())
            return found.value();
        const QFont font = LedFont(face, points, bold, italic, underline);
        const QFontMetrics metrics(font);
        const LedLineCell cell = LineCellOf(font);
        fonts_.fonts.push_back({font, metrics, cell.height, cell.ascent, {}, {}});
        const int index = static_cast<int>(fonts_.fonts.size()) - 1;
        fonts_.index.insert(key, index);
        return index;
    }

    QString defaultFace_;
    qreal defaultPoints_ = 0;
    int defaultFont_ = 0;
    FontSet& fonts_;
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
// wider than the sub-page picture takes. The pixels live in `pool`, which
// outlives the call, so that a render reuses the memory of the one before.
class Surface {
public:
    Surface(QRgb background, int keepWidth, QImage* pool)
        : bg_(background), keepWidth_(keepWidth), pool_(pool) {}

    int width() const { return width_; }
    int height() const { return height_; }
    QImage& image() { return *pool_; }

    void Reset(int width, int height, bool live) {
        width_ = width;
        height_ = height;
        live_ = live;
        if (!live)
            return;
        const QSize size(std::max(1, std::min(width, keepWidth_)), std::max(1, height));
        // A picture handed out earlier still shares the old pixels: fresh ones then.
        if (pool_->size() == size && pool_->format() == QImage::Format_RGB32 && pool_->isDetached())
            pool_->fill(bg_);
        else
            *pool_ = NewImage(size.width(), size.height(), bg_);
    }

    // Grows keeping what is drawn; the new rows get the background.
    void GrowTo(int height) {
        if (height <= height_)
            return;
        height_ = height;
        if (!live_)
            return;
        QImage grown = NewImage(pool_->width(), height, bg_);
        CopyInto(&grown, *pool_, 0, 0, pool_->width(), pool_->height());
        *pool_ = grown;
    }

    void Refill(int height) { Reset(width_, height, live_); }

    PageView Top(int width, int rows) const { return {*pool_, width, rows}; }

private:
    QRgb bg_;
    int keepWidth_;
    QImage* pool_;
    int width_ = 0;
    int height_ = 0;
    bool live_ = false;
};

GlyphStamp MakeStamp(const RenderFontEntry& f, const QString& s, int w, int h) {
    GlyphStamp stamp;
    if (w > kMaxStampCell || h > kMaxStampCell)
        return stamp;
    // Room for ink outside the cell (overhangs, underline).
    const int margin = h;
    QImage probe(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(kDotsPerMeter);
    probe.setDotsPerMeterY(kDotsPerMeter);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(f.font);
        painter.setPen(QColor(Qt::white));
        painter.drawText(QPoint(margin, margin + f.ascent), s);
    }
    int left = probe.width(), right = -1, top = probe.height(), bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            if (alpha != 255 || row[x] != 0xFFFFFFFFu)
                return stamp; // blended ink: only drawText gives the same pixels
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Ink on the probe's edge may have been cut off.
    if (right >= 0 &&
        (left == 0 || top == 0 || right == probe.width() - 1 || bottom == probe.height() - 1))
        return stamp;
    stamp.exact = true;
    if (right < 0)
        return stamp; // no ink (a space)
    stamp.dx = left - margin;
    stamp.dy = top - margin;
    stamp.width = right - left + 1;
    stamp.height = bottom - top + 1;
    stamp.mask.resize(size_t(stamp.width) * size_t(stamp.height));
    for (int y = 0; y < stamp.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(top + y)) + left;
        for (int x = 0; x < stamp.width; ++x)
            stamp.mask[size_t(y) * size_t(stamp.width) + size_t(x)] = qAlpha(row[x]) != 0;
    }
    return stamp;
}

// Positions may lie far outside the surface (offsets, continuous lines): the
// bounds are worked out in 64 bits.
void FillRect(QImage& image, int left, int top, int width, int height, QRgb colour) {
    const qint64 x0 = std::max<qint64>(0, left);
    const qint64 x1 = std::min<qint64>(image.width(), qint64(left) + width);
    const qint64 y0 = std::max<qint64>(0, top);
    const qint64 y1 = std::min<qint64>(image.height(), qint64(top) + height);
    if (x0 >= x1)
        return;
    for (qint64 y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        std::fill(row + x0, row + x1, colour);
    }
}

void Stamp(QImage& image, const GlyphStamp& g, int left, int top, QRgb colour) {
    const qint64 ox = qint64(left) + g.dx, oy = qint64(top) + g.dy;
    const qint64 x0 = std::max<qint64>(0, -ox), x1 = std::min<qint64>(g.width, image.width() - ox);
    const qint64 y0 = std::max<qint64>(0, -oy);
    const qint64 y1 = std::min<qint64>(g.height, image.height() - oy);
    for (qint64 y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(oy + y)));
        const quint8* m = g.mask.data() + size_t(y) * size_t(g.width);
        for (qint64 x = x0; x < x1; ++x)
            if (m[x])
                row[ox + x] = colour;
    }
}

// Draws the glyphs of one line: each on its cell filled with the background.
class LineDrawer {
public:
    LineDrawer(const TextRun& text, QImage& image, QRgb background)
        : text_(text), image_(image), bg_(0xFF000000u | background) {}

    void Draw(char32_t ch, int font, QRgb colour, int left, int top, int w, int h) {
        FillRect(image_, left, top, w, h, bg_);
        RenderFontEntry& f = text_.Font(font);
        auto it = f.stamps.constFind(ch);
        if (it == f.stamps.cend()) {
            if (f.stamps.size() >= kMaxGlyphsPerFont)
                f.stamps.clear();
            it = f.stamps.insert(ch, MakeStamp(f, TextRun::StringOf(ch), w, h));
        }
        if (it->exact) {
            if (!it->mask.empty())
                Stamp(image_, *it, left, top, 0xFF000000u | colour);
            return;
        }
        if (!painter_) {
            painter_.emplace(&image_);
            painter_->setRenderHint(QPainter::Antialiasing, false);
            painter_->setRenderHint(QPainter::TextAntialiasing, false);
        }
        if (painterFont_ != font) {
            painter_->setFont(f.font);
            painterFont_ = font;
        }
        if (painterColor_ != colour) {
            painter_->setPen(QColor::fromRgb(colour));
            painterColor_ = colour;
        }
        painter_->drawText(QPoint(left, top + f.ascent), TextRun::StringOf(ch));
    }

private:
    const TextRun& text_;
    QImage& image_;
    QRgb bg_;
    std::optional<QPainter> painter_;
    int painterFont_ = -1;
    QRgb painterColor_ = 0; // no colour: every table colour is opaque
};

int ClampedRoom(int offset, int size) {
    const qint64 room = std::min<qint64>(std::llabs(qint64(offset)), kMaxExtraRoom) + size;
    return int(std::max<qint64>(1, room));
}

// Where the walk stands when a sub-page begins. Rendering sub-page k resumes
// here instead of laying out the k sub-pages before it again, so that sending
// every sub-page of a long text costs time linear in its length.
struct WalkState {
    int i = 1;
    int next = 1;
    int page = 1;
    int x = 0, y = 0, lineH = 0, chH = 0;
    int lineStart = 1, openStart = 1;
    int drawX = 0, lineW = 0, carry = 0, bottom = 8;
    bool done = false;
    int lineTop = 0;
    int font = 0;
    int surfaceWidth = 0, surfaceHeight = 0;
    // The sub-page began inside position i's step, just before its line is drawn.
    bool atDraw = false;
};

// What decides where a finished sub-page lands in the area.
struct Placement {
    int areaWidth = 0, areaHeight = 0, Vertical = 0;
    bool operator==(const Placement&) const = default;
};

// The last text laid out on this thread: its parsed run, the state at the
// start of every sub-page reached so far, and the area picture of the
// sub-page an apply drew while counting (the preview asks for it next).
struct TextLayoutCache {
    QString key;
    QString text; // shares the item's text, so an unchanged text compares at once
    FontSet fonts;
    std::unique_ptr<TextRun> run;
    std::vector<WalkState> starts; // starts[k]: the state where sub-page k + 1 begins
    int pages = -1;                // known once a walk reached the end
    QImage surface;                // the work surface's pixels, reused
    int drawnPage = -1;            // the sub-page in `drawn`, -1 for none
    Placement drawnPlacement;
    QImage drawn;
};

thread_local TextLayoutCache textCache;

// Fonts must not outlive the application object: the main thread's cache is
// emptied when the application ends.
void DropMainThreadTextCache() {
    textCache = TextLayoutCache();
}

void RegisterTextCacheCleanup() {
    static std::once_flag registered;
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        std::call_once(registered, [] { qAddPostRoutine(DropMainThreadTextCache); });
}

QString LayoutKey(const RenderContext& ctx, const TItemParam& item) {
    QString key;
    if (ctx.labels)
        key = ctx.labels->Text(Lan::LanShowMessageStr0, 14) + QLatin1Char('\n') +
              ctx.labels->Text(Lan::LanShowMessageStr0, 15);
    for (int v : {item.Width, item.Height, item.scrx, item.scry, item.backColor, item.OneLine,
                  item.PicContinue, item.MengWenShuPai})
        key += QLatin1Char('\n') + QString::number(v);
    return key;
}

bool SameText(const QString& a, const QString& b) {
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

// The layout walk from the latest known sub-page start. Draws sub-page
// `draw` (0-based; -1 for none) into `PageImage`; stops after it unless
// `count` asks for the number of sub-pages, which it then returns.
int Walk(TextLayoutCache& cache, const TItemParam& item, int draw, bool count,
         PageView* PageImage) {
    const TextRun& text = *cache.run;
    const int want = draw;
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
    if (cache.starts.empty()) {
        WalkState first;
        first.font = text.DefaultFont();
        first.surfaceWidth = W0;
        first.surfaceHeight = H0;
        cache.starts.push_back(first);
    }
    // The latest known sub-page start at or before the wanted one.
    const size_t from = want >= 0 && !count
                            ? std::min<size_t>(size_t(want), cache.starts.size() - 1)
                            : cache.starts.size() - 1;
    const WalkState st = cache.starts[from];

    Surface surface(bg, W0, &cache.surface);
    surface.Reset(st.surfaceWidth, st.surfaceHeight, st.page == want + 1);

    int next = st.next;
    int page = st.page;
    int x = st.x;
    int y = st.y;
    int lineH = st.lineH;
    int chH = st.chH;
    int lineStart = st.lineStart;
    int openStart = st.openStart;
    int drawX = st.drawX;
    int lineW = st.lineW;
    int carry = st.carry;
    int bottom = st.bottom;
    bool done = st.done;
    int lineTop = st.lineTop; // top of the line that ended at i
    int font = st.font;
    bool resumeAtDraw = st.atDraw;
    const auto noteStart = [&](int i, bool atDraw) {
        if (cache.starts.size() != size_t(page - 1))
            return;
        cache.starts.push_back({i, next, page, x, y, lineH, chH, lineStart, openStart, drawX, lineW,
                                carry, bottom, done, lineTop, font, surface.width(),
                                surface.height(), atDraw});
    };

    for (int i = st.i; i <= L + 1; ++i) {
        const bool skipToDraw = resumeAtDraw;
        resumeAtDraw = false;
        if (!skipToDraw && i != next)
            continue;
        if (!skipToDraw && i <= L) {
            const QChar c = text.At(i).c;
            const char32_t ch = text.CharAt(i, &next);
            font = text.At(i).font;
            lineH = std::max(lineH, chH);
            chH = text.Height(ch, font) + (vertical ? 2 : 0);
            surface.GrowTo(lineH);
            const int w = (c == kCR || c == kLF) ? 0 : text.Width(ch, font);
            if (c == kCR || c == kLF) {
                done = true;
                lineW = x;
                drawX = carry;
                carry = 0;
                x = 0;
                lineTop = y;
                y += lineH;
                bottom = y;
                lineH = text.LineHeight(font);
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
                lineH = text.Height(ch, font);
            } else {
                done = false;
                x += w;
            }
        }
        if (!skipToDraw && i == L + 1) {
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
        if (!skipToDraw && done && lineTop > 0 && bottom > surface.height()) {
            ++page;
            if (page == want + 2) {
                *PageImage = surface.Top(W0, lineTop);
                if (!count)
                    break;
            }
            surface.Reset(roomW, roomH, page == want + 1);
            y -= lineTop;
            bottom -= lineTop;
            surface.GrowTo(bottom);
            noteStart(i, true);
        }

        if (done && page == want + 1) {
            if (y == 0 && surface.height() < bottom)
                surface.Refill(bottom);
            const int last = std::min(L, continuous && i > 1 ? i : i - 1);
            LineDrawer drawer(text, surface.image(), bg);
            for (int q = lineStart; q <= last;) {
                const Unit& u = text.At(q);
                const char32_t ch = text.CharAt(q, &q);
                if (u.c == kLF)
                    continue;
                const int w = text.Width(ch, u.font);
                const int h = text.Height(ch, u.font);
                int left = drawX;
                if (!(continuous && oneLine)) {
                    if (u.align == Align::Right)
                        left = surface.width() + drawX - lineW;
                    else if (u.align == Align::Centre)
                        left = (surface.width() - lineW) / 2 + drawX;
                }
                if (w > 0 && h > 0)
                    drawer.Draw(ch, u.font, u.color, left, bottom - h, w, h);
                drawX += w;
            }
            lineStart = i;
        }

        if ((surface.height() < y + lineH || oneLine) && y > 0) {
            ++page;
            if (page == want + 2) {
                *PageImage = surface.Top(W0, bottom);
                if (!count)
                    break;
            }
            surface.Reset(roomW, roomH, page == want + 1);
            bottom = y;
            y = 0;
            noteStart(i + 1, false);
        }
    }
    if (page == want + 1)
        *PageImage = surface.Top(W0, bottom);
    if (count)
        cache.pages = page;
    return page;
}

// Places a finished sub-page into the area's picture.
void Place(const TItemParam& item, const Placement& at, const PageView& PageImage, QImage* out) {
    const bool vertical = item.MengWenShuPai == 1;
    const QRgb bg = TextColor(item.backColor);
    // An area of no pixels still gets a one-pixel picture.
    const int areaW = std::max(1, at.areaWidth);
    const int areaH = std::max(1, at.areaHeight);
    // A picture handed out earlier keeps its pixels: this one gets its own.
    if (out->size() != QSize(areaW, areaH) || out->format() != QImage::Format_RGB32 ||
        !out->isDetached())
        *out = NewImage(areaW, areaH, bg);
    else
        out->fill(bg);
    if (PageImage.empty())
        return;
    const QImage& src = PageImage.pixels;
    if (!vertical) {
        const qint64 free = qint64(areaH) - PageImage.height;
        qint64 y0 = item.scry;
        if (at.Vertical == 0)
            y0 = free / 2 + item.scry;
        else if (at.Vertical == 2)
            y0 = free + item.scry;
        CopyInto(out, src, item.scrx, y0, PageImage.width, PageImage.height);
    } else {
        // A quarter turn clockwise: the first line becomes the right-most
        // column of a block that starts at the area's left edge.
        const int ph = PageImage.height;
        const int columns = std::min(areaW, ph);
        const int rows = std::min({areaH, PageImage.width, src.width()});
        for (int v = 0; v < rows; ++v) {
            auto* to = reinterpret_cast<QRgb*>(out->scanLine(v));
            for (int u = 0; u < columns; ++u) {
                const int row = ph - 1 - u;
                if (row < src.height())
                    to[u] = reinterpret_cast<const QRgb*>(src.constScanLine(row))[v];
            }
        }
    }
}

} // namespace

int RenderTextItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                   const TItemScrParam& a, const TItemParam& item, int want, QImage* RenderBitmap) {
    Q_UNUSED(g);
    Q_UNUSED(p);
    TextLayoutCache& cache = textCache;
    const QString key = LayoutKey(ctx, item);
    if (!cache.run || cache.key != key || !SameText(cache.text, item.text)) {
        cache.run.reset();
        cache.starts.clear();
        cache.pages = -1;
        cache.drawnPage = -1;
        cache.drawn = QImage();
        if (cache.fonts.fonts.size() > size_t(kMaxFonts))
            cache.fonts = FontSet();
        cache.run = std::make_unique<TextRun>(ctx, item.text, cache.fonts);
        cache.key = key;
        cache.text = item.text;
        RegisterTextCacheCleanup();
    }
    const Placement at{a.Width, a.Height, item.Vertical};

    if (want >= 0) {
        if (RenderBitmap && cache.drawnPage == want && cache.drawnPlacement == at) {
            // Drawn by the apply that counted this text a moment ago, for the
            // preview that asks for it now; later renders draw it again.
            *RenderBitmap = std::move(cache.drawn);
            cache.drawn = QImage();
            cache.drawnPage = -1;
            return cache.pages;
        }
        PageView PageImage;
        const int page = Walk(cache, item, want, false, &PageImage);
        if (RenderBitmap)
            Place(item, at, PageImage, RenderBitmap);
        return page;
    }

    if (cache.pages > 0)
        return cache.pages;
    // An apply (-2) counts a changed text and shows the selected sub-page
    // right after: the walk that counts draws that sub-page on its way.
    PageView PageImage;
    int draw = want == -2 ? std::max(0, item.currimg) : -1;
    // The count resumes where an earlier walk stopped, possibly past that sub-page.
    if (cache.starts.size() > 1 && cache.starts.size() - 1 > size_t(draw))
        draw = -1;
    const int pages = Walk(cache, item, draw, true, &PageImage);
    if (draw >= 0 && draw < pages) {
        Place(item, at, PageImage, &cache.drawn);
        cache.drawnPage = draw;
        cache.drawnPlacement = at;
    }
    return pages;
}

} // namespace quorlin
