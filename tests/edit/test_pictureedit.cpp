/*
 * Tests for the picture item's edit panel. PanelFixture loads a three-frame GIF fixture into a
 * PicturePanelState and then calls ApplyPictureEdits, ChoosePicture, ToggleGifFrame, SetFrameTimes
 * and SelectGifFrame in turn on the same TItemParam. After each call it checks the comma-separated
 * tick and time lists they write. Further GIFs are built byte by byte by TinyFramesGif, or made by
 * ImageMagick through producers::Convert in a temporary directory. ScriptedPicture runs an item
 * edit request on the welcome example project to show that pictures are accepted by their content,
 * not their file name, and GammaTrack checks the slider-to-gamma mapping in both directions.
 */
#include "edit/itemedit.h"
#include "edit/pictureitemops.h"
#include "support/testmain.h"
#include "testnames.h"

#include "lang/labeltables.h"
#include "model/projectfile.h"
#include "producers.h"
#include "render/picturerender.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print QString values as quoted text in failure messages instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quorlin {
namespace {

QString Fixture(const char* name) {
    // QUORLIN_TEST_DATA is a string literal macro, so it joins the literal at compile time; the
    // name is appended as given, and a missing file only shows up in the test that loads it.
    return QStringLiteral(QUORLIN_TEST_DATA "/pictures/") + QLatin1String(name);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed open is recorded as a test failure, but the path is still returned, so the caller
    // goes on with an empty or absent file.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A GIF of 1 x 1 frames, frame i in palette colour i % 3 with delay i % 7.
QByteArray TinyFramesGif(int frames, int screenW = 1, int screenH = 1) {
    // Builds a GIF89a stream with a screen of screenW x screenH, a colour table and one image
    // block per frame; with frames == 0 only the header, table and final byte are written.
    QByteArray gif("GIF89a");
    // Writes a value as two little-endian bytes, the byte order GIF uses for every 16-bit field.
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
        // The delay is in hundredths of a second, so frames 0 to 3 get 0, 1, 2 and 3.
        gif.append(QByteArray::fromHex("21f90404"));
        le16(i % 7);
        gif.append(2, '\0');
        // Next come the frame's position 0, 0, its size, and a zero byte before the image data.
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(screenW == 1 ? 1 : screenW);
        le16(screenH == 1 ? 1 : screenH);
        gif.append('\0');
        // LZW, 3-bit codes: clear (4), the index, end (5)
        const int bits = 4 | (i % 3) << 3 | 5 << 6;
        // The three 3-bit codes are packed from the low bit into 9 bits: for i = 2, bits = 4 | 16
        // | 320 = 340 = 0x154, sent as the bytes 0x54 and 0x01, and the zero after them closes the
        // data.
        gif.append(char(2));
        gif.append(char(0x02));
        gif.append(char(bits & 0xFF));
        gif.append(char(bits >> 8));
        gif.append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

// Bundles the group, page and area parameters and the render context that the picture functions
// take alongside the item; the tests in this file set only ctx fields and leave the rest default.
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
    // Owned by the fixture so that r.ctx.labels, which SetUp points at it, stays valid for the
    // whole test.
    LabelTables labels;
    TItemParam item;
    PicturePanelState panel;

    // Each test starts from an 8 x 4 picture item (ItemType 2) whose panel names the three-frame
    // fixture, effect label 1 and speed 8. StayTimeText and SelectedFrame keep their defaults
    // unless the test sets them.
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
    // Applies the whole panel to item in one call, using the fixture's render parameters.
    void Apply() { ApplyPictureEdits(r.ctx, r.g, r.p, r.a, item, panel); }
};

TEST_F(PanelFixture, FirstApplyReadsFrameTimesFromTheFile) {
    panel.SelectedFrame = 0;
    panel.StayTimeText = QStringLiteral("10");
    // The first apply takes every frame time from the file, and the box is not written: frame 0's
    // 10 here just matches it. All frames start ticked, and txtPageCount holds the frame count
    // minus one, so 2 means three frames.
    Apply();
    EXPECT_EQ(item.text, Fixture("delays055.gif"));
    EXPECT_EQ(item.txtPageCount, 2);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,50,50"));
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,1,1"));
    // Once the lists exist, a later apply writes the box into the selected frame and into
    // ShowTime.
    panel.StayTimeText = QStringLiteral("7");
    Apply();
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("7,50,50"));
    EXPECT_EQ(item.ShowTime, 7);
}

TEST_F(PanelFixture, UntickingAndChangingAllFrameTimes) {
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    // Unticking frame 1 clears only its flag; the time list keeps all three entries.
    ToggleGifFrame(r.ctx, r.g, r.p, r.a, item, panel, 1, false);
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,0,1"));
    panel.StayTimeText = QStringLiteral("200");
    // SetFrameTimes writes the box into the ticked frames only, so the unticked frame 1 keeps its
    // 50.
    SetFrameTimes(item, panel);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("200,50,200"));
}

