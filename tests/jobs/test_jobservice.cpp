// The job service driven as the resident service will drive it: no window,
// no command line, an event loop, and quorlin-sim as the controller on a
// loopback address of each case's own.
#include "support/simprocess.h"
#include "support/testmain.h"

#include "jobs/jobservice.h"
#include "lang/labeltables.h"
#include "lang/ownlabels.h"
#include "model/projectops.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// One group of one 64 x 32 text page and one screen on the network at `ip`.
Session OneScreen(const QString& ip, int localPort) {
    Session s;
    // Labels are filled for language 1 and the session switched to it; the refusal texts the tests
    // compare against are taken from language 1 as well.
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    // Card types are built from s.labels, so this has to come after FillBuiltinTexts.
    InitCardTypes(s.project.cards, s.labels);
    TGroupParam g;
    g.GroupName = QStringLiteral("G1");
    g.width = 64;
    g.height = 32;
    g.SizeCheck = 1;
    TPageParam page;
    page.pagename = QStringLiteral("P1");
    page.showtime = 5;
    TItemScrParam area;
    area.Width = 64;
    area.Height = 32;
    TItemParam item;
    item.ItemType = 1;
    item.Width = 64;
    item.Height = 32;
    item.ShowMode = 1;
    // The item's text is RTF with one font table entry and the word Hi.
    item.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Terminal;}}\\f0\\fs24 Hi}");
    area.items.append(item);
    page.areas.append(area);
    g.pages.append(page);
    // The screen sends to `ip` and `localPort`, which Start makes different for each slot, so no
    // two cases here share an address or a port.
    TScrParam scr = NewScreen(QStringLiteral("S1"), 64, 32);
    scr.SendParam.ScrSendMode = 1;
    scr.SendParam.ScrIP = ip;
    scr.SendParam.ScrPort = localPort;
    g.screens.append(scr);
    s.project.groups.append(g);
    // The cursor selects group 0, screen 0, the only screen built here.
    s.cursor.SelKind = SelScreen;
    s.cursor.CurGroup = 0;
    s.cursor.CurScreen = 0;
    return s;
}

// Each case calls Start once with its own slot before it uses any member; until then sim_ and
// jobs_ are null.
class JobServiceAgainstSim : public testing::Test {
protected:
    void Start(int slot, const QStringList& simArgs = {}) {
        ip_ = QStringLiteral("127.0.2.%1").arg(10 + slot);
        sim_ = std::make_unique<SimProcess>(ip_, simArgs);
        // The simulator has to be running before the service is set up; if it did not start, the
        // assertion ends Start here.
        ASSERT_TRUE(sim_->started());
        editor_.session() = OneScreen(ip_, 22400 + 10 * slot);
        jobs_ = std::make_unique<JobService>(editor_);
        // Journals go into a temporary folder that is removed with the fixture.
        jobs_->setJournalFolder(journals_.path());
        LinkOverrides o;
        o.waitMs = 3000;
        jobs_->setOverrides(o);
        // The text of every refused signal is kept, so a case can count refusals and compare their
        // reasons.
        QObject::connect(jobs_.get(), &JobService::refused,
                         [this](const QString& t) { refusals_.append(t); });
    }
    // Spins the event loop until the service is no longer busy, and gives up with false after 30
    // seconds.
    bool WaitIdle() {
        return QTest::qWaitFor([this] { return !jobs_->busy(); }, 30000);
    }
    // Returns a reference into the live session, so reads made after a merge or an undo see the
    // current values.
    const TScrParam& Screen() { return editor_.session().project.groups[0].screens[0]; }

    QString ip_;
    std::unique_ptr<SimProcess> sim_;
    QTemporaryDir journals_;
    EditorController editor_;
    // Declared after editor_, which it is built on, so it is destroyed first.
    std::unique_ptr<JobService> jobs_;
    QStringList refusals_;
};

// Both handlers are connected before Send, so the finish and progress signals are caught however
// soon they come.
TEST_F(JobServiceAgainstSim, SendReachesTheControllerAndReportsEachPicture) {
    Start(0);
    std::shared_ptr<SendJob> finished;
    int transfers = 0;
    QObject::connect(jobs_.get(), &JobService::sendFinished,
                     [&](const std::shared_ptr<SendJob>& j) { finished = j; });
    QObject::connect(jobs_.get(), &JobService::transferred,
                     [&](const SendProgress&) { ++transfers; });
    ASSERT_TRUE(jobs_->Send(SendKind::Screen));
    // Send returns at once with the job still running; the wait below spins the event loop that
    // carries it to the end.
    EXPECT_TRUE(jobs_->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished != nullptr; }, 30000));
    EXPECT_FALSE(jobs_->busy());
    const CommandOutcome& out = finished->result().outcome;
    EXPECT_TRUE(out.ok()) << out.status.toStdString();
    EXPECT_EQ(out.code, 0);
    EXPECT_GE(transfers, 1);
    // The simulator's output has to show a list line, which shows that the send reached it.
    EXPECT_TRUE(sim_->WaitForLine(QStringLiteral("list"))) << sim_->output().toStdString();
    EXPECT_TRUE(refusals_.isEmpty()) << refusals_.join(u'\n').toStdString();
}

