// The editing state behind the window: which editor a selection gets, the
// signals of an edit and of undo, and the clock panel's view that reads the
// project without writing it.
#include "edit/clockfieldops.h"
#include "edit/editorcontroller.h"
#include "edit/treeedit.h"
#include "model/pagelayout.h"
#include "model/projectfile.h"
#include "render/clockformat.h"
#include "render/fontmap.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// One group with one screen, a page of one area holding a text item with a
// digital clock, the clock selected.
void WithClock(Session& s) {
    FillBuiltinTexts(s.labels, 0);
    SetFixedValueTables(s.labels, false);
    AddGroup(s);
    AddPageWithTemplate(s, 0);
    ClickPageTree(s, 0, 0, -1, -1);
    AddClockField(s, ClockPresetTime, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
}

TEST(EditorController, TheSelectionDecidesTheEditor) {
    EditorController c;
    Session& s = c.session();
    EXPECT_EQ(c.kind(), EditorKind::None);
    WithClock(s);
    ASSERT_EQ(s.cursor.SelKind, SelClock);
    EXPECT_EQ(c.kind(), EditorKind::ClockField);
    ClickPageTree(s, 0, 0, 0, -1);
    EXPECT_EQ(c.kind(), EditorKind::TextItem);
    s.CurrentItem()->ItemType = 2;
    EXPECT_EQ(c.kind(), EditorKind::PictureItem);
    // A clock item has nothing to edit.
    s.CurrentItem()->ItemType = 4;
    EXPECT_EQ(c.kind(), EditorKind::None);
    ClickPageTree(s, 0, 0, -1, -1);
    EXPECT_EQ(c.kind(), EditorKind::PageArea);
    ClickPageTree(s, 0, -1, -1, -1);
    EXPECT_EQ(c.kind(), EditorKind::PageArea);
    ClickScreenTree(s, 0, -1);
    EXPECT_EQ(c.kind(), EditorKind::Group);
    ClickScreenTree(s, 0, 0);
    EXPECT_EQ(c.kind(), EditorKind::Screen);
}

TEST(EditorController, AnEditIsOneUndoStepAndUndoShowsTheSelectionAgain) {
    EditorController c;
    WithClock(c.session());
    c.session().Modified = false;
    QSignalSpy changed(&c, &EditorController::projectChanged);
    QSignalSpy selection(&c, &EditorController::selectionChanged);
    QSignalSpy history(&c, &EditorController::historyChanged);

    // Nothing written: no step, not modified.
    c.BeginEdit(QStringLiteral("nothing"));
    EXPECT_FALSE(c.EndEdit());
    EXPECT_FALSE(c.session().Modified);
    EXPECT_FALSE(c.history().CanUndo());

    c.BeginEdit(QStringLiteral("height"));
    c.session().CurrentClock()->height = 24;
    EXPECT_TRUE(c.EndEdit());
    EXPECT_TRUE(c.session().Modified);
    EXPECT_EQ(c.history().UndoLabel(), QStringLiteral("height"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_GE(history.count(), 4);

    ClickScreenTree(c.session(), 0, -1);
    ASSERT_TRUE(c.Undo());
    EXPECT_EQ(c.session().cursor.SelKind, SelClock) << "the cursor comes back with the step";
    EXPECT_EQ(c.session().CurrentClock()->height, 16);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(changed.count(), 3);
    ASSERT_TRUE(c.Redo());
    EXPECT_EQ(c.session().project.groups[0].pages[0].areas[0].items[0].clocks[0].height, 24);

    c.ProjectReplaced();
    EXPECT_FALSE(c.history().CanUndo());
    EXPECT_FALSE(c.history().CanRedo());
    EXPECT_EQ(selection.count(), 3);
}

TEST(ClockFieldView, ReadsTheClockWithoutWritingIt) {
    Session s;
    WithClock(s);
    s.CurrentClock()->PointDateTime = 0;
    s.Modified = false;
    const QByteArray stored = SerializeProject(s.project);
    const TSelectionCursor cursor = s.cursor;

    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    ClockFieldView view;
    ASSERT_TRUE(ViewClockField(s, now, view));
    // A field without a start or end time shows the present moment.
    EXPECT_EQ(view.field.PointDateTime, DateTimeToDays(now));
    EXPECT_EQ(view.field.text, s.CurrentClock()->text);
    EXPECT_EQ(view.areaWidth, s.CurrentArea()->Width);
    EXPECT_EQ(view.itemHeight, s.CurrentItem()->Height);
    EXPECT_EQ(SerializeProject(s.project), stored);
    EXPECT_EQ(s.CurrentClock()->PointDateTime, 0);
    EXPECT_TRUE(s.cursor == cursor);
    EXPECT_FALSE(s.Modified);

    // A stored time is shown as it is.
    s.CurrentClock()->PointDateTime = 45000.5;
    ASSERT_TRUE(ViewClockField(s, now, view));
    EXPECT_EQ(view.field.PointDateTime, 45000.5);

    ClickPageTree(s, 0, 0, -1, -1);
    EXPECT_FALSE(ViewClockField(s, now, view));
}

// Adding a clock measures its text in the clock font.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);

} // namespace
} // namespace quorlin
