#include "picturerender.h"

#include "model/inputfile.h"
#include "model/limits.h"
#include "tabletopicture.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace quorlin {

namespace {

// A source picture is decoded whole only when it fits in this many pixels
// (128 MiB as 32-bit pixels). A larger one is read in part where the decoder
// can clip or scale while reading, and otherwise leaves the area black.
constexpr qint64 kMaxDecodedPixels = qint64(1) << 25;
// Animation files beyond this size are not read at all.
constexpr qint64 kMaxGifFileBytes = qint64(128) << 20;

enum class PictureKind { Gif, Xls, Still };

bool StartsAsGif(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(6);
    return head == "GIF87a" || head == "GIF89a";
}

// Only a GIF named ".GIF" is an animation, as the programme list decides by
// the name; any other picture is drawn as what its content is.
PictureKind PictureKindOf(const QString& name, const QString& path) {
    if (IsTablePath(name))
        return PictureKind::Xls;
    if (name.right(4).toUpper() == QLatin1String(".GIF") && StartsAsGif(path))
        return PictureKind::Gif;
    return PictureKind::Still;
}

bool IsFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() <= kMaxInputFileBytes;
}

bool FitsBudget(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

double GammaOf(const RenderContext& ctx, const TItemParam& item) {
    const QString text = item.gammaval.isEmpty() ? ctx.DefaultGamma : item.gammaval;
    bool ok = false;
    const double gamma = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(gamma) ? gamma : 1.0;
}

// Each colour component v becoming 255 * (v / 255) ^ gamma.
std::array<quint8, 256> GammaTable(double gamma) {
    std::array<quint8, 256> lut{};
    for (int v = 0; v < 256; ++v) {
        const double c = gamma == 1.0 ? v : 255.0 * std::pow(v / 255.0, gamma);
        lut[size_t(v)] = quint8(std::clamp(std::lround(c), 0L, 255L));
    }
    return lut;
}

// The picture drawn onto `background` (transparent parts take that colour),
// each colour component v then becoming 255 * (v / 255) ^ gamma.
QImage OpaqueWithGamma(const QImage& picture, double gamma, QRgb background) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const std::array<quint8, 256> lut = GammaTable(gamma);
    const quint32 bgR = qRed(background), bgG = qGreen(background), bgB = qBlue(background);
    // Premultiplied: the picture's part is already weighted by its alpha.
    const auto over = [](quint32 premultiplied, quint32 bg, quint32 alpha) {
        return premultiplied + (bg * (255 - alpha) + 127) / 255;
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = row[x];
            const quint32 a = p >> 24;
            quint32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 255) {
                r = std::min<quint32>(255, over(r, bgR, a));
                g = std::min<quint32>(255, over(g, bgG, a));
                b = std::min<quint32>(255, over(b, bgB, a));
            }
            row[x] = 0xFF000000u | quint32(lut[r]) << 16 | quint32(lut[g]) << 8 | lut[b];
        }
    }
    out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

// --- Animations -------------------------------------------------------------
//
// An animation is decoded here, frame after frame, into one canvas of the
// animation's extent; each frame's rectangle is written over the frame
// before, and only the part of the area picture that the changed rectangles
// reach is drawn again. A screen recording, whose frames after the first are
// a typed character or a line, costs the pixels its frames hold, not frames
// times the screen.

// One frame as its blocks describe it.
struct GifFrameInfo {
    qsizetype data = 0;    // the LZW minimum code size, then the sub-blocks
    qsizetype palette = 0; // the colour table it uses (local, else global); 0: none
    int colours = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int transparent = -1;
    int disposal = 0; // after it is shown: 2 clears its rectangle, 3 puts back what it covered
    bool interlaced = false;
};

struct GifLayout {
    // The canvas: the logical screen, grown by offered frames reaching beyond
    // it (when tooLarge, by the first frame).
    qint64 extentWidth = 0;
    qint64 extentHeight = 0;
    int found = 0;              // complete frames in the file
    bool tooLarge = false;      // the first frame's canvas is beyond kMaxDecodedPixels
    QList<int> delays;          // centiseconds, one per offered frame
    QList<GifFrameInfo> frames; // the frames offered
};

