#include "edit/edithistory.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlin {
namespace {

// A session whose project is told apart by its first group's name.
Session WithName(const QString& name) {
    Session s;
    TGroupParam g;
    g.GroupName = name;
    s.project.groups.append(g);
    s.cursor.SelKind = SelGroup;
    s.cursor.CurGroup = 0;
    return s;
}

QString Name(const Session& s) {
    return s.project.groups.isEmpty() ? QString() : s.project.groups[0].GroupName;
}

// One change through the history, as the window makes it; its label is
// told apart by the length of the new name.
CaptionKey RenameTo(const QString& to) {
    return CaptionKey(Lan::LanMenuStr, static_cast<int>(to.size()));
}

void Change(EditHistory& h, Session& s, const QString& to) {
    h.Checkpoint(s, RenameTo(to));
    s.project.groups[0].GroupName = to;
    s.cursor.CurPage = static_cast<int>(to.size());
    EXPECT_TRUE(h.Settle(s));
}

TEST(EditHistory, UndoAndRedoWalkTheChangesWithTheirCursor) {
    EditHistory h;
    Session s = WithName(QStringLiteral("a"));
    Change(h, s, QStringLiteral("bb"));
    Change(h, s, QStringLiteral("ccc"));
    EXPECT_EQ(h.UndoLabel(), RenameTo(QStringLiteral("ccc")));
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(Name(s), QStringLiteral("bb"));
    EXPECT_EQ(s.cursor.CurPage, 2);
    EXPECT_TRUE(s.Modified);
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(Name(s), QStringLiteral("a"));
    EXPECT_EQ(s.cursor.CurPage, -1);
    EXPECT_FALSE(h.Undo(s));
    EXPECT_EQ(h.RedoLabel(), RenameTo(QStringLiteral("bb")));
    ASSERT_TRUE(h.Redo(s));
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(Name(s), QStringLiteral("ccc"));
    EXPECT_EQ(s.cursor.CurPage, 3);
    EXPECT_FALSE(h.Redo(s));
}

TEST(EditHistory, ANewChangeDropsTheRedoSteps) {
    EditHistory h;
    Session s = WithName(QStringLiteral("a"));
    Change(h, s, QStringLiteral("b"));
    h.Undo(s);
    Change(h, s, QStringLiteral("c"));
    EXPECT_FALSE(h.CanRedo());
    h.Undo(s);
    EXPECT_EQ(Name(s), QStringLiteral("a"));
}

// Begins without a change (a panel refilled, a drag that ended where it
// started) leave no empty undo step and keep what redo had.
TEST(EditHistory, CheckpointsWithoutAChangeLeaveNoStep) {
    EditHistory h;
    Session s = WithName(QStringLiteral("a"));
    Change(h, s, QStringLiteral("b"));
    h.Checkpoint(s, CaptionKey("window.rename"));
    h.Checkpoint(s, CaptionKey("window.moveSplit"));
    EXPECT_FALSE(h.Settle(s));
    EXPECT_EQ(h.UndoCount(), 1);
    h.Undo(s);
    h.Checkpoint(s, CaptionKey("window.pageTime"));
    EXPECT_FALSE(h.Settle(s));
    EXPECT_TRUE(h.CanRedo());
    // Unsettled and unchanged: undo skips it and still takes a real step back.
    Change(h, s, QStringLiteral("c"));
    h.Checkpoint(s, CaptionKey("window.groupSize"));
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(Name(s), QStringLiteral("a"));
}

TEST(EditHistory, KeepsTheNewestStepsUpToItsDepth) {
    EditHistory h;
    Session s = WithName(QStringLiteral("0"));
    for (int i = 1; i <= 130; ++i)
        Change(h, s, QString::number(i));
    EXPECT_EQ(h.UndoCount(), EditHistory::kDefaultDepth);
    while (h.Undo(s)) {
    }
    EXPECT_EQ(Name(s), QStringLiteral("30"));
    EXPECT_EQ(h.RedoCount(), 100);
}

TEST(EditHistory, ClearForgetsEverything) {
    EditHistory h;
    Session s = WithName(QStringLiteral("a"));
    Change(h, s, QStringLiteral("b"));
    h.Undo(s);
    Change(h, s, QStringLiteral("c"));
    h.Clear();
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(h.Undo(s));
    EXPECT_EQ(Name(s), QStringLiteral("c"));
}

} // namespace
} // namespace quorlin
