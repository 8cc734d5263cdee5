// quorlin-cli send --changed-only against quorlin-sim: what the controller
// ends up holding is what a full send of the same project leaves there.
#include "support/simprocess.h"

#include "model/projectfile.h"
#include "model/projectops.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace quorlin;

namespace {

// Rich text in "Terminal" 12 pt, two lines a sub-page of a 64 x 40 area.
QString Rtf(const QStringList& lines) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 %1}")
        .arg(lines.join(QStringLiteral("\\par ")));
}

const QStringList kFive{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D"), QStringLiteral("E")};
const QStringList kOther{QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"),
                         QStringLiteral("Y"), QStringLiteral("Z")};

TItemParam TextItem(const QString& rtf) {
    TItemParam item;
    item.ItemName = QStringLiteral("text");
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 40;
    item.Vertical = 1;
    item.ShowMode = 1;
    item.text = rtf;
    return item;
}

// One group "g", one 64 x 40 page, one area: a text of three sub-pages with a
// clock field (pictures 1..3, clock set 7) and a second text of three
// sub-pages (pictures 4..6).
struct Project {
    QTemporaryDir dir;
    TProject project;

    Project(const QString& ip, int localPort) {
        TGroupParam g;
        g.GroupName = QStringLiteral("g");
        g.width = 64;
        g.height = 40;
        TPageParam page;
        page.pagename = QStringLiteral("p");
        page.showtime = 10;
        TItemScrParam area;
        area.Width = 64;
        area.Height = 40;
        TItemParam first = TextItem(Rtf(kFive));
        TClockFieldPage clock;
        clock.ClockName = QStringLiteral("clock");
        clock.width = 48;
        clock.height = 16;
        clock.color = 2;
        clock.text = QStringLiteral("%h:%m");
        first.clocks.append(clock);
        area.items.append(first);
        area.items.append(TextItem(Rtf(kOther)));
        page.areas.append(area);
        g.pages.append(page);
        TScrParam s = NewScreen(QStringLiteral("s"), 64, 40);
        s.CardParam.ScrColorSign = 0;
        s.SendParam.ScrSendMode = 1;
        s.SendParam.ScrIP = ip;
        s.SendParam.ScrPort = localPort;
        g.screens.append(s);
        project.groups.append(g);
    }
    TItemParam& item(int i) { return project.groups[0].pages[0].areas[0].items[i]; }
    QString Write(const QString& name = QStringLiteral("p.qn3")) {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(WriteProjectFile(project, path, &error)) << error.toStdString();
        return path;
    }
};

struct Link {
    bool serial;
    QStringList Args(const SimProcess& sim, const QString& ip, int localPort) const {
        return serial ? QStringList{QStringLiteral("--serial"), sim.device()}
                      : QStringList{QStringLiteral("--udp"), ip, QStringLiteral("--local-port"),
                                    QString::number(localPort)};
    }
};

CliRun Send(const QString& project, const QStringList& link, bool changedOnly) {
    QStringList args{QStringLiteral("send"),      project,
                     QStringLiteral("--wait-ms"), QStringLiteral("1000"),
                     QStringLiteral("--at"),      QStringLiteral("2026-03-01 10:00:00")};
    if (changedOnly)
        args << QStringLiteral("--changed-only");
    return RunCli(args + link);
}

// The numbers of the pictures and clock sets that went out, and of those left out.
QSet<int> Numbers(const CliRun& r, bool unchanged) {
    static const QRegularExpression line(
        QStringLiteral("^(?:picture|clock set) (\\d+)/\\d+ s: (.*)$"),
        QRegularExpression::MultilineOption);
    QSet<int> numbers;
    for (auto it = line.globalMatch(r.out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).startsWith(QLatin1String("unchanged")) == unchanged)
            numbers.insert(m.captured(1).toInt());
    }
    return numbers;
}

