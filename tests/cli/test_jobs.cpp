// Controller jobs against a slow quorlin-sim: the operator moves the selection
// and deletes screens while a job waits for its answer, and the result still
// lands in the screen the job was started for.
#include "support/simprocess.h"

#include "jobs/jobs.h"
#include "lang/labeltables.h"
#include "model/projectops.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorlin;

namespace {

// The answer delay keeps each job waiting while the test changes the project.
constexpr int kDelayMs = 700;

// Group G1 with screens S1, S2, S3 and group G2 with one screen, all on the
// network at `ip`; the selection is on G1 / S2.
Session TwoGroups(const QString& ip, int firstLocalPort) {
    Session s;
    FillBuiltinTexts(s.labels, 1);
    s.Language = 1;
    InitCardTypes(s.project.cards, s.labels);
    int port = firstLocalPort;
    for (int g = 0; g < 2; ++g) {
        TGroupParam group;
        group.GroupName = QStringLiteral("G%1").arg(g + 1);
        group.width = 64;
        group.height = 32;
        group.SizeCheck = 1;
        for (int i = 0; i < (g == 0 ? 3 : 1); ++i) {
            TScrParam scr = NewScreen(QStringLiteral("S%1").arg(i + 1), 64, 32);
            scr.SendParam.ScrSendMode = 1;
            scr.SendParam.ScrIP = ip;
            scr.SendParam.ScrPort = port++;
            // Card parameters no controller reports, so a read shows.
            scr.CardParam.ScrCols = 7 + i;
            scr.CardParam.ScrScan = 1;
            group.screens.append(scr);
        }
        s.project.groups.append(group);
    }
    s.cursor.SelKind = SelScreen;
    s.cursor.CurGroup = 0;
    s.cursor.CurScreen = 1;
    return s;
}

// Waits well beyond the simulator's delay.
struct LongWaits : CommContext {
    LongWaits() {
        ComWaitTime = ConfiguredComWaitTime = 5000;
        UdpWaitTime = ConfiguredUdpWaitTime = 5000;
    }
};

// Runs the job on a thread of its own, as the window's runner does, and lets
// `meanwhile` change the live session while the job waits for its answer.
template <typename F> void RunWhile(ControlJob& job, SimProcess& sim, F&& meanwhile) {
    // Past the simulator's "ready udp ..." line, so that the next "udp" is
    // the job's command.
    ASSERT_TRUE(sim.WaitForLine(QStringLiteral("ready"), 5000)) << sim.output().toStdString();
    std::thread worker([&job] { job.Run({}); });
    // The simulator has the command: the job now waits for the delayed answer.
    // Without it the edit would not happen while the job runs.
    const bool received = sim.WaitForLine(QStringLiteral("udp"), 5000);
    meanwhile();
    worker.join();
    EXPECT_TRUE(received) << "the job's command never reached the simulator";
}

struct MergeCase {
    const char* name;
    int slot;
    ControlKind kind;
};

class JobLandsInItsScreen : public testing::TestWithParam<MergeCase> {};

// The operator selects S3 of G1 and deletes S1 while the job runs: S2, now
// the first screen of its group, gets what the job brought; nothing else
// changes, and the selection stays where the operator put it.
TEST_P(JobLandsInItsScreen, WhateverIsSelectedWhenItEnds) {
    const MergeCase& c = GetParam();
    const QString ip = QStringLiteral("127.0.1.%1").arg(70 + c.slot);
    SimProcess sim(ip, {QStringLiteral("--delay-ms"), QString::number(kDelayMs)});
    ASSERT_TRUE(sim.started());
    Session live = TwoGroups(ip, 21700 + 10 * c.slot);
    ControlRequest request{c.kind};
    request.level = 9;
    request.card = live.project.groups[0].screens[1].CardParam;
    request.card.ScrCols = 42;
    request.cardType = 2;
    const std::unique_ptr<ControlJob> job = ControlJob::Prepare(live, LongWaits(), request);
    ASSERT_TRUE(job);

    // What the result does to S2 when nothing moves: the same merge on a copy.
    Session untouched = live;
    const TGroupParam g2 = live.project.groups[1];
    const TScrParam s3 = live.project.groups[0].screens[2];
    const TScrParam s2 = live.project.groups[0].screens[1];

    RunWhile(*job, sim, [&] {
        live.cursor.CurScreen = 2;
        live.project.groups[0].screens.remove(0);
        live.cursor.CurScreen = 1;
    });
    ASSERT_TRUE(job->outcome().ok()) << job->outcome().status.toStdString();
    const TSelectionCursor selected = live.cursor;
    const MergeOutcome m = job->Merge(live);
    job->Merge(untouched);

    EXPECT_FALSE(m.screenGone);
    EXPECT_TRUE(m.changed);
    const TScrParam& landed = live.project.groups[0].screens[0];
    EXPECT_EQ(landed.ScrName, QStringLiteral("S2"));
    EXPECT_EQ(landed, untouched.project.groups[0].screens[1]);
    EXPECT_FALSE(landed == s2) << "the result changed nothing";
    EXPECT_EQ(live.project.groups[0].screens[1], s3);
    EXPECT_EQ(live.project.groups[1], g2);
    EXPECT_EQ(live.cursor.CurGroup, selected.CurGroup);
    EXPECT_EQ(live.cursor.CurScreen, selected.CurScreen);
    switch (c.kind) {
    case ControlKind::Brightness:
        EXPECT_EQ(landed.SendParam.scrSetLight, 9);
        break;
    case ControlKind::WriteParams:
        EXPECT_EQ(landed.CardParam.ScrCols, 42);
        EXPECT_EQ(landed.ScrType, 2);
        break;
    default:
        EXPECT_NE(landed.CardParam.ScrCols, s2.CardParam.ScrCols);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, JobLandsInItsScreen,
                         testing::Values(MergeCase{"ReadParams", 0, ControlKind::ReadParams},
                                         MergeCase{"WriteParams", 1, ControlKind::WriteParams},
                                         MergeCase{"Brightness", 2, ControlKind::Brightness}),
                         [](const auto& info) { return std::string(info.param.name); });

class JobOfDeletedScreen : public testing::TestWithParam<MergeCase> {};

// The job's own screen is deleted meanwhile: the result goes nowhere, the
// status bar says so.
TEST_P(JobOfDeletedScreen, ChangesNothingAndSaysSo) {
    const MergeCase& c = GetParam();
    const QString ip = QStringLiteral("127.0.1.%1").arg(75 + c.slot);
    SimProcess sim(ip, {QStringLiteral("--delay-ms"), QString::number(kDelayMs)});
    ASSERT_TRUE(sim.started());
    Session live = TwoGroups(ip, 21760 + 10 * c.slot);
    ControlRequest request{c.kind};
    request.level = 9;
    request.card = live.project.groups[0].screens[1].CardParam;
    const std::unique_ptr<ControlJob> job = ControlJob::Prepare(live, LongWaits(), request);
    ASSERT_TRUE(job);
    RunWhile(*job, sim, [&] {
        live.project.groups[0].screens.remove(1);
        live.cursor.CurScreen = 1;
    });
    const TProject before = live.project;
    const MergeOutcome m = job->Merge(live);
    EXPECT_TRUE(m.screenGone);
    EXPECT_FALSE(m.changed);
    EXPECT_EQ(m.status, QStringLiteral("S2 was deleted meanwhile; the result was not stored."));
    EXPECT_EQ(live.project, before);
}

INSTANTIATE_TEST_SUITE_P(Commands, JobOfDeletedScreen,
                         testing::Values(MergeCase{"ReadParams", 0, ControlKind::ReadParams},
                                         MergeCase{"WriteParams", 1, ControlKind::WriteParams},
                                         MergeCase{"Brightness", 2, ControlKind::Brightness}),
                         [](const auto& info) { return std::string(info.param.name); });

// A screen made anew in the place of a deleted one is another screen.
TEST(ScreenRef, NamesTheScreenNotItsPlace) {
    Session s = TwoGroups(QStringLiteral("127.0.0.1"), 21790);
    const ScreenRef ref = ScreenRefOf(s, 0, 1);
    int g = -1, i = -1;
    ASSERT_TRUE(FindScreen(s, ref, &g, &i));
    EXPECT_EQ(std::pair(g, i), std::pair(0, 1));
    s.project.groups[0].screens.remove(1);
    s.project.groups[0].screens.insert(1, NewScreen(QStringLiteral("S2"), 64, 32));
    EXPECT_FALSE(FindScreen(s, ref, &g, &i));
    // A copy of the project (a job's snapshot) names the same screens.
    const Session copy = TwoGroups(QStringLiteral("127.0.0.1"), 21790);
    const Session snapshot = copy;
    ASSERT_TRUE(FindScreen(snapshot, ScreenRefOf(copy, 1, 0), &g, &i));
    EXPECT_EQ(std::pair(g, i), std::pair(1, 0));
}

} // namespace
