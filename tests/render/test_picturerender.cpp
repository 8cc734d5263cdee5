#include "render/picturerender.h"
#include "support/testmain.h"

#include "lang/labeltables.h"
#include "producers.h"
#include "recording.h"
#include "testnames.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

QString Fixture(const char* name) {
    return QStringLiteral(QUORLIN_TEST_DATA "/pictures/") + QLatin1String(name);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The gradient fixture: pixel (x, y) is (50 + 2x, 10 + 5y, 100).
constexpr int kSrcW = 100;
constexpr int kSrcH = 40;
QRgb Gradient(int x, int y) {
    return qRgb(50 + 2 * x, 10 + 5 * y, 100);
}

TItemParam PictureItem(const QString& path, int W, int H, int horizontal = 0, int vertical = 0) {
    TItemParam item;
    item.ItemType = 2;
    item.text = path;
    item.Width = W;
    item.Height = H;
    item.Horizontal = horizontal;
    item.Vertical = vertical;
    item.gammaval = QStringLiteral("1");
    return item;
}

struct Renderer {
    RenderContext ctx;
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;

    QImage Render(const TItemParam& item, int want) const {
        QImage bitmap;
        EXPECT_EQ(RenderPictureItem(ctx, g, p, a, item, want, &bitmap), 1);
        EXPECT_EQ(bitmap.size(), QSize(item.Width, item.Height));
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
        return bitmap;
    }
    int Count(const TItemParam& item, QList<int>* delays) const {
        QImage bitmap;
        return RenderPictureItem(ctx, g, p, a, item, -1, &bitmap, delays);
    }
};

bool AllBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

// Every pixel inside the placed rectangle equals the source pixel, every other is black.
void ExpectPlaced(const QImage& out, const QImage& src, int ox, int oy) {
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const int sx = x - ox;
            const int sy = y - oy;
            const bool inside = sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height();
            const QRgb want = inside ? src.pixel(sx, sy) : qRgb(0, 0, 0);
            ASSERT_EQ(out.pixel(x, y), want) << "at " << x << "," << y;
        }
}

// --- Placement ------------------------------------------------------------

