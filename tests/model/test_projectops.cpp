/*
 * Tests the project-model helpers: naming a new page from its siblings' trailing numbers,
 * fixed-capacity slot arrays, the defaults of a new screen, the reset of a small card-type
 * library, and the Session accessors that turn the cursor into pointers. Each test builds plain
 * structs in memory and checks returned values, with no files or dialogs involved.
 */
#include "model/projectops.h"
#include "model/session.h"
#include "testnames.h"

#include "lang/labeltables.h"

#include <gtest/gtest.h>

using namespace quorlin;

// One NextName scenario: the names already present and the expected result as UTF-8.
struct NameCase {
    QStringList siblings;
    const char* expected;
};

class Numbering : public testing::TestWithParam<NameCase> {};

// Any sibling's trailing digits count, whatever its prefix: {"显示页3", "显示页10"} gives 10 + 1 = 11,
// and "a1b12" gives 13. No trailing number ("Page5a"), no siblings, or a number too large to hold
// ("x99999999999999") all fall back to 1.
TEST_P(Numbering, OneAboveTheLargestTrailingNumber) {
    EXPECT_EQ(NextName(QStringLiteral("显示页"), GetParam().siblings),
              QString::fromUtf8(GetParam().expected));
}

// Each case is named from its index and expected text, so a failure points at one row.
INSTANTIATE_TEST_SUITE_P(
    Cases, Numbering,
    testing::Values(NameCase{{QStringLiteral("显示页3"), QStringLiteral("显示页10")}, "显示页11"},
                    NameCase{{QStringLiteral("Page5a")}, "显示页1"}, NameCase{{}, "显示页1"},
                    NameCase{{QStringLiteral("a1b12")}, "显示页13"},
                    NameCase{{QStringLiteral("x99999999999999")}, "显示页1"}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.expected); });

// A group takes exactly kScreenCapacity (256) screens; once it is full, append and insert both
// return false and the count stays 256. An item's clocks hold five: insert at 7 is refused, and
// after remove(0) only four remain, so index 4 is out of range.
TEST(SlotArray, RefusesBeyondItsCapacity) {
    TGroupParam g;
    for (int i = 0; i < TGroupParam::kScreenCapacity; ++i)
        ASSERT_TRUE(g.screens.append(TScrParam{}));
    EXPECT_FALSE(g.screens.append(TScrParam{}));
    EXPECT_FALSE(g.screens.insert(0, TScrParam{}));
    EXPECT_EQ(g.ScrCount(), 256);
    TItemParam item;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(item.clocks.append({}));
    EXPECT_FALSE(item.clocks.append({}));
    EXPECT_FALSE(item.clocks.insert(7, {}));
    EXPECT_TRUE(item.clocks.remove(0));
    EXPECT_FALSE(item.clocks.remove(4));
}

// Width and height come from the arguments; every other checked field is a fixed default.
TEST(NewScreen, TakesTheGroupSizeAndTheDefaults) {
    const TScrParam s = NewScreen(QStringLiteral("显示屏1"), 512, 128);
    EXPECT_EQ(s.CardParam.ScrWidth, 512);
    EXPECT_EQ(s.CardParam.ScrHeight, 128);
    EXPECT_EQ(s.CardParam.ScrColorSign, 1);
    EXPECT_EQ(s.CardParam.ScrScan, 4);
    EXPECT_EQ(s.CardParam.ScrRowS, 4);
    EXPECT_EQ(s.CardParam.scrCardWidth, 64);
    EXPECT_EQ(s.CardParam.scrCardHeight, 32);
    EXPECT_EQ(s.SendParam.ScrSendMode, 0);
    EXPECT_EQ(s.SendParam.ScrComPort, 1);
    EXPECT_EQ(s.SendParam.ScrAddress, 1);
    EXPECT_EQ(s.SendParam.scrSetLight, 16);
}

// With count 3, InitCardTypes rewrites the library to five types, and also fills entry 32 beyond
// that count, taking names from the labels of language 0. With count 7 it leaves count and entries
// as they were, so a user-named type survives.
TEST(CardTypes, ResetOnlyWhenFourOrFewer) {
    LabelTables labels;
    FillBuiltinTexts(labels, 0);
    TCardLibrary lib;
    lib.count = 3;
    InitCardTypes(lib, labels);
    ASSERT_EQ(lib.count, 5);
    EXPECT_EQ(lib.entries[1].ScrCardName, QStringLiteral("P10A(OE低有效)"));
    EXPECT_EQ(lib.entries[1].ScrScan, 2);
    EXPECT_EQ(lib.entries[1].scrCardWidth, 32);
    EXPECT_EQ(lib.entries[2].ScrOESign, 1);
    EXPECT_EQ(lib.entries[3].ScrDataSign, 1);
    EXPECT_EQ(lib.entries[3].ScrRowS, 3);
    EXPECT_EQ(lib.entries[32].ScrCardName, QStringLiteral("自定义"));
    EXPECT_EQ(lib.entries[32].ScrRow_F, 3);

    lib.count = 7;
    lib.entries[0].ScrCardName = QStringLiteral("mine");
    InitCardTypes(lib, labels);
    EXPECT_EQ(lib.count, 7);
    EXPECT_EQ(lib.entries[0].ScrCardName, QStringLiteral("mine"));
}

// Each accessor returns null rather than reading past the data: an empty project has no group,
// CurPage 1 with one page gives no page and so no item, and CurGroup 5 of one group gives no
// screen.
TEST(Session, AccessorsFollowTheCursorAndCheckIndexes) {
    Session s;
    EXPECT_EQ(s.CurrentGroup(), nullptr);
    TGroupParam g;
    g.screens.append(TScrParam{});
    g.pages.append(TPageParam{});
    s.project.groups.append(g);
    s.cursor.CurGroup = 0;
    s.cursor.CurScreen = 0;
    s.cursor.CurPage = 1;
    EXPECT_NE(s.CurrentScreen(), nullptr);
    EXPECT_EQ(s.CurrentPage(), nullptr);
    EXPECT_EQ(s.CurrentItem(), nullptr);
    s.cursor.CurGroup = 5;
    EXPECT_EQ(s.CurrentScreen(), nullptr);
}