// A command's result lands in its screen as one undo step; a second job
// while one runs is refused with the reason and starts nothing.
TEST_F(JobServiceAgainstSim, ControlMergesAsOneEditAndASecondJobIsRefused) {
    // The simulator's 400 ms delay keeps the brightness job running long enough for the second
    // Control below to meet a busy service.
    Start(1, {QStringLiteral("--delay-ms"), QStringLiteral("400")});
    // The level has to start at something other than 9, or the merge and the undo below would show
    // no change.
    ASSERT_NE(Screen().SendParam.scrSetLight, 9);
    MergeOutcome merged;
    bool done = false;
    QObject::connect(jobs_.get(), &JobService::controlFinished,
                     [&](const std::shared_ptr<ControlJob>& job, const MergeOutcome& m) {
                         EXPECT_TRUE(job->outcome().ok()) << job->outcome().status.toStdString();
                         merged = m;
                         done = true;
                     });
    ControlRequest r{ControlKind::Brightness};
    r.level = 9;
    ASSERT_TRUE(jobs_->Control(r));
    // The refusal is synchronous: refusals_ already holds its reason when Control returns false.
    EXPECT_FALSE(jobs_->Control({ControlKind::PowerOn}));
    ASSERT_EQ(refusals_.size(), 1);
    EXPECT_EQ(refusals_[0], OwnLabel(1, "job.busy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    EXPECT_TRUE(merged.changed);
    EXPECT_EQ(Screen().SendParam.scrSetLight, 9);
    EXPECT_TRUE(sim_->WaitForLine(QStringLiteral("brightness 9"))) << sim_->output().toStdString();
    // The refused power-on never reached the simulator.
    EXPECT_FALSE(sim_->output().contains(QStringLiteral("power on")));
    // One Undo brings the old level back, so the merge was a single undo step.
    ASSERT_TRUE(editor_.Undo());
    EXPECT_NE(Screen().SendParam.scrSetLight, 9);
}

// ScrOESign 2 lies outside what the card block accepts. PrepareControl refuses it with a reason
// that names the field and the value, starts no job, and the simulator sees no params line within
// 300 ms.
TEST_F(JobServiceAgainstSim, CardValuesOutsideTheBlockAreRefusedBeforeAnyPort) {
    Start(2);
    ControlRequest r{ControlKind::WriteParams};
    r.card = Screen().CardParam;
    r.card.ScrOESign = 2;
    EXPECT_EQ(jobs_->PrepareControl(r), nullptr);
    ASSERT_EQ(refusals_.size(), 1);
    EXPECT_TRUE(refusals_[0].contains(QStringLiteral("ScrOESign 2"))) << refusals_[0].toStdString();
    EXPECT_FALSE(jobs_->busy());
    EXPECT_FALSE(sim_->WaitForLine(QStringLiteral("params"), 300));
}

TEST_F(JobServiceAgainstSim, DiscoveryFindsTheControllerAndTheChosenLineLandsInTheScreen) {
    Start(3);
    QStringList found;
    std::shared_ptr<DiscoveryJob> finished;
    QObject::connect(jobs_.get(), &JobService::discoveryFound,
                     [&](const QString& line) { found.append(line); });
    QObject::connect(jobs_.get(), &JobService::discoveryFinished,
                     [&](const std::shared_ptr<DiscoveryJob>& j) { finished = j; });
    // The screen's address is first set somewhere else, so the last check can only pass if
    // TakeDiscoveryResult writes the found address.
    editor_.session().project.groups[0].screens[0].SendParam.ScrIP = QStringLiteral("10.0.0.9");
    DiscoveryAsk ask;
    ask.network = true;
    // The network search is given the simulator's own address as its text.
    ask.text = ip_;
    ASSERT_TRUE(jobs_->Discover(ask));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished != nullptr; }, 30000));
    EXPECT_EQ(finished->count(), 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(ip_)) << found[0].toStdString();
    // The found line is handed back with true as the second argument, and the screen's address
    // changes to the simulator's.
    EXPECT_TRUE(jobs_->TakeDiscoveryResult(found[0], true));
    EXPECT_EQ(Screen().SendParam.ScrIP, ip_);
}

// The serial search resolves what it is given once, in the service: device
// paths go as they are, port numbers the settings file does not map are
// left out, and a search with nothing left is refused with the reason.
TEST_F(JobServiceAgainstSim, SerialSearchTakesDevicesAndRefusesWithoutAPort) {
    Start(4);
    DiscoveryAsk ask;
    // Port 97 has no mapping in the settings file, so the search is left with no port. It is
    // refused with text 11 of the LanCheckscrstr labels, trimmed.
    ask.portNumbers = {97};
    EXPECT_FALSE(jobs_->Discover(ask));
    ASSERT_EQ(refusals_.size(), 1);
    EXPECT_EQ(refusals_[0], editor_.session().labels.Text(Lan::LanCheckscrstr, 11).trimmed());
    // The same ask now also carries a device path, which is taken as it is, while 97 is still
    // dropped, as the single port checked below shows.
    ask.devices = {sim_->device()};
    ask.lastAddress = 1;
    std::shared_ptr<DiscoveryJob> finished;
    QObject::connect(jobs_.get(), &JobService::discoveryFinished,
                     [&](const std::shared_ptr<DiscoveryJob>& j) { finished = j; });
    ASSERT_TRUE(jobs_->Discover(ask));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished != nullptr; }, 30000));
    // The simulator's line answers at both rates the search tries.
    EXPECT_EQ(finished->count(), 2);
    ASSERT_EQ(finished->search().ports.size(), 1);
    EXPECT_EQ(finished->search().ports[0].device, sim_->device());
}

} // namespace

// Built at namespace scope, before any test runs, from GuiApplication and kLedFonts.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
