/*
 * Tests ExportToUsb, which writes a screen's transmission into files instead of sending it.
 * tuxiang.qnu holds the pictures, liebiao.qnu the list ending in the clock command, and set.qnu
 * the parameter block when SaveToUSB is set. Group builds a one-group project, and Fixture wires a
 * Session, a CommContext and a SendEnv to it with a fixed clock. One test sends the same project
 * over a pseudo-terminal and compares the line's bytes with the files. Others give
 * FindRemovableDrives a built sysfs tree and mountinfo to steer the folder choice, or force
 * failures through a missing folder or /dev/full.
 */
#include "comm/comsenddata.h"
#include "comm/controlcommands.h"
#include "comm/transmission.h"
#include "comm/usbexport.h"
#include "model/projectops.h"
#include "render/fontmap.h"
#include "support/ptypeer.h"
#include "support/testmain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace quorlin {
namespace {

// A missing file reads as "<missing>", so a comparison fails showing that text instead of an empty
// array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first and returns true only if every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

TItemParam TextItem(int width, int height) {
    TItemParam it;
    it.ItemName = QStringLiteral("Text1");
    it.ItemType = 1;
    it.Width = width;
    it.Height = height;
    it.ShowMode = 1;
    it.ShowSpeed = 1;
    it.ShowTime = 3;
    return it;
}

TClockFieldPage DigitalClock() {
    TClockFieldPage c;
    c.ClockName = QStringLiteral("Clock1");
    c.ClockClass = 0;
    c.left = 8;
    c.Top = 0;
    c.width = 32;
    c.height = 16;
    c.color = 1;
    return c;
}

// One group of 64 x 16 with one screen; `areas` areas side by side on one
// page, each with `items` text items; the first item of the first area gets
// `clocks` digital clock fields.
TGroupParam Group(int areas, int items, int clocks) {
    // Each area is 64 / areas wide, so two areas are 32 each. RefusedGroupTouchesNoFile sets a
    // width of 60 to break the multiple-of-8 rule.
    TGroupParam g;
    g.GroupName = QStringLiteral("G1");
    g.width = 64;
    g.height = 16;
    TScrParam scr = NewScreen(QStringLiteral("S1"), 64, 16);
    scr.SendParam.ScrSendMode = 1; // the export takes the serial path whatever the screen says
    scr.SendParam.ScrAddress = 3;
    scr.SendParam.scrSetLight = 0x10F;
    g.screens.append(scr);
    TPageParam p;
    p.pagename = QStringLiteral("Page1");
    p.Width = 64;
    p.Height = 16;
    const int w = 64 / areas;
    for (int a = 0; a < areas; ++a) {
        TItemScrParam area;
        area.ID = a;
        area.ItemscrName = QStringLiteral("Area%1").arg(a + 1);
        area.Left = a * w;
        area.Width = w;
        area.Height = 16;
        for (int i = 0; i < items; ++i)
            area.items.append(TextItem(w, 16));
        p.areas.append(area);
    }
    // Clock fields go only on the first item of the first area.
    for (int c = 0; c < clocks; ++c)
        p.areas[0].items[0].clocks.append(DigitalClock());
    g.pages.append(p);
    return g;
}

struct Fixture {
    Session s;
    CommContext ctx;
    // s and ctx are declared before env, so they are already built when env's initialiser takes
    // them.
    SendEnv env{s, ctx, {}, {}, {}, {}, {}, {}};
    QStringList statuses, messages;

    explicit Fixture(TGroupParam g) {
        FillBuiltinTexts(s.labels, 1);
        s.project.groups.append(std::move(g));
        s.cursor.SelKind = SelScreen;
        s.cursor.CurGroup = 0;
        s.cursor.CurScreen = 0;
        // The closing time command is built from this fixed instant, so its bytes are known in
        // advance.
        ctx.Now = [] { return QDateTime(QDate(2024, 3, 9), QTime(13, 45, 30)); };
        // The lambdas capture this, so a Fixture must stay where it was built; after a copy or
        // move they would still write into the old object.
        env.status = [this](const QString& t) { statuses << t; };
        env.message = [this](const QString& t) { messages << t; };
    }
    // The first screen of the only group. Tests set its send parameters through this before
    // exporting.
    TScrParam& Screen() { return *s.project.groups[0].screens.at(0); }
};

// Sets only the folder, so the export writes there, and the outcome's folder comes back with a
// trailing slash.
UsbExportOptions Into(const QString& folder) {
    UsbExportOptions o;
    o.folder = folder;
    return o;
}

// ---------------------------------------------------------------------------

TEST(UsbExport, OneTextItemGivesTheNinetyFourByteListFile) {
    QTemporaryDir dir;
    Fixture f(Group(1, 1, 0));
    const UsbExportOutcome out = ExportToUsb(f.env, Into(dir.path()));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.folder, dir.path() + QLatin1Char('/'));

