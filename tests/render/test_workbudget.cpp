/*
 * Checks the render budgets. The tests check how many frames BudgetedFrameCount keeps for an RTF
 * text item or a GIF animation, and what it writes into its out string when it cuts, and they
 * check when SendWorkRefusal turns down a whole group. Each test builds the group, page, area and
 * item parameters by hand and passes them with a RenderContext whose Language is 1. The animation
 * tests first write their GIF files into a temporary directory. main prepares the LED fonts and a
 * Qt GUI application before any test runs.
 */
#include "render/fontmap.h"
#include "render/workbudget.h"

#include "model/limits.h"
#include "recording.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// One text case: the item's size, how many one-letter lines its RTF holds, the frame count
// expected back, and whether a cut message is expected.
struct BudgetCase {
    const char* name;
    int width, height;
    int lines; // "Terminal" 12 pt: 18 px a line
    int kept;
    bool cut;
};

class FrameBudget : public testing::TestWithParam<BudgetCase> {};

// An item's frames are bounded by the documented limit and by what drawing
// them at the item's size costs; a cut is said in words.
TEST_P(FrameBudget, CutsWhatCostsTooMuchAndSaysSo) {
    const BudgetCase& c = GetParam();
    TGroupParam g;
    g.GroupName = QStringLiteral("grp");
    TPageParam p;
    p.pagename = QStringLiteral("pg");
    TItemScrParam a;
    a.ItemscrName = QStringLiteral("ar");
    a.Width = c.width;
    a.Height = c.height;
    TItemParam item;
    item.ItemName = QStringLiteral("it");
    item.ItemType = 1;
    item.Width = c.width;
    item.Height = c.height;
    item.Vertical = 1;
    // Builds `lines` paragraphs of one letter each: lines - 1 copies of "A\par " and a closing
    // "A}". With 5 lines at 18 px a line the text is 90 px tall, which a 40 px item shows in 3
    // sub-pages, the count the first case expects.
    item.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                               "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 ") +
                QStringLiteral("A\\par ").repeated(c.lines - 1) + QStringLiteral("A}");
    RenderContext ctx;
    ctx.Language = 1;
    // Starts non-empty, so the check below also proves that an uncut item clears the message
    // rather than leaving it as it was.
    QString cut = QStringLiteral("stale");
    EXPECT_EQ(BudgetedFrameCount(ctx, g, p, a, item, &cut), c.kept);
    EXPECT_EQ(!cut.isEmpty(), c.cut) << cut.toStdString();
    // The message must name group, page, area and item joined by " / ", then the kept count.
    if (c.cut) {
        EXPECT_TRUE(
            cut.startsWith(QStringLiteral("grp / pg / ar / it: only the first %1 of ").arg(c.kept)))
            << cut.toStdString();
    }
}

// The third case expects the draw budget divided by one frame's pixels, 8192 x 64 = 524288. The
// last argument names each case by its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBudget,
    testing::Values(BudgetCase{"SmallTextKeepsEverySubPage", 64, 40, 5, 3, false},
                    BudgetCase{"BeyondTheFrameLimit", 64, 40, 24000, kMaxFrames, true},
                    BudgetCase{"WideTextCutByItsDrawingCost", 8192, 64, 2000,
                               int(kItemDrawBudget / (8192 * 64)), true}),
    [](const testing::TestParamInfo<BudgetCase>& i) { return std::string(i.param.name); });

// A GIF of `frames` frames on a logical screen of side x side pixels.
QByteArray FramesGif(int frames, int side) {
    // GIF header and logical screen size, little-endian as GIF stores them. The flags byte 0x81
    // announces a global colour table of four entries, the 12 palette bytes that follow the two
    // zero bytes.
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8 & 0xFF));
    };
    le16(side);
    le16(side);
    gif.append(char(0x81));
    gif.append(2, '\0');
    gif.append(QByteArray::fromHex("ff000000ff000000ffffffff"));
    for (int i = 0; i < frames; ++i) {
        // Each frame is a graphic control extension, then an image descriptor (0x2C) covering the
        // whole screen at offset 0,0, with no local colour table.
        gif.append(QByteArray::fromHex("21f904040a000000"));
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(side);
        le16(side);
        gif.append('\0');
        // Image data with LZW minimum code size 2, so codes are 3 bits: clear (4), one pixel index
        // i % 3, end (5), packed low bits first into one 2-byte sub-block. For i = 1: 4 | 8 | 320
        // = 332, giving bytes 0x4C, 0x01.
        const int bits = 4 | (i % 3) << 3 | 5 << 6;
        gif.append(char(2));
        gif.append(char(0x02));
        gif.append(char(bits & 0xFF));
        gif.append(char(bits >> 8));
        // Zero-length sub-block ending this frame's image data.
        gif.append('\0');
    }
    // 0x3B is the GIF trailer.
    gif.append(char(0x3B));
    return gif;
}

