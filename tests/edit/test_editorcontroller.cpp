// The editing state behind the window: which editor a selection gets, one
// undo step per change with typing bursts merged, failed changes taken back,
// undo labels from caption keys, and the clock panel's view that reads the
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

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorlin {
namespace {

// One group with one screen, a page of one area holding a text item with a
// digital clock, the clock selected.
void WithClock(Session& s) {
    // Each step needs the one before. The group must exist before its page. The click selects area
    // 0 of page 0 with no item, so the new clock goes into a new text item and ends up selected.
    FillBuiltinTexts(s.labels, 0);
    SetFixedValueTables(s.labels, false);
    AddGroup(s);
    AddPageWithTemplate(s, 0);
    // A -1 leaves that level and all deeper ones unselected; here page 0 and area 0 are selected.
    ClickPageTree(s, 0, 0, -1, -1);
    AddClockField(s, ClockPresetTime, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
}

// kind() is read from the session each time, so editing the cursor or ItemType directly, without
// Apply, changes the editor.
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
    // ClickScreenTree with -1 as its second argument selects the group; with 0 it selects that
    // screen.
    ClickScreenTree(s, 0, -1);
    EXPECT_EQ(c.kind(), EditorKind::Group);
    ClickScreenTree(s, 0, 0);
    EXPECT_EQ(c.kind(), EditorKind::Screen);
}

// The clock field's height as one change.
bool SetHeight(Session& s, int height) {
    // Returning true marks the change as successful for Apply.
    s.CurrentClock()->height = height;
    return true;
}

TEST(EditorController, EachApplyIsOneUndoStepAndUndoShowsTheSelectionAgain) {
    EditorController c;
    WithClock(c.session());
    c.session().Modified = false;
    QSignalSpy changed(&c, &EditorController::projectChanged);
    QSignalSpy selection(&c, &EditorController::selectionChanged);
    // The step is described before the change with a caption key and the field name; each Apply
    // below reuses it.
    const EditStep height = EditStep::Of(c.session(), CaptionKey(Lan::LanLabelStr, 3), "height");

    // Nothing written: no step, not modified.
    EXPECT_TRUE(c.Apply(height, [](Session&) { return true; }));
    EXPECT_FALSE(c.session().Modified);
    EXPECT_FALSE(c.history().CanUndo());

    // Several fields in one call are one step.
    ASSERT_TRUE(c.Apply(height, [](Session& s) {
        s.CurrentClock()->height = 24;
        s.CurrentClock()->X0 = 333;
        return true;
    }));
    ASSERT_TRUE(c.Apply(height, [](Session& s) { return SetHeight(s, 32); }));
    EXPECT_EQ(c.history().UndoCount(), 2);
    EXPECT_TRUE(c.session().Modified);
    // projectChanged fired once for each of the three Apply calls, including the one that wrote
    // nothing. None of them fired selectionChanged.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(selection.count(), 0);

    // The selection moves to the group before undo, so the check below shows that undo restores
    // the step's cursor.
    ClickScreenTree(c.session(), 0, -1);
    ASSERT_TRUE(c.Undo());
    EXPECT_EQ(c.session().cursor.SelKind, SelClock) << "the cursor comes back with the step";
    EXPECT_EQ(c.session().CurrentClock()->height, 24);
    ASSERT_TRUE(c.Undo());
    // 16 is the height the time preset gave the field when it was added, and X0 went back with it
    // in the same step.
    EXPECT_EQ(c.session().CurrentClock()->height, 16);
    EXPECT_NE(c.session().CurrentClock()->X0, 333);
    EXPECT_EQ(selection.count(), 2);
    ASSERT_TRUE(c.Redo());
    EXPECT_EQ(c.session().project.groups[0].pages[0].areas[0].items[0].clocks[0].height, 24);

    // Replacing the project empties both histories.
    c.ProjectReplaced();
    EXPECT_FALSE(c.history().CanUndo());
    EXPECT_FALSE(c.history().CanRedo());
}

// Keystrokes into the text boxes of a clock field, each `after` ms after the
// one before; a keystroke of the other field, or a step of another kind,
// comes between where the case says so.
struct BurstCase {
    const char* name;
    struct Key {
        qint64 after;
        const char* field;
        bool typed;
    };
    // Each key's `after` is added to the injected clock before its Apply.
    std::vector<Key> keys;
    // The number of undo steps the keys must produce.
    int steps;
};

class TypingBursts : public ::testing::TestWithParam<BurstCase> {};

TEST_P(TypingBursts, MergeByFieldAndTime) {
    EditorController c;
    // The injected clock makes the merge depend only on the case's delays.
    qint64 now = 50000;
    c.setClock([&now] { return now; });
    WithClock(c.session());
    const int before = c.history().UndoCount();
    const TClockFieldPage start = *c.session().CurrentClock();
    int typed = 1000;
    for (const BurstCase::Key& k : GetParam().keys) {
        now += k.after;
        const CaptionKey label(Lan::LanLabelStr, k.field[0] == 'x' ? 1 : 2);
        const EditStep step = k.typed ? EditStep::Typed(c.session(), label, k.field)
                                      : EditStep::Of(c.session(), label, k.field);
        ASSERT_TRUE(c.Apply(step, [&](Session& s) {
            // Every key writes a new value, so each Apply changes the project and would make a
            // step of its own unless merged.
            if (k.field[0] == 'x')
                s.CurrentClock()->X0 = ++typed;
            else
                s.CurrentClock()->Y0 = ++typed;
            return true;
        }));
    }
    EXPECT_EQ(c.history().UndoCount() - before, GetParam().steps);
    // The whole burst goes with one undo.
    for (int i = 0; i < GetParam().steps; ++i)
        ASSERT_TRUE(c.Undo());
    EXPECT_TRUE(*c.session().CurrentClock() == start);
}

// The gap is measured from the key before, not from the burst's start: three 900 ms gaps merge,
// 2700 ms in all. A gap of exactly 1000 ms starts a new step. A key to another field, or an
// untyped change, ends the burst, so "AnotherField" and "AChangeThatIsNotTyped" each give 3 steps.
INSTANTIATE_TEST_SUITE_P(
    EditorController, TypingBursts,
    ::testing::Values(
        BurstCase{"OneField", {{0, "x", true}, {300, "x", true}, {999, "x", true}}, 1},
        BurstCase{"EachKeyWithinASecondOfTheOneBefore",
                  {{0, "x", true}, {900, "x", true}, {900, "x", true}, {900, "x", true}},
                  1},
        BurstCase{"APause", {{0, "x", true}, {300, "x", true}, {1000, "x", true}}, 2},
        BurstCase{"AnotherField", {{0, "x", true}, {100, "y", true}, {100, "x", true}}, 3},
        BurstCase{
            "AChangeThatIsNotTyped", {{0, "x", true}, {100, "x", false}, {100, "x", true}}, 3}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// A typed key 10 ms after an undo starts a new step instead of merging into the undone one. The
// next key merges into that new step, giving 1 step and no redo.
TEST(EditorController, AnUndoEndsTheBurst) {
    EditorController c;
    qint64 now = 0;
    c.setClock([&now] { return now; });
    WithClock(c.session());
    const int before = c.history().UndoCount();
    const EditStep key = EditStep::Typed(c.session(), CaptionKey(Lan::LanLabelStr, 3), "height");
    ASSERT_TRUE(c.Apply(key, [](Session& s) { return SetHeight(s, 20); }));
    ASSERT_TRUE(c.Undo());
    now += 10;
    ASSERT_TRUE(c.Apply(key, [](Session& s) { return SetHeight(s, 21); }));
    now += 10;
    ASSERT_TRUE(c.Apply(key, [](Session& s) { return SetHeight(s, 22); }));
    EXPECT_EQ(c.history().UndoCount() - before, 1);
    EXPECT_FALSE(c.history().CanRedo());
}

// A change that fails leaves the project, the selection, the modified mark
// and both histories as they were, whether it says so or throws.
TEST(EditorController, AFailedChangeLeavesProjectAndHistoryAsBefore) {
    const struct {
        const char* name;
        bool typedBefore;
        std::function<bool(Session&)> fail;
    } cases[] = {{"refused", false,
                  [](Session& s) {
                      s.CurrentClock()->height = 40;
                      ClickScreenTree(s, 0, -1);
                      return false;
                  }},
                 {"throws", false,
                  [](Session& s) -> bool {
                      s.CurrentClock()->height = 40;
                      throw std::runtime_error("disk full");
                  }},
                 {"refused within a burst", true, [](Session& s) {
                      s.CurrentClock()->height = 40;
                      return false;
                  }}};
    for (const auto& c : cases) {
        EditorController e;
        qint64 now = 0;
        e.setClock([&now] { return now; });
        WithClock(e.session());
        const TClockFieldPage start = *e.session().CurrentClock();
        const EditStep step =
            EditStep::Typed(e.session(), CaptionKey(Lan::LanLabelStr, 3), "height");
        // Two X0 steps followed by one undo leave both an undo step and a redo step, so the test
        // can check that a failed Apply keeps both.
        ASSERT_TRUE(e.Apply(EditStep::Of(e.session(), CaptionKey(Lan::LanLabelStr, 4), "X0"),
                            [](Session& s) {
                                s.CurrentClock()->X0 = 555;
                                return true;
                            }));
        ASSERT_TRUE(e.Apply(EditStep::Of(e.session(), CaptionKey(Lan::LanLabelStr, 4), "X0"),
                            [](Session& s) {
                                s.CurrentClock()->X0 = 666;
                                return true;
                            }));
        ASSERT_TRUE(e.Undo());
        // In the burst case a typed height key was just applied, so the failing key 100 ms later
        // would fall within the merge window.
        if (c.typedBefore) {
            ASSERT_TRUE(e.Apply(step, [](Session& s) { return SetHeight(s, 30); }));
        }
        // Modified is cleared so the test can see that a failed Apply does not set it again.
        e.session().Modified = false;
        const TProject project = e.session().project;
        const TSelectionCursor cursor = e.session().cursor;
        const int undo = e.history().UndoCount();
        const int redo = e.history().RedoCount();
        const QString label = e.UndoLabel();

        now += 100;
        bool threw = false;
        try {
            // Apply returns false when the change returns false. An exception passes out of Apply,
            // but only after everything has been put back.
            EXPECT_FALSE(e.Apply(step, c.fail)) << c.name;
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(threw, std::string(c.name) == "throws");
        EXPECT_TRUE(e.session().project == project) << c.name;
        EXPECT_TRUE(e.session().cursor == cursor) << c.name;
        EXPECT_FALSE(e.session().Modified) << c.name;
        EXPECT_EQ(e.history().UndoCount(), undo) << c.name;
        EXPECT_EQ(e.history().RedoCount(), redo) << c.name;
        EXPECT_EQ(e.UndoLabel(), label) << c.name;
        // The history still walks as before.
        while (e.Undo()) {
        }
        EXPECT_TRUE(*e.session().CurrentClock() == start) << c.name;
    }
}

// The label is looked up when UndoLabel is called, not when the step is made: the language is
// changed after Apply. Language 2 fills the tables with set 1 yet expects Traditional text. Field
// captions lose their colon.
TEST(EditorController, TheUndoLabelComesFromItsKeyInTheLanguageShown) {
    const struct {
        CaptionKey key;
        int language;
        const char16_t* undo;
    } cases[] = {
        {CaptionKey("window.groupSize"), 0, u"屏组大小"},
        {CaptionKey("window.groupSize"), 1, u"Group size"},
        {CaptionKey("window.groupSize"), 2, u"屏組大小"},
        {CaptionKey(Lan::LanSpeedButtonStr, 6), 0, u"删除"},
        {CaptionKey(Lan::LanSpeedButtonStr, 6), 1, u"Del"},
        // A field's caption without its colon.
        {CaptionKey(Lan::LanLabelStr, 24), 0, u"字体颜色"},
        {CaptionKey(Lan::LanLabelStr, 24), 1, u"Font color"},
    };
    for (const auto& c : cases) {
        EditorController e;
        WithClock(e.session());
        ASSERT_TRUE(
            e.Apply(EditStep::Of(e.session(), c.key), [](Session& s) { return SetHeight(s, 40); }));
        Session& s = e.session();
        s.Language = c.language;
        FillBuiltinTexts(s.labels, std::min(c.language, 1));
        EXPECT_EQ(e.UndoLabel(), QString::fromUtf16(c.undo)) << c.language;
        ASSERT_TRUE(e.Undo());
        // After the undo the same text moves to the redo label.
        EXPECT_TRUE(e.UndoLabel().isEmpty());
        EXPECT_EQ(e.RedoLabel(), QString::fromUtf16(c.undo)) << c.language;
    }
}

TEST(ClockFieldView, ReadsTheClockWithoutWritingIt) {
    Session s;
    WithClock(s);
    s.CurrentClock()->PointDateTime = 0;
    s.Modified = false;
    // Serializing the project before and after shows that the view writes nothing to it.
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
    // With an area selected instead of a clock there is nothing to view, and the call returns
    // false.
    EXPECT_FALSE(ViewClockField(s, now, view));
}

// Adding a clock measures its text in the clock font.
const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);

} // namespace
} // namespace quorlin