TEST_F(PanelFixture, ZeroTimesAreWrittenAsOne) {
    Apply();
    // Dropping the non-digit leaves an empty number that reads as 0. The box is rewritten as 0,
    // while the stored time is raised to 1.
    panel.StayTimeText = QStringLiteral("x");
    Apply();
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("0"));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("1,50,50"));
}

TEST_F(PanelFixture, FrameListClickShowsThatFramesTime) {
    panel.StayTimeText = QStringLiteral("10");
    Apply();
    // Selecting a frame moves currimg and loads that frame's time into the box.
    SelectGifFrame(item, panel, 2);
    EXPECT_EQ(item.currimg, 2);
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("50"));
    // A negative index falls back to frame 0, whose time is 10.
    SelectGifFrame(item, panel, -1);
    EXPECT_EQ(item.currimg, 0);
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("10"));
}

TEST_F(PanelFixture, SelectedFrameIsKeptWithinTheFrames) {
    panel.SelectedFrame = 7;
    panel.StayTimeText = QStringLiteral("30");
    // SelectedFrame 7 is clamped to the last frame, 2. Because this is the first apply, the file's
    // times are kept and the box is overwritten with frame 2's 50 instead of writing 30.
    Apply();
    EXPECT_EQ(item.currimg, 2);
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,50,50"));
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("50"));
    panel.SelectedFrame = 7;
    panel.StayTimeText = QStringLiteral("30");
    // Now that the lists exist, the same 30 goes into the clamped frame 2.
    Apply();
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,50,30"));
    // A negative selection clamps to frame 0.
    panel.SelectedFrame = -3;
    Apply();
    EXPECT_EQ(item.currimg, 0);
}

TEST_F(PanelFixture, EffectSpeedAndEmptyGamma) {
    panel.EffectText = labels.Text(Lan::LanShowModeStr, 9);
    panel.RunningBorder = true;
    panel.SpeedText = QStringLiteral("3a00");
    r.ctx.DefaultGamma = QStringLiteral("1.5");
    // Effect 9 with RunningBorder gives ShowMode 9 + 128 = 137. SpeedText keeps its digits, 300,
    // which is stored as 300 % 256 = 44. The item's unset gamma is filled from ctx.DefaultGamma.
    Apply();
    EXPECT_EQ(item.ShowMode, 137);
    EXPECT_EQ(item.ShowSpeed, 300 % 256);
    EXPECT_EQ(item.gammaval, QStringLiteral("1.5"));
    // Text that matches no effect label maps to effect 0, and without the border flag ShowMode
    // stays 0.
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
    // A BMP is a single still frame: txtPageCount is 0, Horizontal, Vertical and the stay time go
    // straight into the item, and both frame lists stay empty.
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
    // Four frames with delays 0, 1, 2 and 3 hundredths, written under an upper-case extension.
    const QString other = WriteFile(dir, QStringLiteral("other.GIF"), TinyFramesGif(4));
    panel.StayTimeText = QStringLiteral("5");
    // Choosing a new file drops the earlier unticked frame and the 200 times. All four frames are
    // ticked, the times read 10, 20 and 30 from delays 1 to 3, frame 0's zero delay shows as 10,
    // and the box takes frame 0's 10 instead of writing 5.
    ASSERT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, other));
    EXPECT_EQ(item.text, other);
    EXPECT_EQ(item.txtPageCount, 3);
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,1,1,1"));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("10,10,20,30"));
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("10"));

    // Cancelled: nothing new, but the panel still applies.
    panel.StayTimeText = QStringLiteral("9");
    // With std::nullopt no file is chosen, so the file and lists stay, but the panel still applies
    // and writes the box's 9 into the selected frame 0.
    ASSERT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, std::nullopt));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("9,10,20,30"));
}