// An item of type 2 whose text is the GIF path; the cases differ only in file and size.
TItemParam AnimationItem(const QString& path, int width, int height) {
    TItemParam item;
    item.ItemName = QStringLiteral("anim");
    item.ItemType = 2;
    item.Width = width;
    item.Height = height;
    item.Horizontal = item.Vertical = 3;
    item.text = path;
    item.gammaval = QStringLiteral("1");
    return item;
}

// The decoder offers only the frames its budget decodes, and nothing of a
// canvas too large to decode at all; either is said in words.
TEST(AnimationBudget, ACutAnimationIsSaidInWords) {
    QTemporaryDir dir;
    // For 50 one-megapixel frames, kept is the work budget divided by one frame's pixels, and the
    // expected message names 33, so the two must agree. The 20-frame case is expected whole with
    // nothing said, and a 65535 side is expected to be refused for decoding while still counting
    // one frame.
    const struct {
        int frames, side, kept;
        const char* said; // empty: nothing is said
    } cases[] = {
        {50, 1000, int(kMaxGifWork / (1000 * 1000)),
         "anim: at most the first 33 frames of the animation (of 50) are used"},
        {20, 1000, 20, ""},
        {3, 65535, 1,
         "anim: the animation's pictures are 65535 x 65535 pixels, too large to decode"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("a%1-%2.GIF").arg(c.frames).arg(c.side));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FramesGif(c.frames, c.side));
        f.close();
        TGroupParam g;
        TPageParam p;
        TItemScrParam a;
        RenderContext ctx;
        ctx.Language = 1;
        QString cut;
        EXPECT_EQ(BudgetedFrameCount(ctx, g, p, a, AnimationItem(path, 64, 32), &cut), c.kept)
            << c.frames;
        // contains("") is true for any string, so for the silent case this line passes trivially
        // and the next check carries it.
        EXPECT_EQ(cut.contains(QLatin1String(c.said)), true) << cut.toStdString();
        EXPECT_EQ(cut.isEmpty(), *c.said == 0) << cut.toStdString();
    }
}

// A long screen recording is sent whole, in a sign's area and at its own size.
TEST(AnimationBudget, AScreenRecordingIsKeptWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.GIF"));
    // An empty return means the 783-frame recording was written.
    ASSERT_EQ(test::MakeRecording(path, 783), QString());
    // Both a small area and the recording's own size must keep all 783 frames, and the stale
    // message must be cleared.
    for (const QSize size : {QSize(128, 32), QSize(640, 421)}) {
        TGroupParam g;
        TPageParam p;
        TItemScrParam a;
        RenderContext ctx;
        ctx.Language = 1;
        QString cut = QStringLiteral("stale");
        EXPECT_EQ(BudgetedFrameCount(ctx, g, p, a, AnimationItem(path, size.width(), size.height()),
                                     &cut),
                  783);
        EXPECT_EQ(cut, QString());
    }
}

// A send whose drawing exceeds its budget is refused as a whole.
TEST(SendBudget, RefusesAGroupThatDrawsTooMuch) {
    TGroupParam g;
    g.GroupName = QStringLiteral("big");
    TPageParam p;
    TItemScrParam a;
    TItemParam item;
    item.Width = 4096;
    item.Height = 256;
    // 10 x 4096 x 256 = 10485760 pixels of work for this one-page group.
    item.txtPageCount = 9; // one megapixel a frame, ten frames
    a.items.append(item);
    p.areas.append(a);
    g.pages.append(p);
    EXPECT_EQ(GroupDrawWork(g), std::int64_t{10} * 4096 * 256);
    EXPECT_TRUE(SendWorkRefusal(g, 1).isEmpty());
    // Enough copies of the page that sends times one page's work exceeds kSendDrawBudget, since
    // the integer quotient plus one always passes it.
    const int sends = int(kSendDrawBudget / GroupDrawWork(g)) + 1;
    for (int i = 1; i < sends; ++i)
        g.pages.append(p);
    const QString why = SendWorkRefusal(g, 1);
    EXPECT_TRUE(why.startsWith(QStringLiteral("Group \"big\" needs "))) << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("Nothing was sent."))) << why.toStdString();
}

} // namespace
} // namespace quorlin

int main(int argc, char** argv) {
    // QT_QPA_PLATFORM is set to offscreen only when unset and before QGuiApplication is built, so
    // tests run without a display while an explicit choice still wins.
    quorlin::PrepareLedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
