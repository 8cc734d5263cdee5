/*
 * Checks byte-exact encodings for the serial protocol without any device: wake-up frames and
 * headers carrying the address, data frames closed by an XOR check byte, command payloads and
 * descriptors, the baud code table, strict and lenient IP parsing, the screen parameter block and
 * clock records. The UsbMode fixture points a CommContext at a temporary folder and fixes its
 * clock. In USB mode, transfers then write the exact bytes the line would carry to a list file or
 * a picture file. Tests switch the mode off before reading the files back.
 */
#include "comm/comsenddata.h"
#include "comm/protocolconstants.h"
#include "testnames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorlin {
namespace {

// fromHex skips spaces, so the expected strings below can be grouped by field.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// A missing file yields a marker rather than an empty array, so an isEmpty check fails when the
// file was never created.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// UTC keeps the encoded times the same on every machine, whatever its time zone.
QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(SerialFrames, WakeUpAndHeaderCarryTheAddress) {
    EXPECT_EQ(WakeUpFrame(1), Hex("AA550001"));
    EXPECT_EQ(CommandHeader(1, CmdTime, 1), Hex("04000001080001"));
    // Address -1 goes out as FFFF, the 16-bit two's-complement form.
    EXPECT_EQ(WakeUpFrame(-1), Hex("AA55FFFF"));
    EXPECT_EQ(CommandHeader(-1, CmdList, 4), Hex("0400FFFF060004"));
}

TEST(SerialFrames, DataFrameEndsWithTheXorOfEverythingBefore) {
    const QByteArray f = DataFrame(0x0102, Hex("A0B0"));
    // A data frame is a 2-byte number, a 2-byte payload length, the payload, then the XOR of every
    // byte before it. Here 01^02^02^A0^B0 = 0x11.
    EXPECT_EQ(f, Hex("01020002A0B0") + char(0x01 ^ 0x02 ^ 0x02 ^ 0xA0 ^ 0xB0));
    EXPECT_EQ(XorSum(f, 0, static_cast<int>(f.size()) - 2), static_cast<std::uint8_t>(f.back()));
    // The end index is inclusive and is clipped to the array, so 5 on a two-byte array gives FF^0F
    // = F0.
    EXPECT_EQ(XorSum(Hex("FF0F"), 0, 5), 0xF0);
}

struct DataCase {
    const char* name;
    QByteArray actual;
    const char* expected;
};

class CommandData : public ::testing::TestWithParam<DataCase> {};

TEST_P(CommandData, IsByteExact) {
    // Both sides are compared as spaced hex text, so a failure prints readable bytes.
    EXPECT_EQ(GetParam().actual.toHex(' '), Hex(GetParam().expected).toHex(' '));
}

// BrightnessData keeps only the low byte, so 0x1FF becomes FF. 115200 is coded 0x13 = 19 as in the
// baud table. 4800 is not in the table and gets the fallback 0x3B = 59. Each descriptor ends with
// its XOR check byte.
INSTANTIATE_TEST_SUITE_P(
    Serial, CommandData,
    ::testing::Values(
        DataCase{"Brightness16", BrightnessData(16), "10 0000000000000000000000"},
        DataCase{"BrightnessLowByte", BrightnessData(0x1FF), "FF 0000000000000000000000"},
        DataCase{"ScreenOn", PowerData(true), "40 0000000000000000000000"},
        DataCase{"ScreenOff", PowerData(false), "00 0000000000000000000000"},
        DataCase{"ScheduleNotAtWeekends", ScheduleData(7, 30, 22, 0, 1),
                 "C0 07 30 22 00 00000000000000"},
        DataCase{"ScheduleEveryDay", ScheduleData(0, 5, 23, 59, 0),
                 "80 00 05 23 59 00000000000000"},
        DataCase{"Network", NetworkData(2, 115200, {192, 168, 1, 20}),
                 "514E5747 0000000000000000000000 0002 13 C0A80114"},
        DataCase{"NetworkUnknownBaud", NetworkData(0x1234, 4800, {10, 0, 0, 0}),
                 "514E5747 0000000000000000000000 1234 3B 0A000000"},
        DataCase{"ListDescriptor", ListDescriptor(1, 1, 2), "0000 0005 01 01 02 0004 03"},
        DataCase{"PictureDescriptor", PictureDescriptor(3, 2, 64, 32, 8),
                 "0000 000B 00 0003 0002 0040 0020 0008 62"},
        DataCase{"ClockDescriptor", ClockDescriptor(5, 4, 2),
                 "0000 000B 01 0005 0004 00000000 0002 09"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialFrames, DescriptorCheckBytesAreTheirXor) {
    for (const QByteArray& f :
         {ListDescriptor(1, 1, 2), PictureDescriptor(3, 2, 64, 32, 8), ClockDescriptor(5, 4, 2)})
        EXPECT_EQ(XorSum(f, 0, static_cast<int>(f.size()) - 2),
                  static_cast<std::uint8_t>(f.back()));
}

// Each listed rate maps to a fixed code. Any other rate returns the caller's fallback, so 4800
// gives 59 and 0 gives 7.
TEST(BaudCode, TableAndFallback) {
    const std::pair<int, int> table[] = {{9600, 239}, {14400, 159}, {19200, 119},
                                         {28800, 79}, {38400, 59},  {57600, 39},
                                         {76800, 29}, {115200, 19}, {230400, 9}};
    for (const auto& [baud, code] : table)
        EXPECT_EQ(BaudCode(baud, 59), code) << baud;
    EXPECT_EQ(BaudCode(4800, 59), 59);
    EXPECT_EQ(BaudCode(0, 7), 7);
}

struct IpCase {
    const char* text;
    int strict;
    IpBytes strictBytes;
    int lenient;
    IpBytes lenientBytes;
};

class IpParsing : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpParsing, StrictAndLenient) {
    const IpCase& c = GetParam();
    // out is prefilled with 9s, so a parse that leaves a byte untouched shows up.
    IpBytes out{9, 9, 9, 9};
    EXPECT_EQ(ParseIp(QString::fromLatin1(c.text), out), c.strict);
    if (c.strict == 0) {
        EXPECT_EQ(out, c.strictBytes);
    }
    EXPECT_EQ(ParseIpLenient(QString::fromLatin1(c.text), out), c.lenient);
    if (c.lenient == 0) {
        EXPECT_EQ(out, c.lenientBytes);
    }
}

// Both parsers treat an empty string as all zeros and pad short addresses. They reduce 300 to 44
// (300 mod 256) and cap a huge number at 255. They reject a leading space, a minus sign, five
// fields or letters. Only the lenient parser accepts empty fields, reading them as 0.
INSTANTIATE_TEST_SUITE_P(
    Serial, IpParsing,
    ::testing::Values(
        IpCase{"192.168.1.20", 0, {192, 168, 1, 20}, 0, {192, 168, 1, 20}},
        IpCase{"192.168.1.x", -1, {}, -1, {}}, IpCase{"10.0.5", 0, {10, 0, 0, 0}, 0, {10, 0, 0, 0}},
        IpCase{"", 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}}, IpCase{"192..1.2", -1, {}, 0, {192, 0, 1, 2}},
        IpCase{"1.2.3.", -1, {}, 0, {1, 2, 3, 0}}, IpCase{"1.2.3.4.5", -1, {}, -1, {}},
        IpCase{"300.2.3.4", 0, {44, 2, 3, 4}, 0, {44, 2, 3, 4}},
        IpCase{"99999999999999999999.0.0.1", 0, {255, 0, 0, 1}, 0, {255, 0, 0, 1}},
        IpCase{" 1.2.3.4", -1, {}, -1, {}}, IpCase{"1.2.3.-4", -1, {}, -1, {}}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.text); });

