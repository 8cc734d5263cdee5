// The send journal's file: what it claims after acknowledgements and
// interrupted transfers, and how damaged files read.
#include "comm/link.h"
#include "comm/sendjournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// One page, one area, one text item of three frames: pictures 1..3, T = 3.
TGroupParam ThreePictures() {
    TGroupParam g;
    g.width = 64;
    g.height = 32;
    TPageParam page;
    TItemScrParam area;
    area.Width = 64;
    area.Height = 32;
    TItemParam item;
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 32;
    item.ShowMode = 1;
    item.txtPageCount = 2;
    area.items.append(item);
    page.areas.append(area);
    g.pages.append(page);
    return g;
}

QByteArray Digest(char c) {
    return QByteArray(32, c);
}

const QString kHex(64, QLatin1Char('a'));

} // namespace

TEST(SendJournal, ClaimsOnlyWhatWasAcknowledged) {
    QTemporaryDir dir;
    const UdpLink link(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const PictureNumbers numbers(ThreePictures());
    const JournalSettings full{dir.path(), false, {}};
    const JournalSettings changed{dir.path(), true, {}};
    {
        ScreenJournal j(full, link, numbers, QStringLiteral("s"), 1);
        ASSERT_TRUE(j.Active());
        EXPECT_FALSE(j.ChangedOnly());
        j.Sending(1);
        j.Acknowledged(1, Digest('1'));
        j.Sending(2);
        j.Acknowledged(2, Digest('2'));
        j.Sending(3); // interrupted: no answer came
        j.ListAcknowledged(Digest('L'));
    }
    {
        ScreenJournal j(changed, link, numbers, QStringLiteral("s"), 1);
        ASSERT_TRUE(j.ChangedOnly());
        EXPECT_TRUE(j.FallbackReason().isEmpty());
        EXPECT_TRUE(j.Holds(1, Digest('1')));
        EXPECT_TRUE(j.Holds(2, Digest('2')));
        EXPECT_FALSE(j.Holds(2, Digest('1')));
        EXPECT_FALSE(j.Holds(3, Digest('3')));
        // A transfer of picture 1 begins and is cut off.
        j.Sending(1);
    }
    JournalContent c;
    ASSERT_EQ(ReadJournal(JournalFile(dir.path(), LinkIdentity(link)), &c), JournalRead::Ok);
    EXPECT_EQ(c.total, 3);
    EXPECT_FALSE(c.pictures.contains(1));
    EXPECT_EQ(c.pictures.value(2), Digest('2'));
    EXPECT_EQ(c.list, Digest('L'));
    // Another controller has a journal of its own.
    const UdpLink other(UdpTarget{22000, QStringLiteral("127.0.0.10")}, 1000, 1000);
    QString note;
    ScreenJournal j(JournalSettings{dir.path(), true, [&](const QString& t) { note = t; }}, other,
                    numbers, QStringLiteral("g / s"), 1);
    EXPECT_FALSE(j.ChangedOnly());
    EXPECT_EQ(note, QStringLiteral("g / s: sending everything, because there is no send journal "
                                   "for this controller yet"));
}

TEST(SendJournal, ExportFilesKeepNone) {
    QTemporaryDir dir;
    const UsbFileLink usb(SerialTarget{}, dir.path() + QLatin1Char('/'));
    ScreenJournal j(JournalSettings{dir.path(), true, {}}, usb, PictureNumbers(ThreePictures()),
                    QStringLiteral("s"), 1);
    EXPECT_FALSE(j.Active());
    j.Acknowledged(1, Digest('1'));
    EXPECT_FALSE(j.Holds(1, Digest('1')));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(SendJournal, IdentityNamesTheController) {
    EXPECT_EQ(LinkIdentity(UdpLink(UdpTarget{21024, QStringLiteral("10.0.0.7")}, 1, 1)),
              QStringLiteral("udp 10.0.0.7 11026"));
    EXPECT_EQ(LinkIdentity(SerialLink(SerialTarget{QStringLiteral("/dev/ttyS0"), 9600, 3}, 1)),
              QStringLiteral("serial /dev/ttyS0 9600 3"));
}

struct FileCase {
    const char* name;
    QString text;
    JournalRead read;
};

class JournalFileRead : public testing::TestWithParam<FileCase> {};

TEST_P(JournalFileRead, ReadsAsExpected) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.journal"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().text.toLatin1());
    f.close();
    JournalContent c;
    EXPECT_EQ(ReadJournal(path, &c), GetParam().read);
}

namespace {
const QString kHead = QStringLiteral("quorlin-send-journal 1\nlink udp 127.0.0.9 11026\n"
                                     "numbering 3 %1\n")
                          .arg(kHex);
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalFileRead,
    testing::Values(
        FileCase{"Records", kHead + QStringLiteral("R 1 %1\nF 1\nR 3 %1\nL %1\nF L\n").arg(kHex),
                 JournalRead::Ok},
        // A record cut short by a crash never happened.
        FileCase{"CutShort", kHead + QStringLiteral("R 1 %1\nR 2 ab").arg(kHex), JournalRead::Ok},
        FileCase{"Empty", QString(), JournalRead::Damaged},
        FileCase{"OtherFormat", QStringLiteral("quorlin-send-journal 2\n") + kHead.mid(23),
                 JournalRead::Damaged},
        FileCase{"NumberBeyondTotal", kHead + QStringLiteral("R 4 %1\n").arg(kHex),
                 JournalRead::Damaged},
        FileCase{"NumberZero", kHead + QStringLiteral("R 0 %1\n").arg(kHex), JournalRead::Damaged},
        FileCase{"ShortDigest", kHead + QStringLiteral("R 1 abcd\n"), JournalRead::Damaged},
        FileCase{"UpperCaseDigest", kHead + QStringLiteral("R 1 %1\n").arg(kHex.toUpper()),
                 JournalRead::Damaged},
        FileCase{"UnknownRecord", kHead + QStringLiteral("X 1\n"), JournalRead::Damaged},
        FileCase{"HugeTotal",
                 QStringLiteral("quorlin-send-journal 1\nlink x\nnumbering "
                                "99999999 %1\n")
                     .arg(kHex),
                 JournalRead::Damaged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendJournal, MissingFileIsNoJournal) {
    QTemporaryDir dir;
    JournalContent c;
    EXPECT_EQ(ReadJournal(dir.filePath(QStringLiteral("none")), &c), JournalRead::Missing);
}
