/*
 * Tests BitmapToRowPlanes and BitmapToGreyPlanes, which pack a picture into bit planes for a W × H
 * area with C colours, one bit per pixel, leftmost pixel in the high bit. Each output is compared
 * with Reference, a plain pixel-by-pixel version of the same packing, on every code path
 * LedDataPaths reports. The tests use fixed pictures with worked byte values and a randomised
 * suite over image formats, widths and thresholds. Smaller tests cover empty sizes, pixels outside
 * the image and the ModelCode and LayoutSelector tables.
 */
#include "render/pictodata.h"
#include "testnames.h"

#include <QColor>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace quorlin;

namespace {

// Builds a byte array from small integers; each value is narrowed to char, so 0x80 and above are
// stored as their byte pattern.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QImage Black(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The conversion written down as plainly as possible, one pixel at a time.
struct Reference {
    QImage image; // RGB32
    // W and H are the target area, which may be larger or smaller than image; C is the number of
    // colour planes, 1 to 3.
    int W, H, C;

    QRgb Pixel(int x, int y) const {
        // Pixels outside the image count as black, so a small picture leaves the rest of the area
        // dark unless T is below 0.
        if (x < image.width() && y < image.height())
            return image.pixel(x, y);
        return qRgb(0, 0, 0);
    }
    // Bytes per row in one plane, W rounded up to whole bytes: W = 12 gives 2, W = 8 gives 1.
    qsizetype B() const { return (W - 1) / 8 + 1; }

    QByteArray RowPlanes(int T) const {
        QByteArray out(H * B() * C, '\0');
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QRgb p = Pixel(x, y);
                bool on[3];
                if (C == 1) {
                    // With one colour, the whole colour number red + 256 green + 65536 blue is
                    // compared. For example, qRgb(10, 1, 0) is 266, which is over 64, so the pixel
                    // is lit.
                    on[0] = qRed(p) + 256LL * qGreen(p) + 65536LL * qBlue(p) > T;
                } else {
                    on[0] = qRed(p) > T;
                    on[1] = qGreen(p) > T;
                    on[2] = qBlue(p) > T;
                }
                for (int c = 0; c < C; ++c)
                    if (on[c])
                        out[(C * y + c) * B() + x / 8] |= char(0x80 >> (x % 8));
            }
        return out;
    }

    QByteArray GreyPlanes() const {
        // P is the size of one full bit plane; eight of them follow one another.
        const qsizetype P = H * B() * C;
        QByteArray out(8 * P, '\0');
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QRgb p = Pixel(x, y);
                const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
                for (int c = 0; c < C; ++c)
                    for (int e = 0; e < 8; ++e)
                        if (v[c] & (0x80 >> e))
                            out[e * P + (C * y + c) * B() + x / 8] |= char(0x80 >> (x % 8));
            }
        return out;
    }
};

TEST(PicToData, TwoColourRowPlanesRedThenGreen) {
    QImage image = Black(16, 1);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(9, 0, qRgb(255, 255, 0));
    // Red at pixel 0 sets 0x80 in the red row. Yellow at pixel 9 sets 0x40 in both the red and
    // green rows at byte 1, giving 80 40 00 40.
    EXPECT_EQ(BitmapToRowPlanes(image, 16, 1, 2, 64), Bytes({0x80, 0x40, 0x00, 0x40}));
}

class SingleColourPixel : public ::testing::TestWithParam<std::tuple<QRgb, int>> {};

TEST_P(SingleColourPixel, ComparesTheWholeColourNumber) {
    const auto [rgb, expected] = GetParam();
    QImage image = Black(8, 1);
    image.setPixel(0, 0, rgb);
    EXPECT_EQ(BitmapToRowPlanes(image, 8, 1, 1, 64), Bytes({expected}));
}

INSTANTIATE_TEST_SUITE_P(
    PicToData, SingleColourPixel,
    ::testing::Values(std::make_tuple(qRgb(10, 1, 0), 0x80), std::make_tuple(qRgb(64, 0, 0), 0x00),
                      std::make_tuple(qRgb(65, 0, 0), 0x80), std::make_tuple(qRgb(0, 0, 1), 0x80)),
    [](const auto& i) {
        return quorlin::CaseName(i.index, QString::number(std::get<0>(i.param), 16));
    });