// ImageMagick's animation of 100, 200 and 300 ms frames, chosen while the
// stay-time box still holds the previous item's 6: every frame keeps its own
// time, and the box shows the selected frame's.
class ChosenAnimation : public PanelFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ChosenAnimation, KeepsEveryFramesOwnTime) {
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    // ImageMagick delays are in hundredths of a second, so -delay 10, 20 and 30 come back in
    // GifFrameTime as 100, 200 and 300.
    const QString error = producers::Convert(
        {QStringLiteral("-size"), QStringLiteral("8x4"), QStringLiteral("-delay"),
         QStringLiteral("10"), QStringLiteral("xc:red"), QStringLiteral("-delay"),
         QStringLiteral("20"), QStringLiteral("xc:lime"), QStringLiteral("-delay"),
         QStringLiteral("30"), QStringLiteral("xc:blue"), QStringLiteral("GIF:") + gif});
    // On failure the message is ImageMagick's error text.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    panel.StayTimeText = QStringLiteral("6");
    panel.SelectedFrame = GetParam();
    ASSERT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, gif));
    EXPECT_EQ(item.GifFrameTime, QStringLiteral("100,200,300"));
    EXPECT_EQ(item.GifFrameStr, QStringLiteral("1,1,1"));
    EXPECT_EQ(item.currimg, GetParam());
    // The box shows the selected frame's own time, 100, 200 or 300, and not the 6 it held before.
    EXPECT_EQ(panel.StayTimeText, QString::number(100 * (GetParam() + 1)));
    // The operator's own change afterwards goes into the selected frame.
    panel.StayTimeText = QStringLiteral("50");
    Apply();
    QStringList times{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")};
    // Only the selected frame's entry is replaced by 50.
    times[GetParam()] = QStringLiteral("50");
    EXPECT_EQ(item.GifFrameTime, times.join(QLatin1Char(',')));
}

// Runs the test once with each of the three frames selected.
INSTANTIATE_TEST_SUITE_P(PicturePanel, ChosenAnimation, ::testing::Values(0, 1, 2));

TEST_F(PanelFixture, FailedTableStopsBeforeApplying) {
    Apply();
    const QString before = item.text;
    bool asked = false;
    // Records that the table reader was called, and the comma expression makes it return false.
    const auto failing = [&asked](TItemParam&, const QString&) { return asked = true, false; };
    EXPECT_FALSE(
        ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, QStringLiteral("/x/t.xls"), failing));
    EXPECT_TRUE(asked);
    // A failed table read returns false. text keeps its earlier value, but the frame list comes
    // back empty.
    EXPECT_EQ(item.text, before);
    EXPECT_TRUE(item.GifFrameStr.isEmpty());

    // A reader that succeeds supplies the picture data in savestr. The .xls path then becomes the
    // item's text, and the item has no extra frames.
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
    // For a text item (ItemType 1), choosing a file still returns true but leaves the item's text
    // alone.
    EXPECT_TRUE(ChoosePicture(r.ctx, r.g, r.p, r.a, item, panel, Fixture("delays055.gif")));
    EXPECT_EQ(item.text, QStringLiteral("rtf"));
}

TEST_F(PanelFixture, ShowingAGifItemRebuildsTheLists) {
    item.txtPageCount = 2;
    item.currimg = 1;
    item.GifFrameStr = QStringLiteral("1,0");
    item.GifFrameTime = QStringLiteral("10,2x5,");
    item.gammaval = QStringLiteral("0.6");
    // The tick list is one entry short of the three frames, and the missing tick defaults to
    // ticked. '2x5' reads as 25 with the non-digit dropped, and the empty last time reads as 0.
    // The box shows frame 1's 25, and gamma 0.6 maps to slider position 30.
    ShowGifItemInPanel(r.ctx, item, panel);
    EXPECT_EQ(panel.FrameTicked, (QList<bool>{true, false, true}));
    EXPECT_EQ(panel.FT, (QList<int>{10, 25, 0}));
    EXPECT_EQ(panel.StayTimeText, QStringLiteral("25"));
    EXPECT_EQ(panel.SelectedFrame, 1);
    EXPECT_EQ(panel.GammaPosition, 30);
    EXPECT_EQ(panel.GammaText, QStringLiteral("0.6"));
}

// `edit --picture` as a script runs it, on the welcome example's picture item.
struct ScriptedCase {
    const char* name;
    const char* format; // what ImageMagick writes, or "PPM" through Qt
    const char* file;   // under this name
    // When false, the request must be refused with the format message and frames is not checked.
    bool accepted;
    // Compared as txtPageCount + 1.
    int frames;
};

