/*
 * Checks the fonts used for LED pictures. It confirms that the required faces are installed and
 * that LedPixelSize turns point sizes into pixel sizes at 96 dots per inch, within a floor and a
 * ceiling. It also checks that LedFont maps the requested face names to installed families at that
 * pixel size, drawing only pure black and white pixels, and that it keeps the fixed-pitch, italic
 * and underline styles. kProgram at the end runs the suites under a GUI application with the
 * kLedFonts setting.
 */
#include "render/fontmap.h"
#include "support/testmain.h"
#include "testnames.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values in failure messages as quoted text instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

// Without these faces every picture differs from what the tests and the signs
// expect, so their absence is a failure, never a silent substitute.
TEST(LedFonts, RequiredFontsAreInstalled) {
    // RequiredFontsPresent fills this list with the families it could not find, so the failure
    // message names them.
    QStringList missing;
    EXPECT_TRUE(RequiredFontsPresent(&missing)) << "missing fonts, family (Debian package): "
                                                << missing.join(QStringLiteral(", ")).toStdString();
}

struct PixelCase {
    qreal points;
    int pixels;
};

class LedPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(LedPixels, AreNinetySixDotsPerInch) {
    EXPECT_EQ(LedPixelSize(GetParam().points), GetParam().pixels);
}

// Pixels are points × 96 / 72, rounded. For example, 12 gives 16, 10.5 gives 14, and 11 gives
// 14.67, which rounds to 15. A size of 0 still gives 1 pixel, and 1e9 is capped at 4096.
INSTANTIATE_TEST_SUITE_P(Sizes, LedPixels,
                         ::testing::Values(PixelCase{12, 16}, PixelCase{9, 12}, PixelCase{10.5, 14},
                                           PixelCase{11, 15}, PixelCase{72, 96}, PixelCase{0, 1},
                                           PixelCase{1e9, 4096}),
                         [](const auto& i) { return quorlin::CaseName(i.index, i.param.points); });

struct FaceCase {
    // The requested face name in UTF-16. It may be Chinese, empty or unknown.
    const char16_t* face;
    qreal points;
    bool bold;
    // The family QFontInfo must report once the request is resolved.
    const char* family;
};

class LedFaces : public ::testing::TestWithParam<FaceCase> {};

// Pure black and white only: antialiasing would leave grey edge pixels that
// the LED conversion turns into stray dots.
TEST_P(LedFaces, ResolveToTheMappedFamilyAndDrawWithoutGrey) {
    const FaceCase& c = GetParam();
    // The two trailing flags are the styles checked in CarriesStyle. Both are off here, so only
    // face, size and weight matter.
    const QFont font = LedFont(QString::fromUtf16(c.face), c.points, c.bold, false, false);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QLatin1String(c.family));
    EXPECT_EQ(info.pixelSize(), LedPixelSize(c.points));
    EXPECT_EQ(info.bold(), c.bold);

    const int px = LedPixelSize(c.points);
    // Four glyph heights wide and two high leaves room for the mixed Chinese and Latin text,
    // including the descender of g.
    QImage image(px * 4, px * 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("宋A体g"));
    painter.end();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // ASSERT stops at the first grey pixel, so one bad glyph does not flood the log.
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255))
                << "grey pixel at " << x << "," << y;
            lit += p == qRgb(255, 255, 255);
        }
    }
    // Requiring more lit pixels than one glyph height shows that text was really drawn, not just a
    // black image left unchanged.
    EXPECT_GT(lit, px);
}

// The empty face resolves like 宋体 at 12 points. Unknown names and outline faces fall back to the
// sharp Zen Hei family. Western names map to their Liberation equivalents regardless of letter
// case.
INSTANTIATE_TEST_SUITE_P(
    Faces, LedFaces,
    ::testing::Values(FaceCase{u"宋体", 12, false, "WenQuanYi Bitmap Song"},
                      FaceCase{u"宋体", 9, false, "WenQuanYi Bitmap Song"},
                      FaceCase{u"SimSun", 11, false, "WenQuanYi Bitmap Song"},
                      FaceCase{u"", 12, false, "WenQuanYi Bitmap Song"},
                      // No bitmap strike at 27 px, and none in bold.
                      FaceCase{u"宋体", 20, false, "WenQuanYi Zen Hei Sharp"},
                      FaceCase{u"宋体", 12, true, "WenQuanYi Zen Hei Sharp"},
                      FaceCase{u"黑体", 12, false, "WenQuanYi Zen Hei Sharp"},
                      FaceCase{u"No Such Face", 12, false, "WenQuanYi Zen Hei Sharp"},
                      // Installed outline faces lose strokes without antialiasing.
                      FaceCase{u"WenQuanYi Zen Hei", 10, false, "WenQuanYi Zen Hei Sharp"},
                      FaceCase{u"DejaVu Sans", 12, false, "WenQuanYi Zen Hei Sharp"},
                      FaceCase{u"Liberation Sans", 10, false, "Liberation Sans"},
                      FaceCase{u"WenQuanYi Bitmap Song", 9, false, "WenQuanYi Bitmap Song"},
                      FaceCase{u"Times New Roman", 12, false, "Liberation Serif"},
                      FaceCase{u"times new roman", 24, true, "Liberation Serif"},
                      FaceCase{u"Arial", 12, false, "Liberation Sans"},
                      FaceCase{u"Terminal", 12, false, "Liberation Mono"}),
    [](const auto& i) {
        return quorlin::CaseName(i.index, i.param.face, i.param.points, i.param.bold);
    });

// Terminal resolves to Liberation Mono, whose glyphs all have one advance width.
TEST(LedFonts, TerminalIsFixedPitch) {
    EXPECT_TRUE(
        QFontInfo(LedFont(QStringLiteral("Terminal"), 12, false, false, false)).fixedPitch());
}

TEST(LedFonts, CarriesStyle) {
    const QFontInfo info(LedFont(QStringLiteral("Times New Roman"), 12, false, true, true));
    EXPECT_TRUE(info.italic());
    // The underline flag is read from the QFont itself, not from the resolved QFontInfo.
    EXPECT_TRUE(LedFont(QStringLiteral("宋体"), 12, false, false, true).underline());
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