TEST(PicToData, PositionsBeyondWidthStayOff) {
    // Even when every pixel is on (T = -1 lights black too) the low four bits
    // of each second byte stay 0.
    QImage image(12, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int T : {64, -1}) {
        // W = 12 gives rows of FF F0. Three colours over two rows make six such rows.
        EXPECT_EQ(BitmapToRowPlanes(image, 12, 2, 3, T), QByteArray("\xFF\xF0", 2).repeated(6));
    }
    // White sets all eight bits, so 8 planes × 2 rows × 2 bytes give FF F0 sixteen times.
    EXPECT_EQ(BitmapToGreyPlanes(image, 12, 2, 1), QByteArray("\xFF\xF0", 2).repeated(16));
}

TEST(PicToData, GreyPlanesCarryOneBitEach) {
    QImage image = Black(8, 1);
    image.setPixel(0, 0, qRgb(0xA5, 0, 0));
    // 0xA5 is 10100101, so planes 0, 2, 5 and 7 get the bit.
    EXPECT_EQ(BitmapToGreyPlanes(image, 8, 1, 1),
              Bytes({0x80, 0x00, 0x80, 0x00, 0x00, 0x80, 0x00, 0x80}));
}

TEST(PicToData, GreyPlaneOffsets) {
    QImage image = Black(8, 2);
    image.setPixel(0, 1, qRgb(0, 0, 1));
    // B = 1 and P = 6, giving 48 bytes in all. Blue bit 0 of pixel (0, 1) goes to plane 7 at row
    // 1, colour 2: 7·6 + 3 + 2 = 47.
    const QByteArray data = BitmapToGreyPlanes(image, 8, 2, 3);
    ASSERT_EQ(data.size(), 48);
    QByteArray expected(48, '\0');
    expected[47] = char(0x80);
    EXPECT_EQ(data, expected);
}

TEST(PicToData, Threshold254LightsOnly255) {
    QImage image = Black(8, 1);
    image.setPixel(0, 0, qRgb(255, 254, 255));
    image.setPixel(1, 0, qRgb(254, 255, 0));
    // Only components of exactly 255 exceed 254, so pixel 0 lights red and blue and pixel 1 lights
    // green.
    EXPECT_EQ(BitmapToRowPlanes(image, 8, 1, 3, 254), Bytes({0x80, 0x40, 0x80}));
}

TEST(PicToData, MissingPixelsAreBlack) {
    QImage image(4, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(BitmapToRowPlanes(image, 16, 2, 1, 64), Bytes({0xF0, 0x00, 0x00, 0x00}));
    // With T = −1 even the black pixels outside the 4 × 1 image are lit.
    EXPECT_EQ(BitmapToRowPlanes(image, 16, 2, 1, -1), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(BitmapToRowPlanes(QImage(), 8, 1, 2, -1), Bytes({0xFF, 0xFF}));
    // W = 9 needs 2 bytes per row, so 8 planes of 2 bytes give 16 zero bytes.
    EXPECT_EQ(BitmapToGreyPlanes(QImage(), 9, 1, 1), QByteArray(16, '\0'));
}

TEST(PicToData, NoSizeGivesNoData) {
    const QImage image = Black(8, 8);
    // A zero or negative width or height yields an empty array from both functions.
    for (auto [W, H] : {std::pair{0, 8}, {8, 0}, {-8, 8}, {8, -1}}) {
        EXPECT_TRUE(BitmapToRowPlanes(image, W, H, 1, 64).isEmpty());
        EXPECT_TRUE(BitmapToGreyPlanes(image, W, H, 3).isEmpty());
    }
}

TEST(PicToData, ModelCodesAndLayouts) {
    const std::vector<std::tuple<int, int, int>> table = {
        {0, 0x87, 2}, {1, 0xC0, 3}, {2, 0xC1, 4}, {3, 0x90, 2}, {4, 0x87, 2}, {-1, 0x87, 2}};
    for (auto [mode, code, selector] : table) {
        EXPECT_EQ(ModelCode(mode), code) << mode;
        EXPECT_EQ(LayoutSelector(ModelCode(mode)), selector) << mode;
    }
}

TEST(PicToData, PathsOfThisCpu) {
    const QList<LedDataPath> paths = LedDataPaths();
    ASSERT_FALSE(paths.isEmpty());
    // The scalar path is always listed first. On x86-64 SSE2 is always present, and AVX2 is listed
    // exactly when the CPU reports it.
    EXPECT_EQ(paths.front(), LedDataPath::Scalar);
#if defined(__x86_64__) && defined(__GNUC__)
    EXPECT_TRUE(paths.contains(LedDataPath::Sse2));
    EXPECT_EQ(paths.contains(LedDataPath::Avx2), bool(__builtin_cpu_supports("avx2")));
#endif
}

// Random pictures against the reference, on every code path this CPU runs:
// widths around the 8-, 16-, 32-, 64- and 256-pixel steps, pictures smaller and
// larger than W x H, and formats that need a conversion first.
using RandomCase = std::tuple<QImage::Format, int /*W*/, int /*C*/>;

class PicToDataRandom : public ::testing::TestWithParam<RandomCase> {};

int Component(QRandomGenerator& rng) {
    static const int kEdges[] = {0, 1, 63, 64, 65, 127, 128, 129, 253, 254, 255};
    // One third zeros, one third values at and around the thresholds tested, and one third
    // uniform, so comparisons at the edges are hit often.
    switch (rng.bounded(3)) {
    case 0:
        return 0;
    case 1:
        return kEdges[rng.bounded(int(std::size(kEdges)))];
    default:
        return rng.bounded(256);
    }
}

QImage RandomPicture(QImage::Format format, int w, int h, QRandomGenerator& rng) {
    // Indexed pictures get a random 256-entry palette. Other formats start as ARGB32 with random
    // alpha and are converted, so each function's own conversion is exercised.
    if (format == QImage::Format_Indexed8) {
        QImage image(w, h, format);
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours.append(qRgb(Component(rng), Component(rng), Component(rng)));
        image.setColorTable(colours);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, uint(rng.bounded(256)));
        return image;
    }
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(Component(rng), Component(rng), Component(rng), Component(rng)));
    return image.convertToFormat(format);
}