    const QByteArray list = ReadAll(dir.filePath(QStringLiteral("liebiao.qnu")));
    ASSERT_EQ(list.size(), 94);
    // The list file starts with the wake-up frame and a command header for screen address 3.
    EXPECT_EQ(list.left(11), WakeUpFrame(3) + CommandHeader(3, 6, 3));
    // The clock command closes the file: 2024-03-09 13:45:30, a Saturday.
    EXPECT_EQ(list.right(28),
              WakeUpFrame(3) + CommandHeader(3, 8, 1) + DataFrame(1, TimeData(f.ctx.Now())));

    // One picture: 64 x 16 in one plane is 128 bytes, one 512-byte chunk.
    const QByteArray pictures = ReadAll(dir.filePath(QStringLiteral("tuxiang.qnu")));
    EXPECT_EQ(pictures.left(11), WakeUpFrame(3) + CommandHeader(3, 14, 1));
    EXPECT_EQ(pictures.mid(11, 16), PictureDescriptor(1, 1, 64, 16, 1));
    // Wake-up 4 bytes, header 7, descriptor 16, 5 more, then one 512-byte chunk: 544 bytes.
    EXPECT_EQ(pictures.size(), 4 + 7 + 16 + 5 + 512);

    // The export leaves the USB state off when it finishes.
    EXPECT_FALSE(f.ctx.usb.IsOn());
    EXPECT_EQ(out.status, f.s.labels.Text(Lan::LanShowMessageStr1, 8));
}

struct LineCase {
    const char* name;
    int areas, items, clocks;
};

class UsbFilesAgainstLine : public ::testing::TestWithParam<LineCase> {};

// The export files together hold exactly what a send plus the clock command
// put on the serial line: pictures first, then clock sets, list and time.
TEST_P(UsbFilesAgainstLine, HoldEveryByteTheLineCarries) {
    const LineCase& c = GetParam();
    QTemporaryDir dir;
    Fixture usb(Group(c.areas, c.items, c.clocks));
    ASSERT_TRUE(ExportToUsb(usb.env, Into(dir.path())).ok());
    const QByteArray files = ReadAll(dir.filePath(QStringLiteral("tuxiang.qnu"))) +
                             ReadAll(dir.filePath(QStringLiteral("liebiao.qnu")));

    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    Fixture line(Group(c.areas, c.items, c.clocks));
    // Mode 0 makes the second fixture send over the serial line to the pseudo-terminal.
    line.Screen().SendParam.ScrSendMode = 0;
    line.ctx.SerialDevice = peer.SlavePath();
    // The send comes first and the time command second. Both fixtures use the same fixed Now, so
    // their time commands are byte-equal, and the picture file is read before the list file to
    // match that order.
    ASSERT_EQ(SendScreen(line.env, 0, 0), 0);
    ASSERT_TRUE(SetScreenTime(line.s, line.ctx, 0, {}).ok());

    EXPECT_EQ(files.toHex(' '), peer.Bytes().toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Programmes, UsbFilesAgainstLine,
                         ::testing::Values(LineCase{"OneText", 1, 1, 0},
                                           LineCase{"TwoAreasThreeItems", 2, 3, 0},
                                           LineCase{"TwoClockFields", 1, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// set.qnu is BuildParamBlock's output followed by 0x0F. The second export into the same folder,
// with SaveToUSB 0, removes the set.qnu the first export wrote.
TEST(UsbExport, ParameterFileFollowsSaveToUsb) {
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("set.qnu"));
    {
        Fixture f(Group(1, 1, 0));
        f.Screen().SendParam.SaveToUSB = 1;
        const UsbExportOutcome out = ExportToUsb(f.env, Into(dir.path()));
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.parameterFileWritten);
        EXPECT_EQ(ReadAll(set), BuildParamBlock(f.Screen().CardParam) + char(0x0F));
    }
    {
        Fixture f(Group(1, 1, 0));
        f.Screen().SendParam.SaveToUSB = 0;
        ASSERT_TRUE(ExportToUsb(f.env, Into(dir.path())).ok());
        EXPECT_FALSE(QFile::exists(set));
    }
}

// A stale 5000-byte file is truncated and rewritten, so only this export's 94 bytes remain.
TEST(UsbExport, StreamFilesStartEmptyAtEveryExport) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("liebiao.qnu"));
    ASSERT_TRUE(WriteFile(list, QByteArray(5000, 'x')));
    Fixture f(Group(1, 1, 0));
    ASSERT_TRUE(ExportToUsb(f.env, Into(dir.path())).ok());
    EXPECT_EQ(ReadAll(list).size(), 94);
}