// Everything the simulator stores of a programme: pictures, clock records
// and the list, by file name.
QMap<QString, QByteArray> Stored(const SimProcess& sim) {
    QMap<QString, QByteArray> files;
    const QDir dir(sim.outDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.bin")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

void ExpectSameProgramme(const SimProcess& a, const SimProcess& b) {
    const QMap<QString, QByteArray> sa = Stored(a), sb = Stored(b);
    EXPECT_EQ(sa.keys(), sb.keys());
    for (auto it = sb.cbegin(); it != sb.cend(); ++it)
        EXPECT_TRUE(sa.value(it.key()) == it.value()) << it.key().toStdString();
    EXPECT_TRUE(sa.contains(QStringLiteral("list.bin")));
}

QString JournalFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorlin/Quorlin/send-journals");
}

QSet<int> Range(int first, int last) {
    QSet<int> s;
    for (int n = first; n <= last; ++n)
        s.insert(n);
    return s;
}

} // namespace

class ChangedOnly : public testing::TestWithParam<Link> {};

// A full send, then every line of the second text changed: only its three pictures and
// the list go out, and the controller holds what a full send of the edited
// project leaves on a fresh one.
TEST_P(ChangedOnly, SendsTheEditedItemAlone) {
    const bool serial = GetParam().serial;
    const QString ipA = serial ? QStringLiteral("127.0.47.3") : QStringLiteral("127.0.47.1");
    const QString ipB = serial ? QStringLiteral("127.0.47.4") : QStringLiteral("127.0.47.2");
    const int portA = serial ? 23473 : 23471, portB = serial ? 23474 : 23472;
    SimProcess a(ipA), b(ipB);
    ASSERT_TRUE(a.started() && b.started());
    Project p(ipA, portA);
    const CliRun full = Send(p.Write(), GetParam().Args(a, ipA, portA), false);
    ASSERT_EQ(full.code, 0) << full.out.toStdString() << full.err.toStdString();
    EXPECT_EQ(Numbers(full, false), Range(1, 7)) << full.out.toStdString();

    p.item(1).text = Rtf({QStringLiteral("K"), QStringLiteral("L"), QStringLiteral("M"),
                          QStringLiteral("N"), QStringLiteral("O")});
    const QString edited = p.Write(QStringLiteral("edited.qn3"));
    const CliRun changes = Send(edited, GetParam().Args(a, ipA, portA), true);
    ASSERT_EQ(changes.code, 0) << changes.out.toStdString() << changes.err.toStdString();
    EXPECT_EQ(Numbers(changes, false), Range(4, 6)) << changes.out.toStdString();
    EXPECT_EQ(Numbers(changes, true), Range(1, 3) + QSet<int>{7}) << changes.out.toStdString();
    EXPECT_TRUE(changes.out.contains(QStringLiteral("3 sent, 4 unchanged")));
    // Never the bare success: what went, what was left out and on what grounds.
    EXPECT_TRUE(changes.out.contains(QRegularExpression(QStringLiteral(
        "Data send successfully +3 pictures sent; 4 left out as held according to this PC's "
        "send journal \\(sent \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\)\\s*$"))))
        << changes.out.toStdString();

    const CliRun reference = Send(edited, GetParam().Args(b, ipB, portB), false);
    ASSERT_EQ(reference.code, 0) << reference.err.toStdString();
    ExpectSameProgramme(a, b);
}

INSTANTIATE_TEST_SUITE_P(Links, ChangedOnly, testing::Values(Link{false}, Link{true}),
                         [](const auto& info) {
                             return std::string(info.param.serial ? "Serial" : "Udp");
                         });