class ScriptedPicture : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedPicture, IsCheckedByItsContent) {
    const ScriptedCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.file));
    // Qt writes the PPM case itself. Every other format comes from ImageMagick, whose FORMAT:
    // prefix sets the content regardless of the file extension, so content and name can disagree.
    if (QLatin1String(c.format) == QLatin1String("PPM")) {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path, "PPM"));
    } else {
        const QString error = producers::Convert(
            {QStringLiteral("-size"), QStringLiteral("8x4"), QStringLiteral("xc:red"),
             QLatin1String(c.format) + QLatin1Char(':') + path});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    Session s;
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    // Group 0, page 0, area 1 of the welcome example holds a picture item first.
    s.ProjectFile = QStringLiteral(QUORLIN_TEST_DATA "/../../examples/welcome.qn3");
    const ProjectReadResult read = ReadProjectFile(s.ProjectFile);
    ASSERT_TRUE(read.ok);
    s.project = read.project;
    // Copied before the edit so that a refusal can be checked as leaving the item entirely
    // unchanged.
    const TItemParam before = s.project.groups[0].pages[0].areas[1].items[0];
    ASSERT_EQ(before.ItemType, 2);
    ItemEditRequest request;
    request.picture = path;
    // Returns an empty string on success, or the refusal text otherwise.
    const QString refusal = ApplyItemEditRequest(s, ItemAddress{0, 0, 1, 0}, request);
    const TItemParam& after = s.project.groups[0].pages[0].areas[1].items[0];
    if (!c.accepted) {
        EXPECT_TRUE(refusal.contains(QStringLiteral("not a BMP, JPEG, PNG or GIF picture")))
            << refusal.toStdString();
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(after.text, path);
    EXPECT_EQ(after.txtPageCount, c.frames - 1);
}

// JPEG under .png or .jfif names and BMP under a .gif name are accepted, while PPM named .bmp and
// TIFF named .jpg are refused, so the check follows the content. Each case is named after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedPicture,
    ::testing::Values(ScriptedCase{"Png", "PNG", "logo.png", true, 1},
                      ScriptedCase{"JfifEnding", "JPEG", "photo.jfif", true, 1},
                      ScriptedCase{"JpegUnderPngName", "JPEG", "photo.png", true, 1},
                      ScriptedCase{"BmpNamedGif", "BMP3", "still.gif", true, 1},
                      ScriptedCase{"Gif", "GIF", "one.gif", true, 1},
                      ScriptedCase{"PpmNamedBmp", "PPM", "other.bmp", false, 0},
                      ScriptedCase{"TiffNamedJpg", "TIFF", "scan.jpg", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrackCase {
    int position;
    const char* gamma;
};

class GammaTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(GammaTrack, PositionGivesGammaAndBack) {
    const TrackCase& c = GetParam();
    TItemParam item;
    PicturePanelState panel;
    // SetGammaFromTrackBar writes the same text to the item and the panel, and
    // TrackPositionFromGamma must turn that value back into the position.
    SetGammaFromTrackBar(item, panel, c.position);
    EXPECT_EQ(item.gammaval, QLatin1String(c.gamma));
    EXPECT_EQ(panel.GammaText, QLatin1String(c.gamma));
    EXPECT_EQ(TrackPositionFromGamma(QString::fromLatin1(c.gamma).toDouble()), c.position);
}

// Positions 0 to 50 step the gamma by 0.02 up to 1, and positions 50 to 90 step it by 0.1 up to 5:
// 1 gives 0.02, 49 gives 0.98, 51 gives 1.1 and 70 gives 3.
INSTANTIATE_TEST_SUITE_P(PicturePanel, GammaTrack,
                         ::testing::Values(TrackCase{30, "0.6"}, TrackCase{70, "3"},
                                           TrackCase{50, "1"}, TrackCase{0, "0"},
                                           TrackCase{1, "0.02"}, TrackCase{49, "0.98"},
                                           TrackCase{51, "1.1"}, TrackCase{90, "5"}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.position);
                         });

TEST(GammaTrack, HalvesGoToTheEvenPositionAndTheRangeHolds) {
    // 1.25 falls on position 52.5 and 1.75 on 57.5; both round to the even neighbour.
    EXPECT_EQ(TrackPositionFromGamma(1.25), 52);
    EXPECT_EQ(TrackPositionFromGamma(1.75), 58);
    // 0.01 is position 0.5, which rounds to the even 0. Values past either end clamp to 0 or 90,
    // and position 200 clamps to gamma 5.
    EXPECT_EQ(TrackPositionFromGamma(0.01), 0);
    EXPECT_EQ(TrackPositionFromGamma(9.0), 90);
    EXPECT_EQ(TrackPositionFromGamma(-1.0), 0);
    EXPECT_EQ(GammaFromTrackPosition(200), 5.0);
}

} // namespace
} // namespace quorlin

const quorlin::test::Program kProgram(quorlin::test::GuiApplication);