struct PlacementCase {
    const char* name;
    const char* file;
    int W, H, horizontal, vertical;
    int ox, oy; // where the source's top-left pixel lands
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CopiesTheSourceUnscaledAtItsPosition) {
    const PlacementCase& c = GetParam();
    const QImage src = QImage(Fixture(c.file)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(src.size(), QSize(kSrcW, kSrcH));
    Renderer r;
    ExpectPlaced(r.Render(PictureItem(Fixture(c.file), c.W, c.H, c.horizontal, c.vertical), 0), src,
                 c.ox, c.oy);
}

INSTANTIATE_TEST_SUITE_P(
    PictureItem, Placement,
    ::testing::Values(
        // Larger than the area: every placement shows the top-left part.
        PlacementCase{"BmpCentredInSmallerArea", "gradient100x40.bmp", 64, 32, 0, 0, 0, 0},
        PlacementCase{"BmpLeftTopInSmallerArea", "gradient100x40.bmp", 64, 32, 1, 1, 0, 0},
        PlacementCase{"BmpRightBottomInSmallerArea", "gradient100x40.bmp", 64, 32, 2, 2, 0, 0},
        PlacementCase{"BmpCentred", "gradient100x40.bmp", 128, 64, 0, 0, 14, 12},
        PlacementCase{"BmpLeftTop", "gradient100x40.bmp", 128, 64, 1, 1, 0, 0},
        PlacementCase{"BmpRightBottom", "gradient100x40.bmp", 128, 64, 2, 2, 28, 24},
        PlacementCase{"BmpRightTop", "gradient100x40.bmp", 128, 64, 2, 1, 28, 0},
        PlacementCase{"BmpOddMarginsRoundDown", "gradient100x40.bmp", 103, 45, 0, 0, 1, 2},
        PlacementCase{"BmpUnknownCodesGoTopLeft", "gradient100x40.bmp", 128, 64, 7, 9, 0, 0},
        PlacementCase{"JpgCentred", "gradient100x40.jpg", 128, 64, 0, 0, 14, 12},
        PlacementCase{"JpgCentredInSmallerArea", "gradient100x40.jpg", 64, 32, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureItem, FixtureHoldsTheGradient) {
    const QImage src(Fixture("gradient100x40.bmp"));
    EXPECT_EQ(src.pixel(0, 0), Gradient(0, 0));
    EXPECT_EQ(src.pixel(99, 39), Gradient(99, 39));
}

TEST(PictureItem, ZoomBothWaysFillsTheAreaExactly) {
    Renderer r;
    const QImage out = r.Render(PictureItem(Fixture("gradient100x40.bmp"), 64, 32, 3, 3), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = out.pixel(x, y);
            ASSERT_EQ(qBlue(p), 100) << x << "," << y;
            if (x > 0) {
                ASSERT_GT(qRed(p), qRed(out.pixel(x - 1, y)));
            }
            if (y > 0) {
                ASSERT_GT(qGreen(p), qGreen(out.pixel(x, y - 1)));
            }
        }
    // The corners come from the source's corners.
    EXPECT_NEAR(qRed(out.pixel(0, 0)), 50, 2);
    EXPECT_NEAR(qRed(out.pixel(63, 31)), 248, 2);
    EXPECT_NEAR(qGreen(out.pixel(63, 31)), 205, 3);
}

TEST(PictureItem, ZoomOneWayKeepsTheOtherDirectionUnscaled) {
    Renderer r;
    const QImage out = r.Render(PictureItem(Fixture("gradient100x40.bmp"), 64, 64, 3, 0), 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = out.pixel(x, y);
            if (y < 12 || y >= 52) {
                ASSERT_EQ(p & 0xFFFFFF, 0u) << x << "," << y;
            } else {
                ASSERT_EQ(qGreen(p), qGreen(Gradient(0, y - 12))) << x << "," << y;
            }
        }
}

TEST(PictureItem, TableFromSavestrLeavesOutFirstRowAndColumn) {
    const QByteArray bmp = ReadAll(Fixture("gradient100x40.bmp"));
    const QImage src = QImage(Fixture("gradient100x40.bmp")).convertToFormat(QImage::Format_RGB32);
    // The table's file need not exist, and tables are not gamma-corrected.
    TItemParam item = PictureItem(QStringLiteral("/nonexistent/table.xls"), 128, 64);
    item.savestr = QString::fromLatin1(bmp.toBase64());
    item.gammaval = QStringLiteral("3");
    Renderer r;
    ExpectPlaced(r.Render(item, 0), src.copy(1, 1, kSrcW - 1, kSrcH - 1), 14, 12);

    item.Horizontal = 3;
    item.Vertical = 3;
    const QImage zoomed = r.Render(item, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ((zoomed.pixel(x, y) & 0xFFFFFF) == 0, x == 127 || y == 63) << x << "," << y;
    EXPECT_NEAR(qRed(zoomed.pixel(0, 0)), qRed(Gradient(1, 1)), 2);

    item.savestr = QStringLiteral("not a picture");
    EXPECT_TRUE(AllBlack(r.Render(item, 0)));
}

TEST(PictureItem, GammaRaisesEveryComponent) {
    Renderer r;
    TItemParam item = PictureItem(Fixture("gradient100x40.bmp"), 100, 40, 1, 1);
    item.gammaval = QStringLiteral("2");
    // (50, 10, 100): 255 (50/255)^2 = 9.8, 255 (10/255)^2 = 0.39, 255 (100/255)^2 = 39.2
    EXPECT_EQ(r.Render(item, 0).pixel(0, 0), qRgb(10, 0, 39));
    item.gammaval = QStringLiteral("0.5");
    EXPECT_EQ(r.Render(item, 0).pixel(0, 0), qRgb(113, 50, 160));
    // An empty value takes the settings file's gamma.
    item.gammaval.clear();
    r.ctx.DefaultGamma = QStringLiteral("2");
    EXPECT_EQ(r.Render(item, 0).pixel(0, 0), qRgb(10, 0, 39));
    // Track position 0: every component becomes 255.
    item.gammaval = QStringLiteral("0");
    EXPECT_EQ(r.Render(item, 0).pixel(5, 5), qRgb(255, 255, 255));
}

TEST(PictureItem, MissingFileOrOtherContentIsBlack) {
    Renderer r;
    EXPECT_TRUE(AllBlack(r.Render(PictureItem(QStringLiteral("/nonexistent/a.bmp"), 16, 8), 0)));
    EXPECT_TRUE(AllBlack(r.Render(PictureItem(QStringLiteral("/nonexistent/a.gif"), 16, 8), 0)));
    EXPECT_EQ(r.Count(PictureItem(QStringLiteral("/nonexistent/a.gif"), 16, 8), nullptr), 1);
    // Decoders Qt has but a picture item does not show stay black.
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(QImage(Fixture("gradient100x40.bmp")).save(ppm, "PPM"));
    EXPECT_TRUE(AllBlack(r.Render(PictureItem(ppm, 16, 8), 0)));
    EXPECT_TRUE(PictureFileFormat(ppm).isEmpty());
}

// --- Pictures as other programs write them ---------------------------------

// 32 x 16 in four solid quadrants: A B over C D.
constexpr QRgb kQA = qRgb(255, 0, 0), kQB = qRgb(0, 255, 0), kQC = qRgb(0, 0, 255),
               kQD = qRgb(255, 255, 255);

QString WriteQuadrants(const QTemporaryDir& dir) {
    QImage img(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, y < 8 ? (x < 16 ? kQA : kQB) : (x < 16 ? kQC : kQD));
    const QString path = dir.filePath(QStringLiteral("quadrants.png"));
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

// A bottom-up BMP turned into the top-down form: the rows in the opposite
// order and the height negative.
QByteArray TopDown(const QByteArray& bmp) {
    QByteArray out = bmp;
    const auto le32 = [&bmp](int at) {
        return qint32(quint8(bmp[at]) | quint8(bmp[at + 1]) << 8 | quint8(bmp[at + 2]) << 16 |
                      quint32(quint8(bmp[at + 3])) << 24);
    };
    const int offset = le32(10);
    const int width = le32(18);
    const int height = le32(22);
    const int bits = quint8(bmp[28]) | quint8(bmp[29]) << 8;
    const int stride = (width * bits + 31) / 32 * 4;
    EXPECT_GT(height, 0);
    EXPECT_EQ(le32(30), 0) << "compressed BMPs cannot be top-down";
    for (int row = 0; row < height; ++row)
        out.replace(offset + row * stride, stride,
                    bmp.mid(offset + (height - 1 - row) * stride, stride));
    const qint32 negative = -height;
    for (int i = 0; i < 4; ++i)
        out[22 + i] = char(quint32(negative) >> (8 * i) & 0xFF);
    return out;
}

// A phone's photo: the pixels as the sensor stored them and an EXIF
// orientation of 6 (turn a quarter clockwise to view). ImageMagick 6 sets
// the tag only in a file that already has EXIF data, so exiv2 writes it.
QString WriteTurnedJpeg(const QString& source, const QString& out) {
    const QString error = producers::Convert(
        {source, QStringLiteral("-quality"), QStringLiteral("100"), QStringLiteral("JPEG:") + out});
    return error.isEmpty() ? producers::SetExifOrientation(out, 6) : error;
}

struct ProducedCase {
    const char* name;
    QList<const char*> args; // convert's arguments between the source and the output
    const char* format;      // what convert writes ("BMP3", "GIF"), whatever the name says
    const char* output;
    bool topDown;     // turned into a top-down BMP afterwards
    bool quarterTurn; // a JPEG with EXIF orientation 6 instead
    int tolerance;    // JPEG is lossy
};

class Produced : public ::testing::TestWithParam<ProducedCase> {};

// Each file is decoded by its content and, for JPEG, turned as its EXIF
// orientation says; the area (left, top) shows the quadrants.
TEST_P(Produced, RendersByContent) {
    const ProducedCase& c = GetParam();
    QTemporaryDir dir;
    const QString source = WriteQuadrants(dir);
    const QString out = dir.filePath(QLatin1String(c.output));
    const QString written = c.topDown ? dir.filePath(QStringLiteral("bottomup.bmp")) : out;
    if (c.quarterTurn) {
        const QString error = WriteTurnedJpeg(source, written);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    } else {
        QStringList args{source};
        for (const char* a : c.args)
            args += QLatin1String(a);
        args += QLatin1String(c.format) + QLatin1Char(':') + written;
        const QString error = producers::Convert(args);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    if (c.topDown)
        WriteFile(dir, QLatin1String(c.output),
                  TopDown(ReadAll(dir.filePath(QStringLiteral("bottomup.bmp")))));
    EXPECT_FALSE(PictureFileFormat(out).isEmpty());

    Renderer r;
    const TItemParam item = PictureItem(out, 40, 40, 1, 1);
    EXPECT_EQ(r.Count(item, nullptr), 1);
    const QImage shown = r.Render(item, 0);
    struct Probe {
        int x, y;
        QRgb colour;
    };
    const QList<Probe> probes =
        c.quarterTurn ? QList<Probe>{{4, 8, kQC},   {12, 8, kQA},           {4, 24, kQD},
                                     {12, 24, kQB}, {24, 8, qRgb(0, 0, 0)}, {4, 36, qRgb(0, 0, 0)}}
                      : QList<Probe>{{8, 4, kQA},   {24, 4, kQB},           {8, 12, kQC},
                                     {24, 12, kQD}, {36, 4, qRgb(0, 0, 0)}, {8, 24, qRgb(0, 0, 0)}};
    for (const Probe& p : probes) {
        const QRgb got = shown.pixel(p.x, p.y);
        EXPECT_NEAR(qRed(got), qRed(p.colour), c.tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(qGreen(got), qGreen(p.colour), c.tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(qBlue(got), qBlue(p.colour), c.tolerance) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureItem, Produced,
    ::testing::Values(
        ProducedCase{"JpegEnding", {"-quality", "100"}, "JPEG", "photo.jpeg", false, false, 8},
        ProducedCase{"JfifEnding", {"-quality", "100"}, "JPEG", "photo.jfif", false, false, 8},
        ProducedCase{"ExifOrientation6", {}, "JPEG", "phone.jpg", false, true, 8},
        ProducedCase{"BmpNamedGif", {}, "BMP3", "still.gif", false, false, 0},
        ProducedCase{"GifNamedBmp", {}, "GIF", "anim.bmp", false, false, 0},
        ProducedCase{"PngNamedJpg", {}, "PNG", "shot.jpg", false, false, 0},
        ProducedCase{"Png", {}, "PNG", "shot.png", false, false, 0},
        ProducedCase{"BmpRle8",
                     {"-type", "Palette", "-compress", "RLE"},
                     "BMP3",
                     "rle.bmp",
                     false,
                     false,
                     0},
        ProducedCase{"BmpTopDown24", {"-type", "TrueColor"}, "BMP3", "topdown.bmp", true, false, 0},
        ProducedCase{"BmpTopDown8", {"-type", "Palette"}, "BMP3", "topdown8.bmp", true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Produced, RleAndOrientationAreReallyInTheFiles) {
    QTemporaryDir dir;
    const QString source = WriteQuadrants(dir);
    const QString rle = dir.filePath(QStringLiteral("rle.bmp"));
    ASSERT_TRUE(producers::Convert({source, QStringLiteral("-type"), QStringLiteral("Palette"),
                                    QStringLiteral("-compress"), QStringLiteral("RLE"),
                                    QStringLiteral("BMP3:") + rle})
                    .isEmpty());
    EXPECT_EQ(quint8(ReadAll(rle).at(30)), 1); // BI_RLE8
    // Stored as ImageMagick wrote it, with the orientation beside it.
    const QString jpg = dir.filePath(QStringLiteral("phone.jpg"));
    ASSERT_TRUE(WriteTurnedJpeg(source, jpg).isEmpty());
    const QString info = dir.filePath(QStringLiteral("info.txt"));
    ASSERT_TRUE(producers::Convert({jpg, QStringLiteral("-format"),
                                    QStringLiteral("%[EXIF:Orientation] %w x %h"),
                                    QStringLiteral("info:") + info})
                    .isEmpty());
    EXPECT_EQ(QString::fromLatin1(ReadAll(info)).trimmed(), QStringLiteral("6 32 x 16"));
}

// A photo beyond the pixel budget is read in part, in the part of the stored
// picture that shows once it is turned: red with a blue bottom-left quarter
// as stored, so the shown picture's top-left quarter is blue.
TEST(Produced, TurnedPhotoBeyondTheBudgetShowsTheRightPart) {
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("big.jpg"));
    const QString error = producers::Convert(
        {QStringLiteral("-size"), QStringLiteral("8200x4100"), QStringLiteral("xc:red"),
         QStringLiteral("-fill"), QStringLiteral("blue"), QStringLiteral("-draw"),
         QStringLiteral("rectangle 0,2050 4099,4099"), QStringLiteral("JPEG:") + jpg});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(producers::SetExifOrientation(jpg, 6).isEmpty());
    const auto near = [](QRgb got, QRgb want) {
        return std::abs(qRed(got) - qRed(want)) < 24 && std::abs(qGreen(got) - qGreen(want)) < 24 &&
               std::abs(qBlue(got) - qBlue(want)) < 24;
    };
    Renderer r;
    // Unstretched: the top-left 64 x 32 of the turned picture, all blue.
    const QImage part = r.Render(PictureItem(jpg, 64, 32, 1, 1), 0);
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 31), QPoint(63, 31)})
        EXPECT_TRUE(near(part.pixel(p), qRgb(0, 0, 255))) << p.x() << "," << p.y();
    // Stretched both ways: the whole turned picture, scaled while decoding.
    const QImage whole = r.Render(PictureItem(jpg, 32, 64, 3, 3), 0);
    EXPECT_TRUE(near(whole.pixel(4, 8), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(whole.pixel(28, 8), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(whole.pixel(4, 56), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(whole.pixel(28, 56), qRgb(255, 0, 0)));
}

struct AlphaCase {
    int backColor;
    QRgb opaque, half, clear; // the three columns as shown
};

class PngAlpha : public ::testing::TestWithParam<AlphaCase> {};

// Opaque red, half-transparent blue and fully transparent columns: the
// transparent parts show the black around the picture, whatever background
// colour the item stores (the picture panel offers none, and one made in the
// window stores red).
TEST_P(PngAlpha, IsCompositedOnBlack) {
    const AlphaCase& c = GetParam();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    const QString error = producers::Convert(
        {QStringLiteral("-size"), QStringLiteral("9x3"), QStringLiteral("xc:none"),
         QStringLiteral("-fill"), QStringLiteral("rgba(255,0,0,1)"), QStringLiteral("-draw"),
         QStringLiteral("rectangle 0,0 2,2"), QStringLiteral("-fill"),
         QStringLiteral("rgba(0,0,255,0.5)"), QStringLiteral("-draw"),
         QStringLiteral("rectangle 3,0 5,2"), QStringLiteral("PNG32:") + png});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QImage(png).hasAlphaChannel());
    Renderer r;
    TItemParam item = PictureItem(png, 9, 3, 1, 1);
    item.backColor = c.backColor;
    const QImage shown = r.Render(item, 0);
    const QRgb expected[] = {c.opaque, c.half, c.clear};
    for (int x = 0; x < 9; ++x) {
        const QRgb want = expected[x / 3];
        const QRgb got = shown.pixel(x, 1);
        EXPECT_NEAR(qRed(got), qRed(want), 2) << x;
        EXPECT_NEAR(qGreen(got), qGreen(want), 2) << x;
        EXPECT_NEAR(qBlue(got), qBlue(want), 2) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureItem, PngAlpha,
    ::testing::Values(AlphaCase{0, qRgb(255, 0, 0), qRgb(0, 0, 128), qRgb(0, 0, 0)},
                      AlphaCase{1, qRgb(255, 0, 0), qRgb(0, 0, 128), qRgb(0, 0, 0)},
                      AlphaCase{7, qRgb(255, 0, 0), qRgb(0, 0, 128), qRgb(0, 0, 0)}),
    [](const auto& info) { return CaseName(info.index, info.param.backColor); });

// --- Animations -------------------------------------------------------------

TEST(Animation, CountsFramesAndReportsTheFilesDelays) {
    Renderer r;
    QList<int> delays{99};
    EXPECT_EQ(r.Count(PictureItem(Fixture("delays055.gif"), 8, 4), &delays), 3);
    EXPECT_EQ(delays, (QList<int>{0, 5, 5}));
    // Counting draws nothing.
    QImage bitmap;
    RenderPictureItem(r.ctx, r.g, r.p, r.a, PictureItem(Fixture("delays055.gif"), 8, 4), -1,
                      &bitmap);
    EXPECT_TRUE(AllBlack(bitmap));
    // Other kinds are one picture.
    EXPECT_EQ(r.Count(PictureItem(Fixture("gradient100x40.bmp"), 8, 4), &delays), 1);
}

// The fixture: 8 x 4, palette red, green, blue, white; white is transparent.
// Frame 0 is red with a transparent first column, frame 1 a green 4 x 2 patch
// at (2, 1), frame 2 a blue first row over transparent rows.
QRgb ExpectedFrame(int frame, int x, int y) {
    if (frame == 2 && y == 0)
        return qRgb(0, 0, 255);
    if (x == 0)
        return qRgb(0, 0, 0);
    if (frame >= 1 && x >= 2 && x < 6 && y >= 1 && y < 3)
        return qRgb(0, 255, 0);
    return qRgb(255, 0, 0);
}

TEST(Animation, FramesAreComposedAndTransparentPixelsAreBlack) {
    Renderer r;
    const TItemParam item = PictureItem(Fixture("delays055.gif"), 10, 6, 2, 2);
    // Out of order on purpose: going back restarts the decoder.
    for (int frame : {2, 0, 1, 1, 2, 0}) {
        const QImage out = r.Render(item, frame);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const QRgb want =
                    x >= 2 && y >= 2 ? ExpectedFrame(frame, x - 2, y - 2) : qRgb(0, 0, 0);
                ASSERT_EQ(out.pixel(x, y), want) << "frame " << frame << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(AllBlack(r.Render(item, 3)));
}

TEST(Animation, ChangedFileIsReadAgain) {
    QTemporaryDir dir;
    const QString path =
        WriteFile(dir, QStringLiteral("anim.gif"), ReadAll(Fixture("delays055.gif")));
    Renderer r;
    const TItemParam item = PictureItem(path, 8, 4, 1, 1);
    EXPECT_EQ(r.Render(item, 1).pixel(3, 1), qRgb(0, 255, 0));
    const QImage replacement(QImage(Fixture("gradient100x40.bmp")));
    QFile::remove(path);
    ASSERT_TRUE(replacement.save(path, "BMP"));
    // Now a BMP under a GIF name: not an animation, one frame showing the BMP.
    QList<int> delays;
    EXPECT_EQ(r.Count(item, &delays), 1);
    EXPECT_EQ(delays, QList<int>{0});
    EXPECT_EQ(r.Render(item, 0).pixel(0, 0), Gradient(0, 0));
}

// A GIF of 1 x 1 frames, frame i in palette colour i % 3 with delay i % 7.
QByteArray TinyFramesGif(int frames, int screenW = 1, int screenH = 1) {
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8 & 0xFF));
    };
    le16(screenW);
    le16(screenH);
    gif.append(char(0x81)); // global table of 4 entries
    gif.append(2, '\0');
    gif.append(QByteArray::fromHex("ff000000ff000000ffffffff"));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray::fromHex("21f90404"));
        le16(i % 7);
        gif.append(2, '\0');
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(screenW == 1 ? 1 : screenW);
        le16(screenH == 1 ? 1 : screenH);
        gif.append('\0');
        // LZW, 3-bit codes: clear (4), the index, end (5)
        const int bits = 4 | (i % 3) << 3 | 5 << 6;
        gif.append(char(2));
        gif.append(char(0x02));
        gif.append(char(bits & 0xFF));
        gif.append(char(bits >> 8));
        gif.append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

TEST(Animation, ThousandsOfFramesAreReachedInOrder) {
    constexpr int kFrames = 3000;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("many.gif"), TinyFramesGif(kFrames));
    Renderer r;
    const TItemParam item = PictureItem(path, 2, 1, 1, 1);
    QList<int> delays;
    ASSERT_EQ(r.Count(item, &delays), kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(delays[i], i % 7);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int frame : {0, 1, 2, 1500, 2998, 2999})
        ASSERT_EQ(r.Render(item, frame).pixel(0, 0), colours[frame % 3]) << frame;
    EXPECT_TRUE(AllBlack(r.Render(item, kFrames)));
}

// Every pixel of a frame's rectangle is decoded: the frames offered are
// bounded by the pixels their rectangles hold, and by the most frames an item
// holds. A canvas beyond what is decoded at all offers one black frame.
TEST(Animation, DecodingWorkIsBounded) {
    QTemporaryDir dir;
    Renderer r;
    const struct {
        int frames, side, offered;
    } cases[] = {{40, 5792, 1},  {12000, 1, 10000}, {50, 1000, 33},
                 {20, 1000, 20}, {2846, 2000, 8},   {3, 65535, 1}};
    for (const auto& c : cases) {
        const QString path = WriteFile(dir, QStringLiteral("w%1.gif").arg(c.frames),
                                       TinyFramesGif(c.frames, c.side, c.side));
        const TItemParam item = PictureItem(path, 2, 1, 1, 1);
        QList<int> delays;
        EXPECT_EQ(r.Count(item, &delays), c.offered) << c.frames;
        EXPECT_EQ(delays.size(), c.offered);
        // Frame i has colour i % 3 in its first pixel.
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        const QRgb last = r.Render(item, c.offered - 1).pixel(0, 0);
        EXPECT_EQ(last, c.side == 65535 ? qRgb(0, 0, 0) : colours[(c.offered - 1) % 3]) << c.frames;
    }
}

// A frame as Qt's own reader composes it, its transparent parts black.
QImage OverBlack(const QImage& composed) {
    QImage out(composed.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(0, 0, composed);
    return out;
}

// What a frame leaves behind when the next is drawn: nothing taken away, its
// rectangle cleared, or what it covered put back; as Qt's reader composes it,
// except that a cleared rectangle is transparent (black in the area), as
// browsers show it, where Qt's reader fills it with the background colour.
class Disposal : public ::testing::TestWithParam<const char*> {};

TEST_P(Disposal, FramesAreComposedAsQtComposesThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.gif"));
    const QString how = QLatin1String(GetParam());
    ASSERT_EQ(producers::Convert({QStringLiteral("-size"),
                                  QStringLiteral("20x10"),
                                  QStringLiteral("xc:blue"),
                                  QStringLiteral("-dispose"),
                                  how,
                                  QStringLiteral("("),
                                  QStringLiteral("-size"),
                                  QStringLiteral("6x4"),
                                  QStringLiteral("xc:red"),
                                  QStringLiteral("-repage"),
                                  QStringLiteral("20x10+2+3"),
                                  QStringLiteral(")"),
                                  QStringLiteral("("),
                                  QStringLiteral("-size"),
                                  QStringLiteral("5x5"),
                                  QStringLiteral("xc:lime"),
                                  QStringLiteral("-repage"),
                                  QStringLiteral("20x10+10+2"),
                                  QStringLiteral(")"),
                                  QStringLiteral("("),
                                  QStringLiteral("-size"),
                                  QStringLiteral("3x3"),
                                  QStringLiteral("xc:yellow"),
                                  QStringLiteral("-repage"),
                                  QStringLiteral("20x10+4+4"),
                                  QStringLiteral(")"),
                                  QStringLiteral("-loop"),
                                  QStringLiteral("0"),
                                  QStringLiteral("GIF:") + path}),
              QString());
    Renderer r;
    const TItemParam item = PictureItem(path, 20, 10, 1, 1);
    ASSERT_EQ(r.Count(item, nullptr), 4);
    const QRect rects[] = {{0, 0, 20, 10}, {2, 3, 6, 4}, {10, 2, 5, 5}, {4, 4, 3, 3}};
    QRegion cleared;
    QImageReader reader(path, "gif");
    for (int frame = 0; frame < 4; ++frame) {
        QImage composed;
        ASSERT_TRUE(reader.read(&composed)) << frame;
        if (how == QLatin1String("Background") && frame >= 2)
            cleared += rects[frame - 1];
        cleared -= rects[frame];
        const QImage ours = r.Render(item, frame);
        const QImage want = OverBlack(composed);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(ours.pixel(x, y),
                          cleared.contains(QPoint(x, y)) ? qRgb(0, 0, 0) : want.pixel(x, y))
                    << how.toStdString() << " frame " << frame << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Animation, Disposal, ::testing::Values("None", "Background", "Previous"),
                         [](const auto& info) { return std::string(info.param); });

// An interlaced frame's rows come in four passes (ImageMagick's "Line"
// interlace sets the frame's interlace flag).
TEST(Animation, InterlacedFramesAreDecodedRowByRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("i.gif"));
    ASSERT_EQ(producers::Convert({Fixture("gradient100x40.bmp"), QStringLiteral("-interlace"),
                                  QStringLiteral("Line"), QStringLiteral("GIF:") + path}),
              QString());
    QImageReader reader(path, "gif");
    QImage composed;
    ASSERT_TRUE(reader.read(&composed));
    Renderer r;
    EXPECT_EQ(r.Render(PictureItem(path, kSrcW, kSrcH, 1, 1), 0), OverBlack(composed));
}

// A screen recording: 783 frames of 640 x 421, the first whole, the others
// a typed character or a few lines. Every frame is offered; at the
// recording's size each is the frame as Qt's own reader composes it; shrunk
// into a sign's area, each differs from the one before; frames drawn from
// only what changed equal the same frames drawn whole.
TEST(Animation, AScreenRecordingIsReadWhole) {
    constexpr int kFrames = 783;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.gif"));
    ASSERT_EQ(test::MakeRecording(path, kFrames), QString());
    Renderer r;
    const TItemParam whole = PictureItem(path, 640, 421, 1, 1);
    const TItemParam sign = PictureItem(path, 128, 32, 3, 3);
    QList<int> delays;
    ASSERT_EQ(r.Count(whole, &delays), kFrames);
    ASSERT_EQ(delays.size(), kFrames);

    QImageReader reader(path, "gif");
    for (int frame = 0; frame < kFrames; ++frame) {
        QImage composed;
        ASSERT_TRUE(reader.read(&composed)) << frame;
        ASSERT_EQ(r.Render(whole, frame), OverBlack(composed)) << "frame " << frame;
    }
    EXPECT_FALSE(reader.canRead());

    QList<QImage> shrunk;
    for (int frame = 0; frame < kFrames; ++frame) {
        shrunk.append(r.Render(sign, frame));
        if (frame > 0) {
            ASSERT_NE(shrunk[frame], shrunk[frame - 1]) << "frame " << frame;
        }
    }
    EXPECT_NE(shrunk[kFrames - 1], shrunk[123]);
    // Back to an earlier frame (the decoder starts again), and the last frame
    // drawn whole after another item's picture of it.
    EXPECT_EQ(r.Render(sign, 500), shrunk[500]);
    r.Render(whole, kFrames - 1);
    EXPECT_EQ(r.Render(sign, kFrames - 1), shrunk[kFrames - 1]);

    // A cancelled rendering stops between frames and leaves the area black;
    // the next one goes on from where it stopped.
    std::atomic<bool> cancel{true};
    r.ctx.Cancel = &cancel;
    EXPECT_TRUE(AllBlack(r.Render(sign, 400)));
    cancel = false;
    EXPECT_EQ(r.Render(sign, 400), shrunk[400]);
}

// --- Damaged and oversized files -------------------------------------------

struct DamagedCase {
    const char* name;
    const char* fixture; // cut from this fixture...
    double keep;         // ...keeping this share of its bytes
    const char* suffix;  // written under this ending
    bool black;          // the area must stay black
};

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(Damaged, GivesAnAreaSizedPictureWithoutCrashing) {
    const DamagedCase& c = GetParam();
    const QByteArray whole = ReadAll(Fixture(c.fixture));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("cut") + QLatin1String(c.suffix),
                                   whole.left(qsizetype(whole.size() * c.keep)));
    Renderer r;
    for (int h = 0; h < 4; ++h) {
        const TItemParam item = PictureItem(path, 32, 16, h, h);
        QList<int> delays;
        const int n = r.Count(item, &delays);
        ASSERT_GE(n, 1);
        ASSERT_EQ(delays.size(), QString::fromLatin1(c.suffix) == QLatin1String(".gif") ? n : 0);
        for (int frame = 0; frame <= n; ++frame) {
            const QImage out = r.Render(item, frame);
            if (c.black) {
                ASSERT_TRUE(AllBlack(out)) << "frame " << frame;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureItem, Damaged,
    ::testing::Values(DamagedCase{"EmptyBmp", "gradient100x40.bmp", 0.0, ".bmp", true},
                      DamagedCase{"BmpHeaderCut", "gradient100x40.bmp", 0.003, ".bmp", true},
                      DamagedCase{"BmpHalf", "gradient100x40.bmp", 0.5, ".bmp", false},
                      DamagedCase{"BmpLastByteMissing", "gradient100x40.bmp", 0.9999, ".bmp",
                                  false},
                      DamagedCase{"EmptyJpg", "gradient100x40.jpg", 0.0, ".jpg", true},
                      DamagedCase{"JpgHeaderCut", "gradient100x40.jpg", 0.01, ".jpg", true},
                      DamagedCase{"JpgHalf", "gradient100x40.jpg", 0.5, ".jpg", false},
                      DamagedCase{"EmptyGif", "delays055.gif", 0.0, ".gif", true},
                      DamagedCase{"GifHeaderCut", "delays055.gif", 0.08, ".gif", true},
                      DamagedCase{"GifInFirstFrame", "delays055.gif", 0.3, ".gif", true},
                      DamagedCase{"GifInLastFrame", "delays055.gif", 0.9, ".gif", false},
                      DamagedCase{"GifWithoutTrailer", "delays055.gif", 0.995, ".gif", false},
                      DamagedCase{"BmpBytesAsGif", "gradient100x40.bmp", 1.0, ".gif", false},
                      DamagedCase{"GifBytesAsJpg", "delays055.gif", 1.0, ".jpg", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Damaged, GarbageAfterTheHeaderIsSurvived) {
    QTemporaryDir dir;
    Renderer r;
    for (const char* name : {"gradient100x40.bmp", "gradient100x40.jpg", "delays055.gif"}) {
        QByteArray bytes = ReadAll(Fixture(name));
        for (qsizetype i = 30; i < bytes.size(); i += 7)
            bytes[i] = char(bytes[i] ^ 0x5A);
        const QString path = WriteFile(dir, QStringLiteral("x") + QLatin1String(name), bytes);
        const TItemParam item = PictureItem(path, 32, 16);
        const int n = r.Count(item, nullptr);
        for (int frame = 0; frame < n; ++frame)
            r.Render(item, frame);
    }
}

QByteArray HugeBmpHeader() {
    QByteArray bmp("BM");
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::Append);
    QDataStream s(&buffer);
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 rowBytes = 20000 * 3;
    s << quint32(54 + rowBytes * 20000) << quint32(0) << quint32(54);
    s << quint32(40) << qint32(20000) << qint32(20000) << quint16(1) << quint16(24) << quint32(0)
      << quint32(rowBytes * 20000) << qint32(3780) << qint32(3780) << quint32(0) << quint32(0);
    return bmp;
}

QByteArray HugeJpeg() {
    QByteArray jpg = ReadAll(Fixture("gradient100x40.jpg"));
    // Start of frame: FF C0 length(2) precision(1) height(2) width(2)
    const qsizetype sof = jpg.indexOf(QByteArray::fromHex("ffc0"));
    EXPECT_GT(sof, 0);
    if (sof > 0)
        jpg.replace(sof + 5, 4, QByteArray::fromHex("4e204e20"));
    return jpg;
}

struct HugeCase {
    const char* name;
    QByteArray (*bytes)();
    const char* suffix;
    int horizontal, vertical;
    bool black;
};

class Huge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(Huge, IsRefusedOrReadOnlyInTheVisiblePart) {
    const HugeCase& c = GetParam();
    QTemporaryDir dir;
    const QString path =
        WriteFile(dir, QStringLiteral("huge") + QLatin1String(c.suffix), c.bytes());
    Renderer r;
    const TItemParam item = PictureItem(path, 64, 32, c.horizontal, c.vertical);
    const int n = r.Count(item, nullptr);
    for (int frame = 0; frame < n; ++frame) {
        const QImage out = r.Render(item, frame);
        if (c.black) {
            EXPECT_TRUE(AllBlack(out));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureItem, Huge,
    ::testing::Values(
        HugeCase{"BmpCentred", HugeBmpHeader, ".bmp", 0, 0, true},
        HugeCase{"BmpZoomed", HugeBmpHeader, ".bmp", 3, 3, true},
        HugeCase{"GifCentred", [] { return TinyFramesGif(2, 20000, 20000); }, ".gif", 0, 0, true},
        HugeCase{"GifZoomed", [] { return TinyFramesGif(2, 20000, 20000); }, ".gif", 3, 3, true},
        HugeCase{"JpgCentred", HugeJpeg, ".jpg", 0, 0, false},
        HugeCase{"JpgZoomed", HugeJpeg, ".jpg", 3, 3, false},
        HugeCase{"JpgZoomedOneWay", HugeJpeg, ".jpg", 3, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication, 0, [] {
    // The damaged files make the decoders complain on purpose.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
});
