#include "edit/pictureitemops.h"
#include "support/testmain.h"
#include "testnames.h"

#include "lang/labeltables.h"
#include "render/picturerender.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

QString Fixture(const char* name) {
    return QStringLiteral(QUORLIN_TEST_DATA "/pictures/") + QLatin1String(name);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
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

struct Renderer {
    RenderContext ctx;
    TGroupParam g;
    TPageParam p;
    TItemScrParam a;

    int Count(const TItemParam& item, QList<int>* delays) const {
        QImage bitmap;
        return RenderPictureItem(ctx, g, p, a, item, -1, &bitmap, delays);
    }
};

// --- Panel operations --------------------------------------------------------

struct PanelFixture : ::testing::Test {
    Renderer r;
    LabelTables labels;
    TItemParam item;
    PicturePanelState panel;

    void SetUp() override {
        FillBuiltinTexts(labels, 0);
        r.ctx.labels = &labels;
        item.ItemType = 2;
        item.Width = 8;
        item.Height = 4;
        panel.FileBox = Fixture("delays055.gif");
        panel.EffectText = labels.Text(Lan::LanShowModeStr, 1);
        panel.SpeedText = QStringLiteral("8");
    }
    void Apply() { ApplyPictureEdits(r.ctx, r.g, r.p, r.a, item, panel); }
};

TEST_F(PanelFixture, FirstApplyReadsFrameTimesFromTheFile) {
    panel.SelectedFrame = 0;
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    EXPECT_EQ(item.text, Fixture("delays055.gif"));
    EXPECT_EQ(item.txtPageCount, 2);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,50,50"));
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,1,1"));
    panel.StayTimeText = QStringLiteral("7");
    Apply();
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("7,50,50"));
    EXPECT_EQ(item.ShowTime, 7);
}

TEST_F(PanelFixture, UntickingAndChangingAllFrameTimes) {
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    ToggleGifFrame(r.ctx, r.g, r.p, r.a, item, panel, 1, false);
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,0,1"));
    panel.StayTimeText = QStringLiteral("200");
    SetFrameTimes(item, panel);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("200,50,200"));
}

TEST_F(PanelFixture, ZeroTimesAreWrittenAsOne) {
    panel.StayTimeText = QStringLiteral("x");
    Apply();
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("0"));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("1,50,50"));
}

TEST_F(PanelFixture, FrameListClickShowsThatFramesTime) {
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    SelectGifFrame(item, panel, 2);
    EXPECT_EQ(item.currimg, 2);
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("50"));
    SelectGifFrame(item, panel, -1);
    EXPECT_EQ(item.currimg, 0);
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("10"));
}

TEST_F(PanelFixture, SelectedFrameIsKeptWithinTheFrames) {
    panel.SelectedFrame = 7;
    panel.StayTimeText = QStringLiteral("30");
    Apply();
    EXPECT_EQ(item.currimg, 2);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,50,30"));
    panel.SelectedFrame = -3;
    Apply();
    EXPECT_EQ(item.currimg, 0);
}

TEST_F(PanelFixture, EffectSpeedAndEmptyGamma) {
    panel.EffectText = labels.Text(Lan::LanShowModeStr, 9);
    panel.RunningBorder = true;
    panel.SpeedText = QStringLiteral("3a00");
    r.ctx.DefaultGamma = QStringLiteral("1.5");
    Apply();
    EXPECT_EQ(item.ShowMode, 137);
    EXPECT_EQ(item.ShowSpeed, 300 % 256);
    EXPECT_EQ(item.gammaval, QStringLiteral("1.5"));
    panel.EffectText = QStringLiteral("no such effect");
    panel.RunningBorder = false;
    Apply();
    EXPECT_EQ(item.ShowMode, 0);
}

TEST_F(PanelFixture, StillPictureHasOneFrameAndNoFrameLists) {
    panel.FileBox = Fixture("gradient100x40.bmp");
    panel.Horizontal = 2;
    panel.Vertical = 3;
    panel.StayTimeText = QStringLiteral("6");
    Apply();
    EXPECT_EQ(item.txtPageCount, 0);
    EXPECT_EQ(item.Horizontal, 2);
    EXPECT_EQ(item.Vertical, 3);
    EXPECT_EQ(item.ShowTime, 6);
    EXPECT_TRUE(item.GifFrameStr.isEmpty());
    EXPECT_TRUE(item.GifFrameTime.isEmpty());
}

