#include "picturerender.h"

#include "model/inputfile.h"
#include "model/limits.h"
#include "tabletopicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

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

// The picture drawn onto `background` (transparent parts take that colour),
// each colour component v then becoming 255 * (v / 255) ^ gamma.
QImage OpaqueWithGamma(const QImage& picture, double gamma, QRgb background) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    std::array<quint32, 256> lut{};
    for (int v = 0; v < 256; ++v) {
        const double c = gamma == 1.0 ? v : 255.0 * std::pow(v / 255.0, gamma);
        lut[size_t(v)] = quint32(std::clamp(std::lround(c), 0L, 255L));
    }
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
            row[x] = 0xFF000000u | lut[r] << 16 | lut[g] << 8 | lut[b];
        }
    }
    out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

// --- Animations -------------------------------------------------------------

struct GifLayout {
    qint64 extentWidth = 0; // logical screen, grown by frames that reach beyond it
    qint64 extentHeight = 0;
    QList<int> delays; // centiseconds, one per complete frame
};

// Walks the blocks of a GIF file without decoding any picture data:
//   "GIF87a" | "GIF89a"
//   width(2 LE) height(2 LE) flags(1) background(1) aspect(1)
//   global colour table: 3 * 2^((flags & 7) + 1) bytes when flags & 0x80
//   then blocks until 0x3B:
//     0x21 label sub-blocks... 00        extension; label 0xF9 is the graphic
//                                        control: 04 flags delay(2 LE) transparent 00
//     0x2C left(2) top(2) w(2) h(2) flags(1) [local colour table]
//          lzw-code-size(1) sub-blocks... 00
// A frame counts once its data is complete; it takes the delay of the graphic
// control extension before it (0 without one). Damaged or cut-off data ends the
// walk with the frames found so far.
GifLayout WalkGif(const QByteArray& bytes) {
    GifLayout layout;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return layout;
    layout.extentWidth = d[6] | d[7] << 8;
    layout.extentHeight = d[8] | d[9] << 8;
    qsizetype pos = 13;
    if (d[10] & 0x80)
        pos += 3 * (qsizetype(1) << ((d[10] & 7) + 1));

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
    while (pos < n) {
        const uchar block = d[pos++];
        if (block == 0x21) {
            if (pos >= n)
                break;
            const uchar label = d[pos++];
            if (label == 0xF9 && pos + 3 < n && d[pos] >= 3)
                pendingDelay = d[pos + 2] | d[pos + 3] << 8;
            if (!skipSubBlocks(pos))
                break;
        } else if (block == 0x2C) {
            if (pos + 9 > n)
                break;
            const qint64 right = (d[pos] | d[pos + 1] << 8) + (d[pos + 4] | d[pos + 5] << 8);
            const qint64 bottom = (d[pos + 2] | d[pos + 3] << 8) + (d[pos + 6] | d[pos + 7] << 8);
            const uchar flags = d[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3 * (qsizetype(1) << ((flags & 7) + 1));
            ++pos; // LZW minimum code size
            if (pos > n || !skipSubBlocks(pos))
                break;
            layout.extentWidth = std::max(layout.extentWidth, right);
            layout.extentHeight = std::max(layout.extentHeight, bottom);
            layout.delays.append(pendingDelay);
            pendingDelay = 0;
        } else {
            break; // 0x3B, or anything that is not a block
        }
    }
    return layout;
}

// The last animation read on this thread, with its decoder standing after the
// last frame it gave: rendering the frames in order decodes each one once.
struct GifSource {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QByteArray bytes;
    GifLayout layout;
    QBuffer buffer;
    std::unique_ptr<QImageReader> reader;
    int next = 0; // frame the reader gives next
    QImage frame; // frame next - 1
};

struct GifCache {
    std::unique_ptr<GifSource> source;
    ~GifCache() {
        // Once the application object is gone the decoder plugins may be
        // unloaded; a reader still alive then is abandoned, not destroyed.
        if (source && source->reader && !QCoreApplication::instance())
            (void)source->reader.release();
    }
};

thread_local GifCache gifCache;

void DropMainThreadGifCache() {
    gifCache.source.reset();
}

GifSource* OpenGif(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return nullptr;
    std::unique_ptr<GifSource>& cached = gifCache.source;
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
    // Every frame is composed at the animation's full extent, so the work of
    // rendering all of them grows with frames x extent. Only the frames that
    // fit the budget are offered; the rest of a huge animation is left out.
    const qint64 extent =
        std::max<qint64>(1, fresh->layout.extentWidth * fresh->layout.extentHeight);
    const qint64 frames = std::min<qint64>(kMaxFrames, std::max<qint64>(1, kMaxGifWork / extent));
    if (fresh->layout.delays.size() > frames)
        fresh->layout.delays.resize(frames);
    fresh->buffer.setBuffer(&fresh->bytes);

    static std::once_flag cleanupRegistered;
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        std::call_once(cleanupRegistered, [] { qAddPostRoutine(DropMainThreadGifCache); });
    cached = std::move(fresh);
    return cached.get();
}

void RewindGif(GifSource& src) {
    src.reader.reset();
    src.buffer.close();
    src.next = 0;
    src.frame = QImage();
}

// Frame `want` as the decoder composes it; the decoder cannot seek, so it is
// reached by reading the frames before it.
QImage GifFrame(GifSource& src, int want) {
    if (want < 0 || want >= src.layout.delays.size() ||
        !FitsBudget(src.layout.extentWidth, src.layout.extentHeight))
        return {};
    if (src.reader && want == src.next - 1)
        return src.frame;
    if (!src.reader || want < src.next) {
        RewindGif(src);
        if (!src.buffer.open(QIODevice::ReadOnly))
            return {};
        src.reader = std::make_unique<QImageReader>(&src.buffer, QByteArrayLiteral("gif"));
        const QSize size = src.reader->size();
        if (size.isValid() && !FitsBudget(size.width(), size.height())) {
            RewindGif(src);
            return {};
        }
    }
    while (src.next <= want) {
        QImage image;
        if (!src.reader->read(&image)) {
            RewindGif(src);
            return {};
        }
        src.frame = image;
        ++src.next;
    }
    return src.frame;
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

int RenderPictureItem(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                      const TItemScrParam& a, const TItemParam& item, int want,
                      QImage* RenderBitmap, QList<int>* delays) {
    Q_UNUSED(g);
    Q_UNUSED(p);
    Q_UNUSED(a);
    if (delays)
        delays->clear();
    QImage area(std::max(1, item.Width), std::max(1, item.Height), QImage::Format_RGB32);
    area.fill(Qt::black);

    const bool stretchH = item.Horizontal == 3;
    const bool stretchV = item.Vertical == 3;
    int result = 1;
    QImage source;
    QSize logical;
    double gamma = GammaOf(ctx, item);
    int trim = 0;

    const QString path = ResolvePicturePath(ctx, item.text);
    const QRgb background = qRgb(0, 0, 0);
    switch (PictureKindOf(item.text, path)) {
    case PictureKind::Gif: {
        GifSource* gif = OpenGif(path);
        if (want < 0) {
            // An unreadable animation still counts as one (black) frame.
            const QList<int> found = gif ? gif->layout.delays : QList<int>();
            result = int(std::max<qsizetype>(1, found.size()));
            if (delays)
                *delays = found.isEmpty() ? QList<int>{0} : found;
        } else if (gif) {
            source = GifFrame(*gif, want);
            logical = source.size();
        }
        break;
    }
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
    return result;
}

} // namespace quorlin