// Gives a baseline card that the parameter-block tests vary one field at a time.
TScrCardParam DefaultCard() {
    TScrCardParam c;
    c.ScrCardMode = 0;
    c.ScrWidth = 64;
    c.ScrHeight = 32;
    c.ScrColorSign = 1;
    c.ScrScan = 4;
    c.ScrRowS = 4;
    c.ScrRow_F = 3;
    return c;
}

TEST(ParamBlock, DefaultScreen) {
    EXPECT_EQ(BuildParamBlock(DefaultCard()).toHex(' '),
              Hex("514E5747 87 4F 0F 08 00 07 03 00 00 00 00 000000").toHex(' '));
}

TEST(ParamBlock, WideScreenAndCodedFields) {
    TScrCardParam c = DefaultCard();
    c.ScrCardMode = 2;
    c.ScrWidth = 2056; // 257 columns of 8
    c.ScrHeight = 100; // remainder dropped
    c.ScrColorSign = 2;
    c.ScrScan = 1;
    c.ScrRowS = 5;
    c.ScrRowOrder = 4;
    c.ScrRow_F = 4;
    c.ScrCol_F = 1;
    c.ScrCols = 15;
    c.ScrColorOrder = 3;
    c.ScrDataSign = 1;
    c.ScrOESign = 1;
    EXPECT_EQ(BuildParamBlock(c).toHex(' '),
              Hex("514E5747 C1 81 1F D0 01 00 0B 01 0F 50 0C 000000").toHex(' '));
}