// ---------------------------------------------------------------------------
// Choosing the folder

// A kernel view with the given mounts: `usb` on a disk below a USB
// controller, `fixed` on a fixed disk.
struct FakeSystem {
    QTemporaryDir root;
    QString sys() const { return root.filePath(QStringLiteral("sys")); }
    QString mountInfo() const { return root.filePath(QStringLiteral("mountinfo")); }
    QStringList lines;

    // A disk with one partition; `busPath` is where the disk hangs in the device tree.
    void Disk(const QString& name, int major, int minor, const QString& busPath, bool removable) {
        // Lays out devices/busPath/block/name with a removable flag and a partition name1. It
        // links block/name to the disk and dev/block/major:(minor+1) to the partition. For
        // example, sdb at 8:16 gets dev/block/8:17 pointing at sdb1.
        const QString dev =
            sys() + QStringLiteral("/devices/") + busPath + QStringLiteral("/block/") + name;
        WriteFile(dev + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        WriteFile(dev + QLatin1Char('/') + name + QStringLiteral("1/partition"), "1\n");
        QDir().mkpath(sys() + QStringLiteral("/block"));
        QDir().mkpath(sys() + QStringLiteral("/dev/block"));
        QFile::link(dev, sys() + QStringLiteral("/block/") + name);
        QFile::link(dev + QLatin1Char('/') + name + QStringLiteral("1"),
                    sys() + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor + 1));
    }
    void Mount(int major, int minor, const QString& mountPoint, const QString& options,
               const QString& source, const QString& fs = QStringLiteral("vfat")) {
        // Follows the mountinfo field order: a mount ID (size + 20 keeps IDs distinct), parent ID,
        // major:minor, root, mount point, options, an optional field, the separator, then file
        // system, source and super options.
        lines << QStringLiteral("%1 1 %2:%3 / %4 %5 shared:1 - %6 %7 rw")
                     .arg(lines.size() + 20)
                     .arg(major)
                     .arg(minor)
                     .arg(mountPoint, options, fs, source);
    }
    DriveProbeRoots Roots() {
        // mountinfo is written only here, so every Mount call must come before Roots.
        WriteFile(mountInfo(), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        return {sys(), mountInfo()};
    }
};

// sda sits on an ATA path and is not removable, so it is left out. sdb is not flagged removable
// but hangs below usb2. mmcblk0 is flagged removable. sr0 is removable but mounted ro. The tmpfs
// at /run has no disk. The \040 escape in the first sdb1 mount point becomes a space, and the
// second mount of sdb1 adds no entry.
TEST(RemovableDrives, AreTheWritableMountsOfRemovableOrUsbDisks) {
    FakeSystem fs;
    fs.Disk(QStringLiteral("sda"), 8, 0, QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0"),
            false);
    fs.Disk(QStringLiteral("sdb"), 8, 16,
            QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6"), false);
    fs.Disk(QStringLiteral("mmcblk0"), 179, 0, QStringLiteral("platform/sdhci/mmc0"), true);
    fs.Disk(QStringLiteral("sr0"), 11, 0, QStringLiteral("pci0000:00/ata2/host1"), true);
    fs.Mount(8, 1, QStringLiteral("/"), QStringLiteral("rw,relatime"), QStringLiteral("/dev/sda1"),
             QStringLiteral("ext4"));
    fs.Mount(0, 25, QStringLiteral("/run"), QStringLiteral("rw"), QStringLiteral("tmpfs"),
             QStringLiteral("tmpfs"));
    fs.Mount(8, 17, QStringLiteral("/media/op/MY\\040STICK"), QStringLiteral("rw,nosuid"),
             QStringLiteral("/dev/sdb1"));
    fs.Mount(8, 17, QStringLiteral("/mnt/again"), QStringLiteral("rw"),
             QStringLiteral("/dev/sdb1"));
    fs.Mount(179, 1, QStringLiteral("/media/op/CARD"), QStringLiteral("rw"),
             QStringLiteral("/dev/mmcblk01"));
    fs.Mount(11, 1, QStringLiteral("/media/op/CD"), QStringLiteral("ro"),
             QStringLiteral("/dev/sr01"), QStringLiteral("iso9660"));

    const QList<RemovableDrive> drives = FindRemovableDrives(fs.Roots());
    ASSERT_EQ(drives.size(), 2);
    EXPECT_EQ(drives[0].mountPoint, QStringLiteral("/media/op/MY STICK"));
    EXPECT_EQ(drives[0].disk, QStringLiteral("sdb"));
    EXPECT_EQ(drives[0].device, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(drives[1].mountPoint, QStringLiteral("/media/op/CARD"));
    EXPECT_EQ(drives[1].disk, QStringLiteral("mmcblk0"));
}

TEST(UsbExport, TheOneRemovableDriveIsTakenWithoutAsking) {
    FakeSystem fs;
    QTemporaryDir stick;
    fs.Disk(QStringLiteral("sdb"), 8, 16, QStringLiteral("pci0000:00/usb2/2-1/host6"), false);
    fs.Mount(8, 17, stick.path(), QStringLiteral("rw"), QStringLiteral("/dev/sdb1"));
    Fixture f(Group(1, 1, 0));
    f.Screen().SendParam.SaveToUSB = 1;
    UsbExportOptions o;
    o.roots = fs.Roots();
    bool asked = false;
    o.chooseFolder = [&](const QString&) {
        asked = true;
        return std::optional<QString>();
    };
    const UsbExportOutcome out = ExportToUsb(f.env, o);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_FALSE(asked);
    EXPECT_EQ(out.folder, stick.path() + QLatin1Char('/'));
    for (const char* name : {"tuxiang.qnu", "liebiao.qnu", "set.qnu"})
        EXPECT_TRUE(QFile::exists(stick.filePath(QLatin1String(name)))) << name;
}

struct ChoiceCase {
    const char* name;
    int drives;
    bool cancel;
};

class FolderChoice : public ::testing::TestWithParam<ChoiceCase> {};

// None or several drives: the front end is asked, preset with the last drive
// found; cancelling leaves every file as it was.
TEST_P(FolderChoice, AsksTheFrontEnd) {
    const ChoiceCase& c = GetParam();
    FakeSystem fs;
    for (int d = 0; d < c.drives; ++d) {
        // Drives sdb and sdc get minors 16 and 32, partitions at 17 and 33, mounted at
        // /media/stick0 and /media/stick1.
        const QString name = QStringLiteral("sd%1").arg(QChar(u'b' + d));
        fs.Disk(name, 8, 16 * (d + 1), QStringLiteral("pci0000:00/usb2/2-%1/host6").arg(d), false);
        fs.Mount(8, 16 * (d + 1) + 1, QStringLiteral("/media/stick%1").arg(d), QStringLiteral("rw"),
                 QStringLiteral("/dev/%11").arg(name));
    }
    QTemporaryDir target;
    const QString set = target.filePath(QStringLiteral("set.qnu"));
    const QString list = target.filePath(QStringLiteral("liebiao.qnu"));
    ASSERT_TRUE(WriteFile(set, "old"));
    ASSERT_TRUE(WriteFile(list, "old"));

    Fixture f(Group(1, 1, 0));
    UsbExportOptions o;
    o.roots = fs.Roots();
    QStringList presets;
    o.chooseFolder = [&](const QString& preset) -> std::optional<QString> {
        presets << preset;
        if (c.cancel)
            return std::nullopt;
        return target.path();
    };
    const UsbExportOutcome out = ExportToUsb(f.env, o);
    ASSERT_EQ(presets.size(), 1);
    // The preset is the mount point of the last drive found, or an empty string when there is
    // none.
    EXPECT_EQ(presets[0],
              c.drives ? QStringLiteral("/media/stick%1").arg(c.drives - 1) : QString());
    // Cancelling keeps both old files. Choosing a folder removes the old set.qnu, since this
    // fixture does not set SaveToUSB, and writes the 94-byte list.
    if (c.cancel) {
        EXPECT_EQ(out.stop, UsbExportOutcome::Stop::Cancelled);
        EXPECT_EQ(ReadAll(set), QByteArray("old"));
        EXPECT_EQ(ReadAll(list), QByteArray("old"));
    } else {
        EXPECT_TRUE(out.ok());
        EXPECT_FALSE(QFile::exists(set));
        EXPECT_EQ(ReadAll(list).size(), 94);
    }
    EXPECT_FALSE(f.ctx.usb.IsOn());
}

INSTANTIATE_TEST_SUITE_P(Drives, FolderChoice,
                         ::testing::Values(ChoiceCase{"NoneCancelled", 0, true},
                                           ChoiceCase{"TwoCancelled", 2, true},
                                           ChoiceCase{"TwoChosen", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failures

TEST(UsbExport, RefusedGroupTouchesNoFile) {
    QTemporaryDir dir;
    TGroupParam g = Group(1, 1, 0);
    g.pages[0].areas[0].Width = 60; // not a multiple of 8
    Fixture f(g);
    const UsbExportOutcome out = ExportToUsb(f.env, Into(dir.path()));
    EXPECT_EQ(out.stop, UsbExportOutcome::Stop::Refused);
    EXPECT_FALSE(f.messages.isEmpty());
    // The refusal comes before any file is created, so the folder stays empty and the reason goes
    // to messages.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(UsbExport, NothingWithoutGroupOrScreen) {
    QTemporaryDir dir;
    Fixture none(Group(1, 1, 0));
    // Without a current group the export does not run at all. A group without screens stops with
    // NoScreen.
    none.s.cursor.CurGroup = -1;
    EXPECT_FALSE(ExportToUsb(none.env, Into(dir.path())).ran);

    TGroupParam g = Group(1, 1, 0);
    g.screens.clear();
    Fixture empty(g);
    const UsbExportOutcome out = ExportToUsb(empty.env, Into(dir.path()));
    EXPECT_EQ(out.stop, UsbExportOutcome::Stop::NoScreen);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(UsbExport, MissingFolderIsReported) {
    QTemporaryDir dir;
    Fixture f(Group(1, 1, 0));
    // The folder does not exist, and the export reports FilesNotCreated instead of creating it.
    const UsbExportOutcome out = ExportToUsb(f.env, Into(dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(out.stop, UsbExportOutcome::Stop::FilesNotCreated);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(out.status, f.s.labels.Text(Lan::LanShowMessageStr2, 2));
    EXPECT_FALSE(f.ctx.usb.IsOn());
}

// A full disk: the picture file is the kernel's always-full device.
TEST(UsbExport, FullDiskStopsTheExportAndClosesTheFiles) {
    // Needs the kernel's always-full device, so the test is skipped where that device does not
    // exist.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir dir;
    // Writes to the picture file hit /dev/full and fail for lack of space, while set.qnu already
    // holds "old".
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("tuxiang.qnu"))));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("set.qnu")), "old"));
    Fixture f(Group(1, 1, 0));
    f.Screen().SendParam.SaveToUSB = 1;
    const UsbExportOutcome out = ExportToUsb(f.env, Into(dir.path()));
    EXPECT_EQ(out.stop, UsbExportOutcome::Stop::WriteFailed);
    EXPECT_EQ(out.code, kUsbWriteFailed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(out.status, f.s.labels.Text(Lan::LanShowMessageStr2, 2));
    // The failed export does not write the parameter file, turns USB off, and still leaves a send
    // status.
    EXPECT_FALSE(out.parameterFileWritten);
    EXPECT_FALSE(f.ctx.usb.IsOn());
    EXPECT_FALSE(f.env.sendStatus.isEmpty());
}

} // namespace
} // namespace quorlin

// Built at namespace scope, so it exists from static initialisation, before any test runs.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