TEST_P(PicToDataRandom, MatchesReference) {
    const auto [format, W, C] = GetParam();
    // A seed made from the parameters makes any failure repeat exactly.
    QRandomGenerator rng(quint32(W * 31 + C * 7 + int(format)));
    // The picture is exactly W × H, smaller, or larger. The max(1, …) calls keep narrow cases such
    // as W = 1 at a positive size.
    for (auto [dw, dh] : {std::pair{0, 0}, {-5, -1}, {3, 2}}) {
        const int H = 1 + rng.bounded(4);
        const QImage image = RandomPicture(format, std::max(1, W + dw), std::max(1, H + dh), rng);
        // The reference reads the same picture after Qt's RGB32 conversion.
        const Reference ref{image.convertToFormat(QImage::Format_RGB32), W, H, C};

        std::vector<int> thresholds = {-1, 0, 1, 64, 127, 128, 200, 254, 255};
        if (C == 1) {
            // The whole colour number: thresholds at and just below real pixels.
            for (int i = 0; i < 4; ++i) {
                const QRgb p = ref.Pixel(rng.bounded(W), rng.bounded(H));
                const int n = qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
                // At n − 1 the chosen pixel must light, and at n it must not.
                thresholds.insert(thresholds.end(), {n, n - 1});
            }
            // 16777215 is the largest colour number, so nothing lights. At 16777214 only pure
            // white lights.
            thresholds.insert(thresholds.end(), {256, 65535, 70000, 16777214, 16777215});
        }
        const QByteArray grey = ref.GreyPlanes();
        for (LedDataPath path : LedDataPaths()) {
            for (int T : thresholds)
                ASSERT_EQ(BitmapToRowPlanes(image, W, H, C, T, path), ref.RowPlanes(T))
                    << "path " << int(path) << " T=" << T << " H=" << H << " image "
                    << image.width() << "x" << image.height();
            ASSERT_EQ(BitmapToGreyPlanes(image, W, H, C, path), grey)
                << "path " << int(path) << " H=" << H << " image " << image.width() << "x"
                << image.height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PicToData, PicToDataRandom,
    ::testing::Combine(::testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32,
                                         QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                                         QImage::Format_Indexed8),
                       ::testing::Values(1, 7, 8, 12, 15, 16, 17, 31, 33, 63, 64, 65, 100, 255, 256,
                                         257, 513, 777),
                       ::testing::Values(1, 2, 3)),
    [](const auto& i) {
        return quorlin::CaseName(i.index, std::get<0>(i.param), std::get<1>(i.param),
                                 std::get<2>(i.param));
    });

} // namespace