TEST_F(PanelFixture, ChoosingAFileStartsItsFrameListsAfresh) {
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    ToggleGifFrame(r.ctx, r.g, r.p, r.a, item, panel, 1, false);
    panel.StayTimeText = QStringLiteral("200");
    SetFrameTimes(item, panel);

    QTemporaryDir dir;
    const QString other = WriteFile(dir, QStringLiteral("other.GIF"), TinyFramesGif(4));
    panel.StayTimeText = QStringLiteral("5");
    ASSERT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, other));
    EXPECT_EQ(item.text, other);
    EXPECT_EQ(item.txtPageCount, 3);
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,1,1,1"));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("5,10,20,30"));

    // Cancelled: nothing new, but the panel still applies.
    panel.StayTimeText = QStringLiteral("9");
    ASSERT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, std::nullopt));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("9,10,20,30"));
}

TEST_F(PanelFixture, FailedTableStopsBeforeApplying) {
    Apply();
    const QString before = item.text;
    bool asked = false;
    const auto failing = [&asked](TItemParam&, const QString&) { return asked = true, false; };
    EXPECT_FALSE(
        ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, QStringLiteral("/x/t.xls"), failing));
    EXPECT_TRUE(asked);
    EXPECT_EQ(item.text, before);
    EXPECT_TRUE(item.GifFrameStr.isEmpty());

    const auto making = [](TItemParam& it, const QString&) {
        it.savestr = QStringLiteral("Qk0=");
        return true;
    };
    EXPECT_TRUE(
        ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, QStringLiteral("/x/t.xls"), making));
    EXPECT_EQ(item.text, QStringLiteral("/x/t.xls"));
    EXPECT_EQ(item.savestr, QStringLiteral("Qk0="));
    EXPECT_EQ(item.txtPageCount, 0);
}

TEST_F(PanelFixture, TextItemsIgnoreTheFileButton) {
    item.ItemType = 1;
    item.text = QStringLiteral("rtf");
    EXPECT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, Fixture("delays055.gif")));
    EXPECT_EQ(item.text, QStringLiteral("rtf"));
}

TEST_F(PanelFixture, ShowingAGifItemRebuildsTheLists) {
    item.txtPageCount = 2;
    item.currimg = 1;
    item.GifFrameStr = QStringLiteral("1,0");
    item.GifFrameTime = QStringLiteral("10,2x5,");
    item.gammaval = QStringLiteral("0.6");
    ShowGifItemInPanel(r.ctx, item, panel);
    EXPECT_EQ(panel.FrameTicked, (QList<bool>{true, false, true}));
    EXPECT_EQ(panel.FT, (QList<int>{10, 25, 0}));
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("25"));
    EXPECT_EQ(panel.SelectedFrame, 1);
    EXPECT_EQ(panel.GammaPosition, 30);
    EXPECT_EQ(panel.GammaText, QStringLiteral("0.6"));
}

struct TrackCase {
    int position;
    const char* gamma;
};

class GammaTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(GammaTrack, PositionGivesGammaAndBack) {
    const TrackCase& c = GetParam();
    TItemParam item;
    PicturePanelState panel;
    SetGammaFromTrackBar(item, panel, c.position);
    EXPECT_EQ(item.gammaval, QLatin1String(c.gamma));
    EXPECT_EQ(panel.GammaText, QLatin1String(c.gamma));
    EXPECT_EQ(TrackPositionFromGamma(QString::fromLatin1(c.gamma).toDouble()), c.position);
}

INSTANTIATE_TEST_SUITE_P(PicturePanel, GammaTrack,
                         ::testing::Values(TrackCase{30, "0.6"}, TrackCase{70, "3"},
                                           TrackCase{50, "1"}, TrackCase{0, "0"},
                                           TrackCase{1, "0.02"}, TrackCase{49, "0.98"},
                                           TrackCase{51, "1.1"}, TrackCase{90, "5"}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.position);
                         });

TEST(GammaTrack, HalvesGoToTheEvenPositionAndTheRangeHolds) {
    EXPECT_EQ(TrackPositionFromGamma(1.25), 52);
    EXPECT_EQ(TrackPositionFromGamma(1.75), 58);
    EXPECT_EQ(TrackPositionFromGamma(0.01), 0);
    EXPECT_EQ(TrackPositionFromGamma(9.0), 90);
    EXPECT_EQ(TrackPositionFromGamma(-1.0), 0);
    EXPECT_EQ(GammaFromTrackPosition(200), 5.0);
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
