// The send journal's file: what it claims after acknowledgements and
// interrupted transfers, the card check, the lock, the identities, and how
// damaged files and things that are no file read.
#include "comm/link.h"
#include "comm/sendjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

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

// 32 bytes of one character, the size of a digest, which the file writes as 64 hex digits like
// kHex.
QByteArray Digest(char c) {
    return QByteArray(32, c);
}

// A well-formed digest field: 64 lowercase hex digits.
const QString kHex(64, QLatin1Char('a'));
// The parameter block that Begin records and that a later changed-only send compares against.
const QByteArray kBlock = QByteArray::fromHex("514e5747870f0f0100070301000000000000");

} // namespace

TEST(SendJournal, ClaimsOnlyWhatWasAcknowledged) {
    QTemporaryDir dir;
    const UdpLink link(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const PictureNumbers numbers(ThreePictures());
    // The second field of JournalSettings picks changed-only: false for full, true for changed.
    // The third field, the note callback, is empty here.
    const JournalSettings full{dir.path(), false, {}};
    const JournalSettings changed{dir.path(), true, {}};
    {
        ScreenJournal j(full, link, numbers, QStringLiteral("s"), 1);
        // A network link asks for the controller's parameter block before Begin.
        ASSERT_TRUE(j.WantsParams());
        j.Begin(kBlock);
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
        j.Begin(kBlock);
        ASSERT_TRUE(j.ChangedOnly());
        // Changed-only is granted because the link and the block are the same, so there is no
        // fallback reason.
        EXPECT_TRUE(j.FallbackReason().isEmpty());
        EXPECT_TRUE(j.Holds(1, Digest('1')));
        EXPECT_TRUE(j.Holds(2, Digest('2')));
        // A picture counts as held only if both number and digest match, so picture 2 with picture
        // 1's digest is not held.
        EXPECT_FALSE(j.Holds(2, Digest('1')));
        // Picture 3 was only being sent when the first journal closed, so it is never claimed.
        EXPECT_FALSE(j.Holds(3, Digest('3')));
        // Pictures 1 and 2 can be left out of this send.
        EXPECT_EQ(j.Outcome().leftOut, 2);
        EXPECT_GT(j.Outcome().heldAt, 0);
        // A transfer of picture 1 begins and is cut off.
        j.Sending(1);
    }
    JournalContent c;
    // The file is named from the directory and the link's identity.
    ASSERT_EQ(ReadJournal(JournalFile(dir.path(), LinkIdentity(link)), &c), JournalRead::Ok);
    EXPECT_EQ(c.total, 3);
    // Picture 1's new transfer was never acknowledged, so its earlier record is gone as well.
    EXPECT_FALSE(c.pictures.contains(1));
    EXPECT_EQ(c.pictures.value(2).digest, Digest('2'));
    EXPECT_EQ(c.list.digest, Digest('L'));
    EXPECT_EQ(c.params, kBlock);
    // Another controller has a journal of its own.
    const UdpLink other(UdpTarget{22000, QStringLiteral("127.0.0.10")}, 1000, 1000);
    QString note;
    // The note starts with the screen name it was given, "g / s", followed by why changed-only was
    // refused.
    ScreenJournal j(JournalSettings{dir.path(), true, [&](const QString& t) { note = t; }}, other,
                    numbers, QStringLiteral("g / s"), 1);
    j.Begin(kBlock);
    EXPECT_FALSE(j.ChangedOnly());
    EXPECT_EQ(note, QStringLiteral("g / s: sending everything, because there is no send journal "
                                   "for this controller yet"));
}

TEST(SendJournal, ExportFilesKeepNone) {
    QTemporaryDir dir;
    // A USB file link keeps no journal.
    const UsbFileLink usb(SerialTarget{}, dir.path() + QLatin1Char('/'));
    ScreenJournal j(JournalSettings{dir.path(), true, {}}, usb, PictureNumbers(ThreePictures()),
                    QStringLiteral("s"), 1);
    EXPECT_FALSE(j.WantsParams());
    j.Begin(kBlock);
    EXPECT_FALSE(j.Active());
    j.Acknowledged(1, Digest('1'));
    EXPECT_FALSE(j.Holds(1, Digest('1')));
    // Not even an empty journal file is created in the directory.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A changed-only send trusts the journal only for the card it was made with.
TEST(SendJournal, TrustsOnlyTheSameCard) {
    QTemporaryDir dir;
    const UdpLink link(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const PictureNumbers numbers(ThreePictures());
    {
        ScreenJournal j(JournalSettings{dir.path(), false, {}}, link, numbers, QStringLiteral("s"),
                        1);
        j.Begin(kBlock);
        // The first, full send records picture 1 with kBlock.
        j.Acknowledged(1, Digest('1'));
    }
    QByteArray reset = kBlock;
    // Changing one byte makes a block different from the recorded one.
    reset[9] = 0x0f;
    struct Case {
        const char* name;
        std::optional<QByteArray> params;
        QString why; // empty: changed only
    };
    const Case cases[] = {
        {"same card", kBlock, {}},
        {"other block", reset,
         QStringLiteral("the controller's parameter block is not the one recorded in its send "
                        "journal (was the card reset or replaced?)")},
        {"no answer", std::nullopt,
         QStringLiteral("the controller did not answer the parameter read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads the journal the first send left (a full send
        // would begin it afresh), so the journal is put back each time.
        const QString path = JournalFile(dir.path(), LinkIdentity(link));
        QFile::copy(path, path + QStringLiteral(".keep"));
        {
            ScreenJournal j(JournalSettings{dir.path(), true, {}}, link, numbers,
                            QStringLiteral("s"), 1);
            // Begin gets the block read from the controller, or nullopt when the read got no
            // answer.
            j.Begin(c.params);
            EXPECT_EQ(j.ChangedOnly(), c.why.isEmpty());
            EXPECT_EQ(j.FallbackReason(), c.why);
            // Held pictures count only when changed-only is trusted.
            EXPECT_EQ(j.Holds(1, Digest('1')), c.why.isEmpty());
        }
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".keep"), path);
    }
}

// One send at a time holds a controller's journal; the lock is the
// kernel's, so it holds across processes as it does between two opens here.
TEST(SendJournal, SecondSendToTheSameControllerIsBusy) {
    QTemporaryDir dir;
    const UdpLink link(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const UdpLink sameCard(UdpTarget{22001, QStringLiteral("127.0.9")}, 1000, 1000);
    const PictureNumbers numbers(ThreePictures());
    const JournalSettings settings{dir.path(), true, {}};
    {
        ScreenJournal first(settings, link, numbers, QStringLiteral("s"), 1);
        first.Begin(kBlock);
        ScreenJournal second(settings, sameCard, numbers, QStringLiteral("s"), 1);
        // first's journal is still open, so second is busy and asks nothing of the controller.
        EXPECT_TRUE(second.Busy());
        EXPECT_FALSE(second.WantsParams());
        second.Begin(kBlock);
        EXPECT_FALSE(second.Active());
    }
    // first and second were closed at the end of the block, which released the lock.
    ScreenJournal after(settings, sameCard, numbers, QStringLiteral("s"), 1);
    EXPECT_FALSE(after.Busy());
}

TEST(SendJournal, IdentityNamesTheControllerHoweverWritten) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyFake"));
    // Creates an empty file at this path so that the link below has a target for
    // canonicalFilePath.
    QFile(device).open(QIODevice::WriteOnly);
    const QString byId = dir.filePath(QStringLiteral("usb-Adapter-if00"));
    ASSERT_TRUE(QFile::link(device, byId));
    // A serial identity is "serial", the canonical device path and the address, here 3.
    const QString serial = QStringLiteral("serial %1 3").arg(QFileInfo(device).canonicalFilePath());
    struct Case {
        QString identity, expected;
    };
    const Case cases[] = {
        {NetworkIdentity(QStringLiteral("10.0.0.7")), QStringLiteral("udp 10.0.0.7")},
        {NetworkIdentity(QStringLiteral("127.0.0.125 ")), QStringLiteral("udp 127.0.0.125")},
        {NetworkIdentity(QStringLiteral("127.0.125")), QStringLiteral("udp 127.0.0.125")},
        {NetworkIdentity(QStringLiteral("127.0.0.0175")), QStringLiteral("udp 127.0.0.125")},
        {NetworkIdentity(QStringLiteral("192.168.1.255")), QString()},
        {NetworkIdentity(QStringLiteral("not an address")), QString()},
        // The line speed is no part of it: a command changes it.
        {LinkIdentity(SerialLink(SerialTarget{device, 9600, 3}, 1)), serial},
        {LinkIdentity(SerialLink(SerialTarget{byId, 38400, 3}, 1)), serial},
        {SerialIdentity(QString(), 1), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.identity, c.expected);
}

// Only a regular file is a journal: a pipe would block the send, a link to
// a device would read without end. A full send then puts a journal in
// their place.
TEST(SendJournal, ThingsThatAreNoFileAreNoJournal) {
    QTemporaryDir dir;
    const UdpLink link(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const QString path = JournalFile(dir.path(), LinkIdentity(link));
    const PictureNumbers numbers(ThreePictures());
    // A FIFO and a link to /dev/zero are each tried at the journal's path.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "link to /dev/zero");
        QFile::remove(path);
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        JournalContent c;
        // Both read as Damaged rather than Missing, which is the reason the note below names.
        EXPECT_EQ(ReadJournal(path, &c), JournalRead::Damaged);
        QString note;
        {
            ScreenJournal j(JournalSettings{dir.path(), true, [&](const QString& t) { note = t; }},
                            link, numbers, QStringLiteral("s"), 1);
            j.Begin(kBlock);
            // A damaged journal forces a full send.
            EXPECT_FALSE(j.ChangedOnly());
            j.Acknowledged(1, Digest('1'));
        }
        EXPECT_TRUE(note.endsWith(QStringLiteral("its send journal is damaged")))
            << note.toStdString();
        // The full send put a regular file in place of the FIFO or the link.
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        ASSERT_EQ(ReadJournal(path, &c), JournalRead::Ok);
        EXPECT_EQ(c.pictures.value(1).digest, Digest('1'));
    }
}

TEST(SendJournal, VoidingForgetsEveryIdentityGiven) {
    QTemporaryDir dir;
    const PictureNumbers numbers(ThreePictures());
    const UdpLink udp(UdpTarget{22000, QStringLiteral("127.0.0.9")}, 1000, 1000);
    const UdpLink other(UdpTarget{22000, QStringLiteral("127.0.0.10")}, 1000, 1000);
    // Writes journals for two different controllers.
    for (const Link* l : {static_cast<const Link*>(&udp), static_cast<const Link*>(&other)}) {
        ScreenJournal j(JournalSettings{dir.path(), false, {}}, *l, numbers, QStringLiteral("s"),
                        1);
        j.Begin(kBlock);
    }
    // Voids the listed identities. One of them has no journal file, and the call still returns
    // true.
    EXPECT_TRUE(VoidJournals(dir.path(), {LinkIdentity(udp), QStringLiteral("serial /x 1")}));
    JournalContent c;
    EXPECT_EQ(ReadJournal(JournalFile(dir.path(), LinkIdentity(udp)), &c), JournalRead::Missing);
    EXPECT_EQ(ReadJournal(JournalFile(dir.path(), LinkIdentity(other)), &c), JournalRead::Ok);
}

struct FileCase {
    const char* name;
    QString text;
    JournalRead read;
};

class JournalFileRead : public testing::TestWithParam<FileCase> {};

// Writes the case's text as Latin-1 to a file and reads it back.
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
// The header of a version 2 journal for a total of 3 pictures. Record numbers outside 1..3 are
// damaged.
const QString kHead = QStringLiteral("quorlin-send-journal 2\nlink udp 127.0.0.9\n"
                                     "numbering 3 %1\nparams -\n")
                          .arg(kHex);
} // namespace

// OtherFormat drops kHead's first 23 characters, its "quorlin-send-journal 2\n" line, and puts a
// version 1 line in their place. NumberBeyondTotal and NumberZero fall outside 1..3. ShortDigest,
// NoTime, UpperCaseDigest and ShortParams each break the form of one field. HugeTotal's total of
// 99999999 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalFileRead,
    testing::Values(
        FileCase{"Records",
                 kHead + QStringLiteral("R 1 %1 5\nF 1\nR 3 %1 6\nL %1 7\nF L\n").arg(kHex),
                 JournalRead::Ok},
        // A record cut short by a crash never happened.
        FileCase{"CutShort", kHead + QStringLiteral("R 1 %1 5\nR 2 ab").arg(kHex), JournalRead::Ok},
        FileCase{"Empty", QString(), JournalRead::Damaged},
        FileCase{"OtherFormat", QStringLiteral("quorlin-send-journal 1\n") + kHead.mid(23),
                 JournalRead::Damaged},
        FileCase{"NumberBeyondTotal", kHead + QStringLiteral("R 4 %1 5\n").arg(kHex),
                 JournalRead::Damaged},
        FileCase{"NumberZero", kHead + QStringLiteral("R 0 %1 5\n").arg(kHex),
                 JournalRead::Damaged},
        FileCase{"ShortDigest", kHead + QStringLiteral("R 1 abcd 5\n"), JournalRead::Damaged},
        FileCase{"NoTime", kHead + QStringLiteral("R 1 %1\n").arg(kHex), JournalRead::Damaged},
        FileCase{"UpperCaseDigest", kHead + QStringLiteral("R 1 %1 5\n").arg(kHex.toUpper()),
                 JournalRead::Damaged},
        FileCase{"ShortParams",
                 QString(kHead).replace(QStringLiteral("params -"), QStringLiteral("params 514e")),
                 JournalRead::Damaged},
        FileCase{"UnknownRecord", kHead + QStringLiteral("X 1\n"), JournalRead::Damaged},
        FileCase{"HugeTotal",
                 QStringLiteral("quorlin-send-journal 2\nlink x\nnumbering "
                                "99999999 %1\nparams -\n")
                     .arg(kHex),
                 JournalRead::Damaged}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is Missing, not Damaged, so no damage is reported for it.
TEST(SendJournal, MissingFileIsNoJournal) {
    QTemporaryDir dir;
    JournalContent c;
    EXPECT_EQ(ReadJournal(dir.filePath(QStringLiteral("none")), &c), JournalRead::Missing);
}