// The controller stops answering at the third picture; the next send with
// --changed-only leaves out the two it took and completes the programme.
TEST(ChangedOnlySend, CompletesAnInterruptedSend) {
    const QString ipA = QStringLiteral("127.0.47.5"), ipB = QStringLiteral("127.0.47.6");
    // The parameter read is message 1; each one-chunk picture is a command
    // and a chunk: message 6 is picture 3's command.
    SimProcess a(ipA, {QStringLiteral("--silent-at"), QStringLiteral("6")}), b(ipB);
    ASSERT_TRUE(a.started() && b.started());
    Project p(ipA, 23475);
    const QStringList linkA{QStringLiteral("--udp"), ipA, QStringLiteral("--local-port"),
                            QStringLiteral("23475")};
    const CliRun cut = Send(p.Write(), linkA, false);
    EXPECT_EQ(cut.code, 1) << cut.out.toStdString();
    EXPECT_TRUE(cut.out.contains(QStringLiteral("g  s picture 3 failed"))) << cut.out.toStdString();

    const CliRun rest = Send(p.Write(), linkA, true);
    ASSERT_EQ(rest.code, 0) << rest.out.toStdString() << rest.err.toStdString();
    EXPECT_EQ(Numbers(rest, true), Range(1, 2)) << rest.out.toStdString();
    EXPECT_EQ(Numbers(rest, false), Range(3, 7)) << rest.out.toStdString();

    const CliRun reference = Send(
        p.Write(),
        {QStringLiteral("--udp"), ipB, QStringLiteral("--local-port"), QStringLiteral("23476")},
        false);
    ASSERT_EQ(reference.code, 0) << reference.err.toStdString();
    ExpectSameProgramme(a, b);
}

// When the journal cannot say what the controller holds, --changed-only
// sends everything and names the reason.
struct FallbackCase {
    const char* name;
    int slot;
    std::function<void(Project&)> edit; // after the first full send
    bool damageJournal;
    bool firstSend; // a full send before the one with --changed-only
    const char* reason;
};

class ChangedOnlyFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(ChangedOnlyFallback, SendsEverythingAndSaysWhy) {
    const FallbackCase& c = GetParam();
    const QString ip = QStringLiteral("127.0.47.%1").arg(10 + c.slot);
    const int port = 23480 + c.slot;
    SimProcess sim(ip);
    ASSERT_TRUE(sim.started());
    Project p(ip, port);
    const QStringList link{QStringLiteral("--udp"), ip, QStringLiteral("--local-port"),
                           QString::number(port)};
    if (c.firstSend) {
        ASSERT_EQ(Send(p.Write(), link, false).code, 0);
    }
    if (c.edit)
        c.edit(p);
    if (c.damageJournal) {
        const QDir dir(JournalFolder());
        const QStringList journals = dir.entryList({QStringLiteral("*.journal")}, QDir::Files);
        ASSERT_FALSE(journals.isEmpty());
        for (const QString& name : journals) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(40);
            f.write("\x01garbage\xff\n");
        }
    }
    const CliRun r = Send(p.Write(), link, true);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("g / s: sending everything, because %1").arg(QLatin1String(c.reason))))
        << r.out.toStdString();
    EXPECT_TRUE(Numbers(r, true).isEmpty()) << r.out.toStdString();
    // That send wrote the journal afresh: the next one leaves everything out.
    const CliRun again = Send(p.Write(), link, true);
    ASSERT_EQ(again.code, 0);
    EXPECT_TRUE(Numbers(again, false).isEmpty()) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("sending everything")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOnlyFallback,
    testing::Values(
        FallbackCase{
            "NoJournal", 0, {}, false, false, "there is no send journal for this controller yet"},
        FallbackCase{"DamagedJournal", 1, {}, true, true, "its send journal is damaged"},
        FallbackCase{"PictureCount", 2,
                     [](Project& p) {
                         p.item(1).text =
                             Rtf(kOther + QStringList{QStringLiteral("Q"), QStringLiteral("R")});
                     },
                     false, true, "the picture count changed from 7 to 8"},
        // Five sub-pages and one instead of three and three: the same total.
        FallbackCase{"Numbering", 3,
                     [](Project& p) {
                         p.item(0).text = Rtf(kFive + kOther.mid(0, 4));
                         p.item(1).text = Rtf({QStringLiteral("Q")});
                     },
                     false, true, "the picture numbering changed"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

QStringList Udp(const QString& ip, int port) {
    return {QStringLiteral("--udp"), ip, QStringLiteral("--local-port"), QString::number(port)};
}

void ExpectFullSendBecause(const CliRun& r, const QString& reason) {
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("g / s: sending everything, because ") + reason))
        << r.out.toStdString();
    EXPECT_TRUE(Numbers(r, true).isEmpty()) << r.out.toStdString();
}