// Walks the blocks of a GIF file without decoding any picture data:
//   "GIF87a" | "GIF89a"
//   width(2 LE) height(2 LE) flags(1) background(1) aspect(1)
//   global colour table: 3 * 2^((flags & 7) + 1) bytes when flags & 0x80
//   then blocks until 0x3B:
//     0x21 label sub-blocks... 00        extension; label 0xF9 is the graphic
//                                        control: 04 flags delay(2 LE) transparent 00
//                                        (flags: disposal << 2 | has-transparent)
//     0x2C left(2) top(2) w(2) h(2) flags(1) [local colour table]
//          lzw-code-size(1) sub-blocks... 00
//          (flags: 0x80 local table, 0x40 interlaced, table size as above)
// A frame counts once its data is complete; it takes the graphic control
// extension before it (delay 0 without one). Damaged or cut-off data ends the
// walk with the frames found so far. Frames are offered, in order, while
// their rectangles hold at most kMaxGifWork pixels together (the first one
// always), their canvas fits kMaxDecodedPixels, and there are at most
// kMaxFrames of them; the rest are only counted.
GifLayout WalkGif(const QByteArray& bytes) {
    GifLayout layout;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return layout;
    layout.extentWidth = d[6] | d[7] << 8;
    layout.extentHeight = d[8] | d[9] << 8;
    qsizetype pos = 13;
    qsizetype globalPalette = 0;
    int globalColours = 0;
    if (d[10] & 0x80) {
        globalPalette = pos;
        globalColours = 2 << (d[10] & 7);
        pos += 3 * qsizetype(globalColours);
    }

    const auto skipSubBlocks = [&](qsizetype& at) {
        while (at < n) {
            const int length = d[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };

    int pendingDelay = 0;
    int pendingTransparent = -1;
    int pendingDisposal = 0;
    bool offering = true;
    qint64 work = 0;
    while (pos < n) {
        const uchar block = d[pos++];
        if (block == 0x21) {
            if (pos >= n)
                break;
            const uchar label = d[pos++];
            if (label == 0xF9 && pos + 3 < n && d[pos] >= 3) {
                pendingDisposal = d[pos + 1] >> 2 & 7;
                pendingDelay = d[pos + 2] | d[pos + 3] << 8;
                pendingTransparent =
                    (d[pos + 1] & 1) && d[pos] >= 4 && pos + 4 < n ? d[pos + 4] : -1;
            }
            if (!skipSubBlocks(pos))
                break;
        } else if (block == 0x2C) {
            if (pos + 9 > n)
                break;
            GifFrameInfo f;
            f.left = d[pos] | d[pos + 1] << 8;
            f.top = d[pos + 2] | d[pos + 3] << 8;
            f.width = d[pos + 4] | d[pos + 5] << 8;
            f.height = d[pos + 6] | d[pos + 7] << 8;
            const uchar flags = d[pos + 8];
            f.interlaced = flags & 0x40;
            f.palette = globalPalette;
            f.colours = globalColours;
            pos += 9;
            if (flags & 0x80) {
                f.palette = pos;
                f.colours = 2 << (flags & 7);
                pos += 3 * qsizetype(f.colours);
            }
            f.data = pos;
            ++pos; // LZW minimum code size
            if (pos > n || !skipSubBlocks(pos))
                break;
            f.transparent = pendingTransparent;
            f.disposal = pendingDisposal;
            ++layout.found;
            const qint64 right = std::max<qint64>(layout.extentWidth, f.left + f.width);
            const qint64 bottom = std::max<qint64>(layout.extentHeight, f.top + f.height);
            const qint64 pixels = qint64(f.width) * f.height;
            const bool fits = FitsBudget(std::max<qint64>(1, right), std::max<qint64>(1, bottom));
            if (layout.frames.isEmpty() && !fits) {
                layout.tooLarge = true;
                layout.extentWidth = right;
                layout.extentHeight = bottom;
            }
            if (offering && fits && layout.frames.size() < kMaxFrames &&
                (layout.frames.isEmpty() || work + pixels <= kMaxGifWork)) {
                work += pixels;
                layout.extentWidth = right;
                layout.extentHeight = bottom;
                layout.frames.append(f);
                layout.delays.append(pendingDelay);
            } else {
                offering = false;
            }
            pendingDelay = 0;
            pendingTransparent = -1;
            pendingDisposal = 0;
        } else {
            break; // 0x3B, or anything that is not a block
        }
    }
    return layout;
}

// Decodes the LZW data of frame `f` into its rectangle of `canvas`, which
// holds it. Codes start at min-size + 1 bits and grow to 12; a clear code
// empties the table, the end code ends the frame. Damaged data ends the
// frame where it goes wrong, keeping what came before; data beyond the
// rectangle's pixels is never decoded.
void DecodeFrameData(const QByteArray& bytes, const GifFrameInfo& f, QImage& canvas) {
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    const qint64 total = qint64(f.width) * f.height;
    qsizetype pos = f.data;
    if (total == 0 || pos >= n)
        return;
    const int minSize = d[pos++];
    if (minSize < 1 || minSize > 8)
        return;

    // Colours missing from the table show as black, as transparent pixels do.
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    for (int i = 0; i < std::min(f.colours, 256); ++i) {
        const qsizetype at = f.palette + 3 * qsizetype(i);
        if (f.palette > 0 && at + 2 < n)
            colours[size_t(i)] = qRgb(d[at], d[at + 1], d[at + 2]);
    }

    // Rows in the order the file holds them; interlaced frames in four passes.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    int x = 0;
    qint64 written = 0;
    QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(f.top)) + f.left;
    // False once the rectangle is full.
    const auto put = [&](int index) {
        if (index != f.transparent)
            line[x] = colours[size_t(index)];
        if (++written == total)
            return false;
        if (++x == f.width) {
            x = 0;
            if (!f.interlaced) {
                ++row;
            } else {
                row += kPassStep[pass];
                while (row >= f.height && pass < 3)
                    row = kPassStart[++pass];
            }
            if (row >= f.height)
                return false;
            line = reinterpret_cast<QRgb*>(canvas.scanLine(f.top + row)) + f.left;
        }
        return true;
    };

    const int clear = 1 << minSize;
    const int end = clear + 1;
    std::array<quint16, 4096> prefix{};
    std::array<quint8, 4096> suffix{};
    std::array<quint8, 4097> stack{};
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = quint8(i);
    int codeSize = minSize + 1;
    int avail = end + 1;
    int previous = -1;
    int first = 0;
    qsizetype blockLeft = 0;
    quint32 acc = 0;
    int bits = 0;
    for (;;) {
        while (bits < codeSize) {
            if (blockLeft == 0) {
                if (pos >= n || d[pos] == 0)
                    return;
                blockLeft = d[pos++];
            }
            if (pos >= n)
                return;
            acc |= quint32(d[pos++]) << bits;
            bits += 8;
            --blockLeft;
        }
        int code = int(acc & ((1u << codeSize) - 1));
        acc >>= codeSize;
        bits -= codeSize;
        if (code == clear) {
            codeSize = minSize + 1;
            avail = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        if (previous < 0) {
            if (code > clear)
                return;
            first = code;
            previous = code;
            if (!put(code))
                return;
            continue;
        }
        if (code > avail)
            return;
        const int read = code;
        size_t depth = 0;
        if (code == avail) {
            stack[depth++] = quint8(first);
            code = previous;
        }
        while (code > end) {
            stack[depth++] = suffix[size_t(code)];
            code = prefix[size_t(code)];
        }
        first = code;
        stack[depth++] = quint8(first);
        if (avail < 4096) {
            prefix[size_t(avail)] = quint16(previous);
            suffix[size_t(avail)] = quint8(first);
            if (++avail == 1 << codeSize && codeSize < 12)
                ++codeSize;
        }
        previous = read;
        while (depth > 0)
            if (!put(stack[--depth]))
                return;
    }
}

// Where the canvas lands in the area along one direction: area pixel
// first + i shows the mean of canvas pixels [from[i], to[i]). Placed as still
// pictures are: centred, at the start or the end (a canvas larger than the
// area shows its start), or stretched over the area; shrinking averages,
// enlarging repeats pixels.
struct AxisMap {
    int first = 0;
    std::vector<int> from, to;
};

AxisMap MapAxis(int canvas, int area, int mode, bool average) {
    AxisMap m;
    int count = area;
    if (mode != 3) {
        const int at = mode == 0 ? (area - canvas) / 2 : mode == 2 ? area - canvas : 0;
        m.first = std::max(at, 0);
        count = std::min(canvas, area - m.first);
    }
    if (count <= 0 || canvas <= 0)
        return m;
    const int part = mode == 3 ? canvas : count;
    m.from.resize(size_t(count));
    m.to.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qint64 f =
            average ? qint64(i) * part / count : (2 * qint64(i) + 1) * part / (2 * count);
        const qint64 t = average ? qint64(i + 1) * part / count : f + 1;
        m.from[size_t(i)] = int(f);
        m.to[size_t(i)] = int(std::max(t, f + 1));
    }
    return m;
}

// How an item shows the canvas; the area picture made for one item is
// brought up to date frame by frame only while the item asking stays the same.
struct AreaKey {
    int width = 0, height = 0, horizontal = 0, vertical = 0;
    double gamma = 1.0;
    bool operator==(const AreaKey&) const = default;
};

// The last animation read on this thread, with its canvas showing the last
// frame decoded: rendering the frames in order decodes each one once.
struct GifSource {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QByteArray bytes;
    GifLayout layout;
    QImage canvas; // frame next - 1 at the full extent; transparent parts black
    int next = 0;  // frame decoded next
    // What frame next - 1 leaves behind once shown: its rectangle cleared
    // (2) or put back as `covered` (3).
    int disposal = 0;
    QRect disposed;
    QImage covered;
    // The area picture of frame `areaFrame` for `key`, and the part of the
    // canvas changed since.
    AreaKey key;
    QImage area;
    int areaFrame = -1;
    QRect changed;
    AxisMap mapX, mapY;
    std::array<quint8, 256> gammaTable{};
};

thread_local std::unique_ptr<GifSource> gifCache;

GifSource* OpenGif(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return nullptr;
    std::unique_ptr<GifSource>& cached = gifCache;
    if (cached && cached->path == path && cached->modified == info.lastModified() &&
        cached->size == info.size())
        return cached.get();
    cached.reset();
    if (info.size() > kMaxGifFileBytes)
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto fresh = std::make_unique<GifSource>();
    fresh->bytes = file.readAll();
    file.close();
    if (fresh->bytes.size() > kMaxGifFileBytes)
        return nullptr;
    fresh->path = path;
    fresh->modified = info.lastModified();
    fresh->size = info.size();
    fresh->layout = WalkGif(fresh->bytes);
    cached = std::move(fresh);
    return cached.get();
}

// Draws area pixels [x0, x1) x [y0, y1) (inside the mapped part) from the canvas.
void DrawArea(GifSource& src, int x0, int x1, int y0, int y1) {
    const auto& lut = src.gammaTable;
    for (int y = y0; y < y1; ++y) {
        const size_t iy = size_t(y - src.mapY.first);
        const int fy = src.mapY.from[iy];
        const int ty = src.mapY.to[iy];
        auto* out = reinterpret_cast<QRgb*>(src.area.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(src.canvas.constScanLine(fy));
        for (int x = x0; x < x1; ++x) {
            const size_t ix = size_t(x - src.mapX.first);
            const int fx = src.mapX.from[ix];
            const int tx = src.mapX.to[ix];
            // One canvas pixel (placed unscaled, or enlarged): no mean to take.
            if (tx - fx == 1 && ty - fy == 1) {
                const QRgb p = in[fx];
                out[x] = qRgb(lut[size_t(qRed(p))], lut[size_t(qGreen(p))], lut[size_t(qBlue(p))]);
                continue;
            }
            quint64 r = 0, g = 0, b = 0;
            for (int sy = fy; sy < ty; ++sy) {
                const auto* row = reinterpret_cast<const QRgb*>(src.canvas.constScanLine(sy));
                for (int sx = fx; sx < tx; ++sx) {
                    r += lut[size_t(qRed(row[sx]))];
                    g += lut[size_t(qGreen(row[sx]))];
                    b += lut[size_t(qBlue(row[sx]))];
                }
            }
            const quint64 count = quint64(tx - fx) * quint64(ty - fy);
            out[x] = qRgb(int((r + count / 2) / count), int((g + count / 2) / count),
                          int((b + count / 2) / count));
        }
    }
}

// The area pixels [lo, hi) along `m` whose canvas pixels meet [a, b).
std::pair<int, int> Reached(const AxisMap& m, int a, int b) {
    const auto lo = std::upper_bound(m.to.begin(), m.to.end(), a) - m.to.begin();
    const auto hi = std::lower_bound(m.from.begin(), m.from.end(), b) - m.from.begin();
    return {m.first + int(lo), m.first + int(std::max(lo, hi))};
}

void RewindGif(GifSource& src) {
    src.canvas =
        QImage(int(src.layout.extentWidth), int(src.layout.extentHeight), QImage::Format_RGB32);
    src.canvas.fill(Qt::black);
    src.next = 0;
    src.disposal = 0;
    src.covered = QImage();
    src.areaFrame = -1;
    src.changed = QRect();
}

// Decodes frame `next` over the canvas, after what the frame before leaves behind.
void DecodeNextFrame(GifSource& src) {
    const GifFrameInfo& f = src.layout.frames[src.next];
    if (src.disposal == 2 || src.disposal == 3) {
        QPainter painter(&src.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (src.disposal == 2)
            painter.fillRect(src.disposed, Qt::black);
        else
            painter.drawImage(src.disposed.topLeft(), src.covered);
        src.changed |= src.disposed;
    }
    const QRect rect(f.left, f.top, f.width, f.height);
    src.disposal = f.disposal;
    src.disposed = rect;
    src.covered = f.disposal == 3 ? src.canvas.copy(rect) : QImage();
    DecodeFrameData(src.bytes, f, src.canvas);
    src.changed |= rect;
    ++src.next;
}

// The area picture of frame `want` for `key`, or null when the frame is not
// offered, its canvas cannot be made, or `cancel` is set while frames are
// decoded; it is checked between frames.
QImage GifArea(GifSource& src, int want, const AreaKey& key, const std::atomic<bool>* cancel) {
    if (want < 0 || want >= src.layout.frames.size())
        return {};
    if (src.areaFrame == want && src.key == key && !src.area.isNull())
        return src.area;
    if (src.canvas.isNull() || want < src.next - 1)
        RewindGif(src);
    if (src.canvas.isNull())
        return {};
    while (src.next <= want) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {};
        DecodeNextFrame(src);
    }
    const QRect full(0, 0, src.canvas.width(), src.canvas.height());
    if (src.areaFrame < 0 || !(src.key == key) || src.area.isNull()) {
        src.key = key;
        const bool shrinking = (key.horizontal != 3 || key.width <= full.width()) &&
                               (key.vertical != 3 || key.height <= full.height());
        src.mapX = MapAxis(full.width(), key.width, key.horizontal, shrinking);
        src.mapY = MapAxis(full.height(), key.height, key.vertical, shrinking);
        src.gammaTable = GammaTable(key.gamma);
        src.area = QImage(key.width, key.height, QImage::Format_RGB32);
        src.area.fill(Qt::black);
        src.changed = full;
    }
    const QRect changed = src.changed & full;
    if (!changed.isEmpty() && !src.area.isNull()) {
        const auto [x0, x1] = Reached(src.mapX, changed.left(), changed.right() + 1);
        const auto [y0, y1] = Reached(src.mapY, changed.top(), changed.bottom() + 1);
        DrawArea(src, x0, x1, y0, y1);
    }
    src.changed = QRect();
    src.areaFrame = want;
    return src.area;
}

// --- Still pictures ---------------------------------------------------------

// Where `shown`, a rectangle of the picture as `t` turns it, lies in the
// picture as stored (`stored` is its size there). The decoder clips before it
// turns; the turn mirrors, flips, then rotates a quarter clockwise.
QRect StoredRect(QRect shown, QSize stored, QImageIOHandler::Transformations t) {
    QRect r = shown;
    if (t & QImageIOHandler::TransformationRotate90)
        r = QRect(r.top(), stored.height() - r.left() - r.width(), r.height(), r.width());
    if (t & QImageIOHandler::TransformationMirror)
        r.moveLeft(stored.width() - r.left() - r.width());
    if (t & QImageIOHandler::TransformationFlip)
        r.moveTop(stored.height() - r.top() - r.height());
    return r;
}

// Decodes a picture whole when it fits the pixel budget, turned upright as
// its EXIF orientation says. A larger one is read only where the decoder can
// keep memory small while reading: the top-left part that can show in the
// W x H area when nothing is stretched, or a picture scaled down to the area
// when both directions are stretched.
QImage ReadPicture(QImageReader& reader, QSize* logical, int W, int H, bool stretchH, bool stretchV,
                   bool partAllowed) {
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    // Top-down BMPs give their height as a negative number.
    stored = QSize(std::abs(stored.width()), std::abs(stored.height()));
    if (stored.isEmpty())
        return {};
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool quarter = turn & QImageIOHandler::TransformationRotate90;
    *logical = quarter ? stored.transposed() : stored;
    if (!FitsBudget(stored.width(), stored.height())) {
        const QSize part(std::min(logical->width(), W), std::min(logical->height(), H));
        if (!partAllowed)
            return {};
        if (!stretchH && !stretchV && reader.supportsOption(QImageIOHandler::ClipRect)) {
            reader.setClipRect(StoredRect(QRect(QPoint(0, 0), part), stored, turn));
        } else if (stretchH && stretchV && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(quarter ? part.transposed() : part);
            // Without a high quality the decoder's own scaling is not smooth.
            reader.setQuality(100);
        } else {
            return {};
        }
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

// --- Placement --------------------------------------------------------------

// Copies S into the area. `logical` is the picture's full size, which fixes
// the position; S is the picture itself, or its top-left part, or the picture
// already scaled to the area. `trim` shrinks a stretched target on the right
// and bottom (tables leave out their first row and column).
void Place(QImage& area, const QImage& S, QSize logical, int horizontal, int vertical, int trim) {
    const int W = area.width();
    const int H = area.height();
    int x = 0;
    int tw = S.width();
    if (horizontal == 0)
        x = (W - logical.width()) / 2;
    else if (horizontal == 2)
        x = W - logical.width();
    else if (horizontal == 3)
        tw = W - trim;
    int y = 0;
    int th = S.height();
    if (vertical == 0)
        y = (H - logical.height()) / 2;
    else if (vertical == 2)
        y = H - logical.height();
    else if (vertical == 3)
        th = H - trim;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (tw <= 0 || th <= 0 || x >= W || y >= H)
        return;

    // Only what lands inside the area is kept before stretching.
    const int keepW = horizontal == 3 ? S.width() : std::min(S.width(), W - x);
    const int keepH = vertical == 3 ? S.height() : std::min(S.height(), H - y);
    QImage part = keepW == S.width() && keepH == S.height() ? S : S.copy(0, 0, keepW, keepH);
    const QSize target(horizontal == 3 ? tw : keepW, vertical == 3 ? th : keepH);
    // Only shrinking a photo may average pixels. Enlarging repeats them, so
    // that pixel art and logos stay crisp, and a table (the trimmed picture)
    // never gets colours its workbook does not name.
    const bool shrinking = target.width() <= part.width() && target.height() <= part.height();
    if (part.size() != target)
        part =
            part.scaled(target, Qt::IgnoreAspectRatio,
                        shrinking && trim == 0 ? Qt::SmoothTransformation : Qt::FastTransformation);
    QPainter painter(&area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, part);
}

} // namespace

bool IsShownPictureFormat(const QByteArray& format) {
    const QByteArray f = format.toLower();
    return f == "bmp" || f == "jpeg" || f == "jpg" || f == "png" || f == "gif";
}

QByteArray PictureFileFormat(const QString& path) {
    if (!IsFile(path))
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    return IsShownPictureFormat(format) ? format : QByteArray();
}

AnimationInfo AnimationInfoOf(const RenderContext& ctx, const TItemParam& item) {
    const QString path = ResolvePicturePath(ctx, item.text);
    if (item.ItemType != 2 || PictureKindOf(item.text, path) != PictureKind::Gif)
        return {};
    const GifSource* gif = OpenGif(path);
    if (!gif)
        return {};
    const GifLayout& l = gif->layout;
    return {l.found, int(l.frames.size()), l.extentWidth, l.extentHeight, l.tooLarge};
}

int RenderPictureItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                      const TItemScrParam& a, const TItemParam& item, int want,
                      QImage* RenderBitmap, QList<int>* delays) {
    Q_UNUSED(g);
    Q_UNUSED(p);
    Q_UNUSED(a);
    if (delays)
        delays->clear();
    const int W = std::max(1, item.Width);
    const int H = std::max(1, item.Height);
    const QString path = ResolvePicturePath(ctx, item.text);
    const PictureKind kind = PictureKindOf(item.text, path);
    const auto blank = [W, H] {
        QImage black(W, H, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    };

    if (kind == PictureKind::Gif) {
        // The caller's picture, often the frame before, is let go first: the
        // area picture it shares is then changed in place, not copied.
        if (RenderBitmap)
            *RenderBitmap = QImage();
        GifSource* gif = OpenGif(path);
        QImage shown;
        int result = 1;
        if (want < 0) {
            // An unreadable animation still counts as one (black) frame.
            const QList<int> found = gif ? gif->layout.delays : QList<int>();
            result = int(std::max<qsizetype>(1, found.size()));
            if (delays)
                *delays = found.isEmpty() ? QList<int>{0} : found;
        } else if (gif) {
            // Placed and given its gamma frame by frame; transparent parts stay black.
            shown = GifArea(*gif, want, {W, H, item.Horizontal, item.Vertical, GammaOf(ctx, item)},
                            ctx.Cancel);
        }
        if (RenderBitmap)
            *RenderBitmap = shown.isNull() ? blank() : shown;
        return result;
    }

    QImage area = blank();
    const bool stretchH = item.Horizontal == 3;
    const bool stretchV = item.Vertical == 3;
    QSize logical;
    QImage source;
    double gamma = GammaOf(ctx, item);
    int trim = 0;
    const QRgb background = qRgb(0, 0, 0);
    switch (kind) {
    case PictureKind::Gif:
        break;
    case PictureKind::Xls: {
        // Counting frames needs no picture: a still picture or table is one.
        if (want < 0)
            break;
        QByteArray bmp = QByteArray::fromBase64(item.savestr.toLatin1());
        QBuffer buffer(&bmp);
        if (buffer.open(QIODevice::ReadOnly)) {
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            source = ReadPicture(reader, &logical, area.width(), area.height(), stretchH, stretchV,
                                 false);
        }
        gamma = 1.0;
        trim = 1;
        break;
    }
    case PictureKind::Still:
        // A picture under an animation's name is one frame of the file's time.
        if (want < 0 && delays && item.text.right(4).toUpper() == QLatin1String(".GIF"))
            *delays = QList<int>{0};
        if (want >= 0 && IsFile(path)) {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            if (IsShownPictureFormat(reader.format()))
                source = ReadPicture(reader, &logical, area.width(), area.height(), stretchH,
                                     stretchV, true);
        }
        break;
    }

    if (!source.isNull() && !area.isNull()) {
        QImage S = OpaqueWithGamma(source, gamma, background);
        if (trim)
            S = S.width() > trim && S.height() > trim
                    ? S.copy(trim, trim, S.width() - trim, S.height() - trim)
                    : QImage();
        if (!S.isNull())
            Place(area, S, logical, item.Horizontal, item.Vertical, trim);
    }
    if (RenderBitmap)
        *RenderBitmap = area;
    return 1;
}

} // namespace quorlin