// Round-trips 3 × 5 × 5 = 75 combinations. Width and height are kept to multiples of 8 so that no
// remainder is dropped and decoding must return an equal card.
TEST(ParamBlock, RoundTripsEveryListPosition) {
    for (int mode = 0; mode < 3; ++mode)
        for (int scan = 0; scan < 5; ++scan)
            for (int rowOrder = 0; rowOrder < 5; ++rowOrder) {
                TScrCardParam c = DefaultCard();
                c.ScrCardMode = mode;
                c.ScrColorSign = scan % 3;
                c.ScrScan = scan;
                c.ScrRowS = (scan + 1) % 6;
                c.ScrRowOrder = rowOrder;
                c.ScrRow_F = rowOrder;
                c.ScrCol_F = rowOrder % 2;
                c.ScrColorOrder = rowOrder % 4;
                c.ScrDataSign = scan % 2;
                c.ScrOESign = rowOrder % 2;
                c.ScrCols = scan * 3;
                c.ScrWidth = 8 * (1 + scan * 100);
                c.ScrHeight = 8 * (1 + rowOrder * 10);
                const std::optional<TScrCardParam> d = DecodeParamBlock(BuildParamBlock(c));
                ASSERT_TRUE(d);
                EXPECT_EQ(*d, c);
            }
}

TEST(ParamBlock, DecodeFallsBackOrLeavesUnselected) {
    //                     guard    mode scan rows row  dir  wl   h    wh   cols ord  sign
    const QByteArray b =
        Hex("00000000 12   DF   33   E7   04   09   00   09   07   11   00   000000");
    const std::optional<TScrCardParam> d = DecodeParamBlock(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ScrCardMode, 0);   // unknown model code
    EXPECT_EQ(d->ScrColorSign, -1); // colour bits 3
    EXPECT_EQ(d->ScrScan, -1);      // code 0x1F is position 5 of a five-item list
    EXPECT_EQ(d->ScrRowS, 4);       // unknown code
    EXPECT_EQ(d->ScrRowOrder, -1);  // code 7
    EXPECT_EQ(d->ScrRow_F, 3);      // unknown code
    EXPECT_EQ(d->ScrCol_F, -1);     // code 4 is position 3, beyond the list
    EXPECT_EQ(d->ScrWidth, 80);     // high byte above 8 counts as 0
    EXPECT_EQ(d->ScrHeight, 8);
    EXPECT_EQ(d->ScrColorOrder, 0);
    // The block is 18 bytes, so 17 bytes fail to decode at all.
    EXPECT_FALSE(DecodeParamBlock(b.left(17)));
}

TEST(ClockRecords, DigitalWithoutReferenceTime) {
    TClockFieldPage f;
    f.left = 13;
    f.Top = 0x0102;
    f.size = 3;
    f.color = 2;
    f.FontID = 1;
    EXPECT_EQ(EncodeClockRecord(f, 2, 0x0203, "%H:%M").toHex(' '),
              (Hex("02 0008 0102 14 02 01 0011 0203") + "%H:%M").toHex(' '));
}

TEST(ClockRecords, DigitalCountdownCarriesTheReferenceTime) {
    TClockFieldPage f;
    f.PointDateTime = 39879.5 + 5 / 86400.0; // 2009-03-07 12:00:05
    const QByteArray text("%e days");
    const QByteArray r = EncodeClockRecord(f, 1, 0, text);
    // With a reference time the record grows to the text length plus 20, and its last eight bytes
    // carry that time. The two-character "%b" text gets the same 20 bytes.
    ASSERT_EQ(r.size(), text.size() + 20);
    EXPECT_EQ(r.mid(8, 2), Hex("0013"));
    EXPECT_EQ(r.right(8), Hex("05 00 12 07 03 09 0000"));
    EXPECT_EQ(EncodeClockRecord(f, 1, 0, "%b").size(), 2 + 20);
}