const QString kAnotherCard = QStringLiteral("514e5747870f0f01000b0301000000000000");

} // namespace

// A controller swapped for another at the same address: with another
// parameter block it gets everything; with the same block the send leaves
// out what this PC's journal claims, and says so with the date it relies on.
TEST(ChangedOnlySend, ChecksTheCardBeforeTrustingItsJournal) {
    for (const bool sameBlock : {false, true}) {
        SCOPED_TRACE(sameBlock ? "same block" : "another block");
        const QString ip = QStringLiteral("127.0.48.%1").arg(sameBlock ? 2 : 1);
        const int port = sameBlock ? 23492 : 23491;
        Project p(ip, port);
        {
            SimProcess first(ip);
            ASSERT_TRUE(first.started());
            ASSERT_EQ(Send(p.Write(), Udp(ip, port), false).code, 0);
            first.Stop();
        }
        SimProcess replaced(ip, sameBlock ? QStringList{}
                                          : QStringList{QStringLiteral("--params"), kAnotherCard});
        ASSERT_TRUE(replaced.started());
        const CliRun r = Send(p.Write(), Udp(ip, port), true);
        if (!sameBlock) {
            ExpectFullSendBecause(r, QStringLiteral("the controller's parameter block is not the "
                                                    "one recorded in its send journal"));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(Numbers(r, false), QSet<int>()) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(
            QStringLiteral("0 pictures sent; 7 left out as held according to this PC's send "
                           "journal (sent ")))
            << r.out.toStdString();
    }
}

// Whatever else writes to the controller voids its journal: a send over its
// other link, an export written for it, a parameter write. The next
// changed-only send sends everything, and the card ends as a full send
// leaves a fresh one.
TEST(ChangedOnlySend, WritesByOtherPathsVoidTheJournal) {
    struct Case {
        const char* name;
        int slot;
        std::function<CliRun(const SimProcess&, const QString& project, const QString& ip)> write;
    };
    const Case cases[] = {
        {"serial send", 3,
         [](const SimProcess& sim, const QString& project, const QString&) {
             return Send(project, {QStringLiteral("--serial"), sim.device()}, false);
         }},
        {"usb export", 4,
         [](const SimProcess&, const QString& project, const QString&) {
             QTemporaryDir stick;
             return RunCli(
                 {QStringLiteral("export-usb"), project, QStringLiteral("--dir"), stick.path()});
         }},
        {"parameter write", 5,
         [](const SimProcess&, const QString& project, const QString&) {
             return RunCli({QStringLiteral("params"), QStringLiteral("write"),
                            QStringLiteral("--project"), project, QStringLiteral("--wait-ms"),
                            QStringLiteral("1000")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ip = QStringLiteral("127.0.48.%1").arg(c.slot);
        const QString ipRef = QStringLiteral("127.0.48.%1").arg(c.slot + 100);
        const int port = 23490 + c.slot;
        SimProcess sim(ip), reference(ipRef);
        ASSERT_TRUE(sim.started() && reference.started());
        Project v1(ip, port);
        const QString first = v1.Write(QStringLiteral("v1.qn3"));
        ASSERT_EQ(Send(first, Udp(ip, port), false).code, 0);
        Project v2(ip, port);
        v2.item(1).text = Rtf({QStringLiteral("K"), QStringLiteral("L"), QStringLiteral("M"),
                               QStringLiteral("N"), QStringLiteral("O")});
        const CliRun other = c.write(sim, v2.Write(QStringLiteral("v2.qn3")), ip);
        ASSERT_EQ(other.code, 0) << other.out.toStdString() << other.err.toStdString();

        ExpectFullSendBecause(Send(first, Udp(ip, port), true),
                              QStringLiteral("there is no send journal for this controller yet"));
        ASSERT_EQ(Send(first, Udp(ipRef, port + 100), false).code, 0);
        ExpectSameProgramme(sim, reference);
    }
}

// Two sends to one controller at once: the second is refused while the
// first holds the controller's journal, and the journal then claims only
// what the controller holds.
TEST(ChangedOnlySend, ASecondSendToTheSameControllerIsRefused) {
    const QString ip = QStringLiteral("127.0.48.9"), ipRef = QStringLiteral("127.0.48.109");
    SimProcess sim(ip, {QStringLiteral("--delay-ms"), QStringLiteral("150")}), reference(ipRef);
    ASSERT_TRUE(sim.started() && reference.started());
    Project v1(ip, 23499);
    const QString first = v1.Write(QStringLiteral("v1.qn3"));
    Project v2(ip, 23489);
    v2.item(0).text = Rtf(kOther);
    const QString second = v2.Write(QStringLiteral("v2.qn3"));

    CliRun running;
    std::thread slow([&] { running = Send(first, Udp(ip, 23499), false); });
    // The first send holds the journal from before it reads the card.
    const bool reading = sim.WaitForLine(QStringLiteral("params read"), 20000);
    const CliRun refused = Send(second, Udp(ip, 23489), true);
    slow.join();
    ASSERT_TRUE(reading) << sim.output().toStdString();
    ASSERT_EQ(running.code, 0) << running.out.toStdString() << running.err.toStdString();
    EXPECT_EQ(refused.code, 1) << refused.out.toStdString();
    EXPECT_TRUE((refused.out + refused.err)
                    .contains(QStringLiteral("another send to this controller is running")))
        << refused.out.toStdString() << refused.err.toStdString();

    ASSERT_EQ(Send(second, Udp(ip, 23489), true).code, 0);
    ASSERT_EQ(Send(second, Udp(ipRef, 23488), false).code, 0);
    ExpectSameProgramme(sim, reference);
}

// The controller draws the clock values itself: a picture whose only change
// is the time is left out; one whose clock format changed is sent.
TEST(ChangedOnlySend, ClockPictureChangesOnlyWithItsFormat) {
    const QString ip = QStringLiteral("127.0.48.10");
    SimProcess sim(ip);
    ASSERT_TRUE(sim.started());
    Project p(ip, 23487);
    const QString project = p.Write();
    auto sendAt = [&](const QString& file, const QString& at) {
        return RunCli({QStringLiteral("send"), file, QStringLiteral("--wait-ms"),
                       QStringLiteral("1000"), QStringLiteral("--at"), at,
                       QStringLiteral("--changed-only"), QStringLiteral("--udp"), ip,
                       QStringLiteral("--local-port"), QStringLiteral("23487")});
    };
    ASSERT_EQ(sendAt(project, QStringLiteral("2026-03-01 10:00:00")).code, 0);
    const CliRun later = sendAt(project, QStringLiteral("2026-03-01 11:47:00"));
    ASSERT_EQ(later.code, 0) << later.err.toStdString();
    EXPECT_EQ(Numbers(later, false), QSet<int>()) << later.out.toStdString();

    p.project.groups[0].pages[0].areas[0].items[0].clocks[0].text = QStringLiteral("%h:%m:%s");
    const CliRun format =
        sendAt(p.Write(QStringLiteral("format.qn3")), QStringLiteral("2026-03-01 11:47:00"));
    ASSERT_EQ(format.code, 0) << format.err.toStdString();
    EXPECT_EQ(Numbers(format, false), (QSet<int>{1, 7})) << format.out.toStdString();
}