TEST(ClockRecords, AnalogueIsNineteenBytes) {
    TClockFieldPage f;
    f.X0 = 32;
    f.Y0 = 16;
    f.Length1 = 10;
    f.length2 = 8;
    f.length3 = 0x0106;
    f.width1 = 2;
    f.width2 = 255;
    f.width3 = 0;
    f.color1 = 0;
    f.color2 = 1;
    f.color3 = 6;
    EXPECT_EQ(EncodeAnalogClockRecord(f, 1, 7).toHex(' '),
              Hex("41 0020 0010 000A 03 01 0008 00 02 0106 01 07 0007").toHex(' '));
}

// USB-file mode: every transfer writes what the line would carry.
class UsbMode : public ::testing::Test {
protected:
    // The device path does not exist, so any transfer that goes to the line instead of the files
    // returns -1. t.files points at the fixture's own USB state.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ctx.usb.SetUsbFolder(dir.path() + QLatin1Char('/'));
        ctx.Now = [] { return At(2009, 3, 7, 14, 5, 9); };
        t.device = QStringLiteral("/nonexistent/serial");
        t.address = 1;
        t.files = &ctx.usb;
    }
    // Switching the mode on empties both files (see SwitchingOnAgainEmptiesBothFiles).
    void On() { ASSERT_TRUE(ctx.usb.SetUsbMode(true)); }
    QByteArray Pictures() { return ReadAll(ctx.usb.PictureFilePath()); }
    QByteArray List() { return ReadAll(ctx.usb.ListFilePath()); }

    QTemporaryDir dir;
    CommContext ctx;
    SerialTarget t;
};

struct TimeCase {
    const char* name;
    QDateTime now;
    int adjust;
    const char* frame;
};

class UsbTime : public UsbMode, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(UsbTime, ListFileGetsWakeUpHeaderAndFrame) {
    ctx.Now = [this] { return GetParam().now; };
    On();
    EXPECT_EQ(ComSetTime(ctx, t, GetParam().adjust), 0);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    const QByteArray list = List();
    // 4 wake-up bytes + 7 header bytes + a 17-byte time frame (4-byte frame head, 12-byte payload,
    // check byte) = 28.
    EXPECT_EQ(list.size(), 28);
    EXPECT_EQ(list.toHex(' '), (Hex("AA550001 04000001080001") + Hex(GetParam().frame)).toHex(' '));
    EXPECT_TRUE(Pictures().isEmpty());
}

// The adjust value is in seconds. 60 moves 14:05:09 to 14:06:09, and crosses into the new year
// from Dec 31 23:59:30. -20 from Mar 1 00:00:10 goes back to Feb 28 23:59:50.
INSTANTIATE_TEST_SUITE_P(
    Serial, UsbTime,
    ::testing::Values(TimeCase{"Saturday", At(2009, 3, 7, 14, 5, 9), 0,
                               "0001 000C 00 00000000 09 05 14 07 03 09 05 1D"},
                      TimeCase{"PlusSixty", At(2009, 3, 7, 14, 5, 9), 60,
                               "0001 000C 00 00000000 09 06 14 07 03 09 05 1E"},
                      TimeCase{"AcrossNewYear", At(2009, 12, 31, 23, 59, 30), 60,
                               "0001 000C 00 00000000 30 00 00 01 01 10 04 29"},
                      TimeCase{"BackAcrossMidnight", At(2009, 3, 1, 0, 0, 10), -20,
                               "0001 000C 00 00000000 50 59 23 28 02 09 05 01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsbMode, PictureChunkCountsFollowTheLayout) {
    QImage bitmap(64, 32, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    const std::pair<int, int> cases[] = {{2, 1}, {3, 8}, {4, 5}};
    for (const auto& [selector, chunks] : cases) {
        On();
        EXPECT_EQ(ComSendPicture(ctx, t, bitmap, 64, 32, 2, selector, 1, 1), 0);
        ASSERT_TRUE(ctx.usb.SetUsbMode(false));
        const QByteArray p = Pictures();
        // Wake-up 4 + header 7 + descriptor 16, then 517 bytes per chunk: 4 bytes of number and
        // length, 512 of payload and 1 check byte. For 64x32, selector 2 gives 1 chunk, selector 3
        // gives 8 and selector 4 gives 5.
        ASSERT_EQ(p.size(), 4 + 7 + 16 + chunks * (512 + 5)) << selector;
        EXPECT_EQ(p.mid(4, 7), CommandHeader(1, CmdPicture, chunks));
        EXPECT_EQ(p.mid(11, 16), PictureDescriptor(1, 1, 64, 32, chunks));
        for (int i = 0; i < chunks; ++i)
            EXPECT_EQ(p.mid(27 + i * 517, 4), Hex("00") + char(i + 1) + Hex("0200"));
        EXPECT_TRUE(List().isEmpty());
    }
}

TEST_F(UsbMode, ListOfOnePageWithTwoAreasHasFourFrames) {
    On();
    const QList<QByteArray> blocks{Hex("0102"), Hex("03"), Hex("040506"), Hex("07")};
    EXPECT_EQ(ComSendList(ctx, t, 1, 1, 2, blocks), 0);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    QByteArray expected = WakeUpFrame(1) + CommandHeader(1, CmdList, 4) + ListDescriptor(1, 1, 2);
    for (int i = 0; i < 4; ++i)
        expected += DataFrame(i + 1, blocks[i]);
    EXPECT_EQ(List(), expected);
    EXPECT_TRUE(Pictures().isEmpty());
}

TEST_F(UsbMode, ListBlocksMustMatchTheirCounts) {
    On();
    // One block where four are expected is refused with -3, and nothing reaches the list file.
    EXPECT_EQ(ComSendList(ctx, t, 1, 1, 2, {Hex("01")}), -3);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    EXPECT_TRUE(List().isEmpty());
}

TEST_F(UsbMode, ClockSetCarriesItsDescriptorOnceAsOnTheLine) {
    On();
    const QByteArray r1 = Hex("0102030405"), r2 = Hex("0607");
    EXPECT_EQ(ComSendClockRecord(ctx, t, 9, 4, 2, 1, r1), 0);
    EXPECT_EQ(ComSendClockRecord(ctx, t, 9, 4, 2, 2, r2), 0);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    // The second record adds only its data frame, just as on the line.
    EXPECT_EQ(List(), WakeUpFrame(1) + CommandHeader(1, CmdPicture, 2) + ClockDescriptor(9, 4, 2) +
                          DataFrame(1, r1) + DataFrame(2, r2));
    EXPECT_TRUE(Pictures().isEmpty());
}

TEST_F(UsbMode, SwitchingOnAgainEmptiesBothFiles) {
    On();
    EXPECT_EQ(ComSetTime(ctx, t, 0), 0);
    On();
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    EXPECT_TRUE(List().isEmpty());
    EXPECT_TRUE(Pictures().isEmpty());
}

TEST_F(UsbMode, OffSendsToTheLineAgain) {
    On();
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    // With files detached and the mode off, ComSetTime falls through to the missing device and
    // fails with -1, leaving the list file untouched.
    t.files = nullptr;
    EXPECT_EQ(ComSetTime(ctx, t, 0), -1);
    EXPECT_TRUE(List().isEmpty());
}

TEST_F(UsbMode, FailedFileWriteEndsTheTransfer) {
    // Both files link to /dev/full, so every write fails and each transfer returns
    // kUsbWriteFailed.
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(ctx.usb.ListFilePath()).constData()), 0);
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(ctx.usb.PictureFilePath()).constData()), 0);
    On();
    QImage bitmap(16, 8, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    EXPECT_EQ(ComSetTime(ctx, t, 0), kUsbWriteFailed);
    EXPECT_EQ(ComSendList(ctx, t, 1, 0, 0, {Hex("00")}), kUsbWriteFailed);
    EXPECT_EQ(ComSendClockRecord(ctx, t, 1, 1, 1, 2, Hex("00")), kUsbWriteFailed);
    EXPECT_EQ(ComSendPicture(ctx, t, bitmap, 16, 8, 1, 2, 1, 1), kUsbWriteFailed);
    ctx.usb.SetUsbMode(false);
    EXPECT_FALSE(ctx.usb.IsOn());
}

TEST_F(UsbMode, OnlyTheTransfersUseTheFiles) {
    On();
    // Brightness and power are not written to the files even in USB mode. They go to the missing
    // device and fail with -1.
    EXPECT_EQ(ComSetBrightness(ctx, t, 16), -1);
    EXPECT_EQ(ComScreenPower(ctx, t, true), -1);
    ASSERT_TRUE(ctx.usb.SetUsbMode(false));
    EXPECT_TRUE(List().isEmpty());
}

} // namespace
} // namespace quorlin
