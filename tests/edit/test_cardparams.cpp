/*
 * Runs the card-parameter editor, the card-type library, the controller parameter-block decoder,
 * the boards/dots edits, the advanced-settings lock, the screen link panel and the own label table
 * through gtest cases. Most cases start from OneScreenSession and then call the editor functions
 * in the order an operator would. Each call sees the state the previous one left in the Session
 * and in the CardEditorValues. The value-parameterised suites keep their steps and expectations as
 * data: lambdas for the library scenarios, byte positions and member pointers for the block
 * decoder, and plain strings for the edits and the lock.
 */
#include "comm/comsenddata.h"
#include "edit/cardparams.h"
#include "edit/paramlock.h"
#include "edit/screenlink.h"
#include "lang/labeltables.h"
#include "lang/ownlabels.h"
#include "model/projectops.h"
#include "model/session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorlin;

namespace {

// A session with one group of 256 x 64 holding one screen, selected, the
// Simplified Chinese texts and the default card library.
Session OneScreenSession() {
    // InitCardTypes comes last because it reads s.labels, which FillBuiltinTexts has already
    // filled. On this fresh library the cases below expect five entries, the last being the spare
    // custom slot.
    Session s;
    FillBuiltinTexts(s.labels, 0);
    SetFixedValueTables(s.labels, false);
    TGroupParam g;
    g.GroupName = QStringLiteral("G1");
    g.width = 256;
    g.height = 64;
    g.screens.append(NewScreen(QStringLiteral("S1"), 256, 64));
    s.project.groups.append(g);
    // The cursor points at group 0, screen 0 with a screen selection, so CurrentScreen has a
    // screen to return.
    s.cursor.CurGroup = 0;
    s.cursor.CurScreen = 0;
    s.cursor.SelKind = SelScreen;
    InitCardTypes(s.project.cards, s.labels);
    return s;
}

// Dereferences without a check, so it relies on the cursor from OneScreenSession pointing at an
// existing screen.
TScrParam& Screen(Session& s) {
    return *s.CurrentScreen();
}

// Builds expected texts from UTF-16 literals so they can be compared with the non-Latin names in
// the label tables.
QString Zh(const char16_t* t) {
    return QString::fromUtf16(t);
}

// Adds custom types until the library holds `count` entries (the spare last).
void GrowLibrary(Session& s, CardEditorValues& v, int count) {
    // Shows the editor first so the values reflect the current screen before any save. Each
    // SaveCardTypeAs adds one entry named T followed by count minus one. From the fresh five-entry
    // library the first one added is T4 at index 4, and the spare moves up behind it.
    ShowCardEditor(s, v);
    while (s.project.cards.count < count)
        SaveCardTypeAs(s, v, QStringLiteral("T%1").arg(s.project.cards.count - 1));
}

// ---------------------------------------------------------------------------
// Library and editor scenarios: a start, the operator's steps, what must hold.

struct EditorCase {
    // Used as the gtest name suffix by the name generator at the end of the instantiation.
    const char* name;
    // Runs on a session whose editor has already been shown, and may change both the session and
    // the editor values.
    std::function<void(Session&, CardEditorValues&)> steps;
    // Gets const views, so checks can only read what the steps left behind.
    std::function<void(const Session&, const CardEditorValues&)> check;
};

class CardEditor : public ::testing::TestWithParam<EditorCase> {};

// Every scenario gets a fresh session and a shown editor, so no state carries over from one case
// to the next.
TEST_P(CardEditor, Scenario) {
    Session s = OneScreenSession();
    CardEditorValues v;
    ShowCardEditor(s, v);
    GetParam().steps(s, v);
    GetParam().check(s, v);
}

// There is no bounds check, so callers keep i below the library count.
const TScrCardParam& Entry(const Session& s, int i) {
    return s.project.cards.entries[size_t(i)];
}

INSTANTIATE_TEST_SUITE_P(
    Library, CardEditor,
    ::testing::Values(
        EditorCase{"PickingP16SetsItsWiringOnly",
                   [](Session& s, CardEditorValues& v) {
                       // Mode and colour are set away from P16's own values so the check can show
                       // that picking a type leaves them on the screen.
                       Screen(s).CardParam.ScrCardMode = 2;
                       Screen(s).CardParam.ScrColorSign = 0;
                       // Index 3 is the built-in P16. Picking it fills the wiring boxes and board
                       // size only; the screen's CardParam is untouched.
                       SelectCardType(s, v, 3);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       const TScrCardParam& c = s.project.groups[0].screens[0].CardParam;
                       EXPECT_EQ(v.ComOESign, 0);
                       EXPECT_EQ(v.comDataSign, 1);
                       EXPECT_EQ(v.comScanMode, 2);
                       EXPECT_EQ(v.comRows, 3);
                       EXPECT_EQ(v.comRowF, 3);
                       EXPECT_EQ(v.txtScrCardwidth, QStringLiteral("16"));
                       EXPECT_EQ(v.txtScrCardHeight, QStringLiteral("8"));
                       EXPECT_EQ(c.ScrCardMode, 2);
                       EXPECT_EQ(c.ScrColorSign, 0);
                       EXPECT_EQ(c.ScrWidth, 256);
                       EXPECT_EQ(c.ScrHeight, 64);
                       EXPECT_EQ(v.comDisTypeText, QStringLiteral("P16"));
                       // Both buttons are disabled because a built-in entry is selected.
                       EXPECT_FALSE(v.cmdSaveCardTypeEnabled);
                       EXPECT_FALSE(v.cmdDelCardTypeEnabled);
                       // The pick leaves ScrType for the next store.
                       EXPECT_EQ(s.project.groups[0].screens[0].ScrType, 0);
                   }},
        EditorCase{"SaveAsOnFreshLibraryAppendsSpare",
                   [](Session& s, CardEditorValues& v) {
                       // On a fresh library the proposed name is the spare entry's name with
                       // suffix 1.
                       EXPECT_EQ(ProposedCardTypeName(s), Zh(u"自定义1"));
                       SaveCardTypeAs(s, v, QStringLiteral("Shop"));
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       // Shop takes the spare's slot 4 and a new spare goes to 5, so the combo
                       // holds six items with Shop selected. The library's own selected index
                       // reads 0.
                       EXPECT_EQ(s.project.cards.count, 6);
                       EXPECT_EQ(Entry(s, 4).ScrCardName, QStringLiteral("Shop"));
                       EXPECT_EQ(Entry(s, 5).ScrCardName, Zh(u"自定义"));
                       EXPECT_EQ(v.comDisTypeItems.size(), 6);
                       EXPECT_EQ(v.comDisTypeIndex, 4);
                       EXPECT_EQ(s.project.cards.selected, 0);
                   }},
        EditorCase{"SaveAsStoresEditorWiringAndBoard",
                   [](Session& s, CardEditorValues& v) {
                       v.comScanMode = 1;
                       v.comCols = QStringLiteral("7");
                       // Only the digits of "3a2" are kept, so the stored board width is 32.
                       v.txtScrCardwidth = QStringLiteral("3a2");
                       SaveCardTypeAs(s, v, QStringLiteral("X"));
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(Entry(s, 4).ScrScan, 1);
                       EXPECT_EQ(Entry(s, 4).ScrCols, 7);
                       EXPECT_EQ(Entry(s, 4).scrCardWidth, 32);
                       // The column count reaches the screen's CardParam as well as the new
                       // library entry.
                       EXPECT_EQ(s.project.groups[0].screens[0].CardParam.ScrCols, 7);
                   }},
        EditorCase{"EmptyNameSavesNothing",
                   [](Session& s, CardEditorValues& v) { SaveCardTypeAs(s, v, QString()); },
                   [](const Session& s, const CardEditorValues&) {
                       // An empty name is refused before anything changes, so the count stays 5
                       // and the session is not marked modified.
                       EXPECT_EQ(s.project.cards.count, 5);
                       EXPECT_FALSE(s.Modified);
                   }},
        EditorCase{"SaveIntoSpareGrowsLibrary",
                   [](Session& s, CardEditorValues& v) {
                       // Selecting the spare slot 4 and then saving stores under the typed name
                       // and appends a new spare, so the count becomes 6.
                       SelectCardType(s, v, 4);
                       v.comDisTypeText = QStringLiteral("Mine");
                       SaveCardType(s, v);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       EXPECT_EQ(s.project.cards.count, 6);
                       EXPECT_EQ(Entry(s, 4).ScrCardName, QStringLiteral("Mine"));
                       EXPECT_EQ(v.comDisTypeIndex, 4);
                       EXPECT_EQ(v.comDisTypeItems.value(4), QStringLiteral("Mine"));
                   }},
        EditorCase{"SaveWithBuiltInSelectedDoesNothing",
                   [](Session& s, CardEditorValues& v) {
                       SelectCardType(s, v, 2);
                       // Modified is cleared after the pick so the check sees that saving onto
                       // built-in entry 2 set nothing.
                       s.Modified = false;
                       SaveCardType(s, v);
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(s.project.cards.count, 5);
                       EXPECT_FALSE(s.Modified);
                   }},
        EditorCase{"DeleteMovesLaterEntriesDown",
                   [](Session& s, CardEditorValues& v) {
                       // After growing: 4 is T4, 5 is T5, 6 is T6 and 7 is the spare. Deleting 5
                       // moves T6 to 5 and the spare to 6, and the count drops to 7.
                       GrowLibrary(s, v, 8);
                       // ScrType points at T6 before the delete. The check expects it to stay 6
                       // even though T6 moves down to index 5.
                       Screen(s).ScrType = 6;
                       SelectCardType(s, v, 5);
                       DeleteCardType(s, v);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       EXPECT_EQ(s.project.cards.count, 7);
                       EXPECT_EQ(Entry(s, 5).ScrCardName, QStringLiteral("T6"));
                       EXPECT_EQ(Entry(s, 6).ScrCardName, Zh(u"自定义"));
                       // After the delete the combo has no selection, while the library's selected
                       // index stays 5.
                       EXPECT_EQ(v.comDisTypeIndex, -1);
                       EXPECT_EQ(s.project.cards.selected, 5);
                       EXPECT_EQ(s.project.groups[0].screens[0].ScrType, 6);
                   }},
        EditorCase{
            "DeleteBuiltInOrSpareDoesNothing",
            [](Session& s, CardEditorValues& v) {
                // Growing to 6 leaves T4 at 4 and the spare at 5. Index 3 is built-in and index 5
                // is the spare, and DeleteCardType refuses both with false.
                GrowLibrary(s, v, 6);
                SelectCardType(s, v, 3);
                EXPECT_FALSE(DeleteCardType(s, v));
                SelectCardType(s, v, 5);
                EXPECT_FALSE(DeleteCardType(s, v));
            },
            [](const Session& s, const CardEditorValues&) { EXPECT_EQ(s.project.cards.count, 6); }},
        EditorCase{"FullLibraryOverwritesLastSlot",
                   [](Session& s, CardEditorValues& v) {
                       // At 33 entries the library is full. Save As then writes into slot 32
                       // instead of growing.
                       GrowLibrary(s, v, 33);
                       SaveCardTypeAs(s, v, QStringLiteral("Last"));
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(s.project.cards.count, 33);
                       EXPECT_EQ(Entry(s, 32).ScrCardName, QStringLiteral("Last"));
                   }},
        EditorCase{"MatchFindsEntryTwo",
                   [](Session& s, CardEditorValues& v) {
                       TScrCardParam& c = Screen(s).CardParam;
                       // These wiring values equal entry 2's, so the match returns 2, writes it
                       // into ScrType and loads entry 2's board width of 32 into the editor.
                       c.ScrOESign = 1;
                       c.ScrScan = 2;
                       c.ScrRowS = 4;
                       c.ScrRow_F = 3;
                       EXPECT_EQ(MatchCardType(s, v), 2);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       EXPECT_EQ(s.project.groups[0].screens[0].ScrType, 2);
                       EXPECT_EQ(v.comDisTypeIndex, 2);
                       EXPECT_EQ(v.txtScrCardwidth, QStringLiteral("32"));
                   }},
        EditorCase{"NoMatchKeepsScrTypeAndSelectsLast",
                   [](Session& s, CardEditorValues& v) {
                       Screen(s).ScrType = 1;
                       // Nine columns match no entry, so the result is -1. ScrType keeps 1 while
                       // the combo shows the last index, 4, which is the spare.
                       Screen(s).CardParam.ScrCols = 9;
                       EXPECT_EQ(MatchCardType(s, v), -1);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       EXPECT_EQ(s.project.groups[0].screens[0].ScrType, 1);
                       EXPECT_EQ(v.comDisTypeIndex, 4);
                   }},
        EditorCase{"CustomDefaultsMatchIndoorType",
                   [](Session& s, CardEditorValues& v) {
                       // ScrType 7 lies outside the five-entry list. With ScrRow_F at 3 the wiring
                       // matches entry 0, and the match writes 0 over the 7.
                       Screen(s).ScrType = 7;
                       Screen(s).CardParam.ScrRow_F = 3;
                       MatchCardType(s, v);
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(s.project.groups[0].screens[0].ScrType, 0);
                   }},
        EditorCase{"StoreTakesDigitsAndCurrentType",
                   [](Session& s, CardEditorValues& v) {
                       SelectCardType(s, v, 1);
                       // "1x28" keeps its digits as 128, " 3 2px" becomes 32, the empty column box
                       // stores 0 and scan -1 is stored as given.
                       v.TxtScrWidth = QStringLiteral("1x28");
                       v.TxtScrHeight = QStringLiteral(" 3 2px");
                       v.comCols = QStringLiteral("");
                       v.comScanMode = -1;
                       // The typed board width 99 is ignored; the board comes from type 1, which
                       // is 32.
                       v.txtScrCardwidth = QStringLiteral("99");
                       StoreCardParams(s, v);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       const TScrParam& scr = s.project.groups[0].screens[0];
                       EXPECT_EQ(scr.ScrType, 1);
                       EXPECT_EQ(scr.CardParam.ScrWidth, 128);
                       EXPECT_EQ(scr.CardParam.ScrCols, 0);
                       EXPECT_EQ(scr.CardParam.ScrScan, -1);
                       EXPECT_EQ(scr.CardParam.scrCardWidth, 32); // the board is the type's
                       EXPECT_EQ(scr.CardParam.ScrHeight, 32);
                       // The boxes show what was stored, as the address and port do.
                       EXPECT_EQ(v.TxtScrWidth, QStringLiteral("128"));
                       EXPECT_EQ(v.TxtScrHeight, QStringLiteral("32"));
                       EXPECT_EQ(v.txtShowWidth, QStringLiteral("128"));
                       EXPECT_EQ(v.txtShowHeight, QStringLiteral("32"));
                       EXPECT_TRUE(s.Modified);
                   }},
        EditorCase{"ScrTypeOutsideListSelectsNothing",
                   [](Session& s, CardEditorValues& v) {
                       // 40 is past the library count, so nothing is selected in the combo or the
                       // library, and delete stays disabled.
                       Screen(s).ScrType = 40;
                       ShowCardEditor(s, v);
                   },
                   [](const Session& s, const CardEditorValues& v) {
                       EXPECT_EQ(v.comDisTypeIndex, -1);
                       EXPECT_EQ(s.project.cards.selected, -1);
                       EXPECT_FALSE(v.cmdDelCardTypeEnabled);
                   }},
        EditorCase{"SaveWithoutSetResizesFollowingGroup",
                   [](Session& s, CardEditorValues& v) {
                       // A width of 128 differs from the group's 256, so the group follows the
                       // screen and reports resized.
                       v.TxtScrWidth = QStringLiteral("128");
                       EXPECT_TRUE(SaveCardParamsWithoutSet(s, v).resized);
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(s.project.groups[0].width, 128);
                   }},
        EditorCase{"SaveWithoutSetRefusesTinyGroup",
                   [](Session& s, CardEditorValues& v) {
                       // Eight dots are refused for the group, which keeps 256 and reports an
                       // error. The check shows the screen's CardParam still holds the 8, so the
                       // store happens before the group check.
                       v.TxtScrWidth = QStringLiteral("8");
                       const GroupSizeFollow r = SaveCardParamsWithoutSet(s, v);
                       EXPECT_FALSE(r.resized);
                       EXPECT_FALSE(r.error.isEmpty());
                   },
                   [](const Session& s, const CardEditorValues&) {
                       EXPECT_EQ(s.project.groups[0].width, 256);
                       EXPECT_EQ(s.project.groups[0].screens[0].CardParam.ScrWidth, 8);
                   }},
        EditorCase{"WiringGroupToggles",
                   [](Session&, CardEditorValues& v) {
                       // The first toggle shows the wiring group and flips the caption; the second
                       // restores both.
                       ToggleWiringGroup(v);
                       EXPECT_TRUE(v.GroupBox7Visible);
                       EXPECT_EQ(v.Button11Caption, QStringLiteral("<<<"));
                       ToggleWiringGroup(v);
                   },
                   [](const Session&, const CardEditorValues& v) {
                       EXPECT_FALSE(v.GroupBox7Visible);
                       EXPECT_EQ(v.Button11Caption, QStringLiteral(">>>"));
                   }}),
    [](const testing::TestParamInfo<EditorCase>& i) { return std::string(i.param.name); });

TEST(CardLibrary, ThreeStoredEntriesLoadAsTheDefaultLibrary) {
    Session s = OneScreenSession();
    // The library is cleared and a count of 3 is set with an old name in slot 0. InitCardTypes
    // treats three stored entries as the default library and replaces them with the five defaults
    // under their label names.
    s.project.cards = {};
    s.project.cards.count = 3;
    s.project.cards.entries[0].ScrCardName = QStringLiteral("old");
    InitCardTypes(s.project.cards, s.labels);
    EXPECT_EQ(s.project.cards.count, 5);
    EXPECT_EQ(Entry(s, 0).ScrCardName, Zh(u"室内屏"));
    EXPECT_EQ(Entry(s, 4).ScrCardName, Zh(u"自定义"));
}

// ---------------------------------------------------------------------------
// Blocks read from the controller, decoded into the editor.

struct BlockCase {
    const char* name;
    // Position in the parameter block that gets overwritten.
    int byteIndex;
    // Byte written at that position, taken through char.
    int value;
    // Member pointer to the int editor field under test.
    int CardEditorValues::*control;
    // List position expected in that field; -1 means no selection.
    int expected;
};

class ReadBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReadBlock, SelectsTheListPosition) {
    Session s = OneScreenSession();
    // The block is built from a fresh screen, so the one overwritten byte is its only difference
    // from a block the encoder produced.
    QByteArray block = BuildParamBlock(Screen(s).CardParam);
    block[GetParam().byteIndex] = char(GetParam().value);
    const auto decoded = DecodeParamBlock(block);
    // ASSERT stops the case before the decoded value is dereferenced when decoding fails.
    ASSERT_TRUE(decoded);
    CardEditorValues v;
    ShowCardParamBytes(v, *decoded);
    // Reads whichever editor field the case named through its member pointer.
    EXPECT_EQ(v.*(GetParam().control), GetParam().expected);
}

// Each case changes one byte. Some unknown codes fall back to a list position (scan 4, model 0);
// others leave the field with no selection (-1).
INSTANTIATE_TEST_SUITE_P(
    Codes, ReadBlock,
    ::testing::Values(
        BlockCase{"Scan0F", 5, 0x4F, &CardEditorValues::comScanMode, 4},
        BlockCase{"ScanUnknown05", 5, 0x45, &CardEditorValues::comScanMode, 4},
        BlockCase{"Scan1FNoSelection", 5, 0x5F, &CardEditorValues::comScanMode, -1},
        BlockCase{"ColourBits3NoSelection", 5, 0xCF, &CardEditorValues::ComScrColor, -1},
        BlockCase{"Rows1F", 6, 0x1F, &CardEditorValues::comRows, 5},
        BlockCase{"RowOrderCode5", 7, 0xA8, &CardEditorValues::comRowOrder, 3},
        BlockCase{"RowOrderCode7NoSelection", 7, 0xE8, &CardEditorValues::comRowOrder, -1},
        BlockCase{"DirectionCode4NoSelection", 8, 4, &CardEditorValues::comColF, -1},
        BlockCase{"ModelUnknown", 4, 0x12, &CardEditorValues::ComCardMode, 0},
        BlockCase{"ModelRI32", 4, 0xC1, &CardEditorValues::ComCardMode, 2},
        BlockCase{"ColumnOrderS", 13, 0xA0, &CardEditorValues::comColorOrder, 2}),
    [](const testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

TEST(ReadBlock, SizeAndWiringModeReachTheEditsAndBoards) {
    // An all-zero 18-byte block, with only the size and column bytes set below.
    QByteArray block(18, '\0');
    block[9] = char(0x1F);  // (0x0A1F + 1) x 8 would need a high byte above 8
    block[11] = char(0x09); // taken as 0
    // Together with byte 12 this puts "12" into the column box.
    block[10] = char(7);
    block[12] = char(12);
    CardEditorValues v;
    // Board units of 64 and 32 turn the decoded 256 by 64 dots into 4 and 2 boards.
    v.txtScrCardwidth = QStringLiteral("64");
    v.txtScrCardHeight = QStringLiteral("32");
    ShowCardParamBytes(v, *DecodeParamBlock(block));
    EXPECT_EQ(v.TxtScrWidth, QStringLiteral("256"));
    EXPECT_EQ(v.TxtScrHeight, QStringLiteral("64"));
    EXPECT_EQ(v.txtShowWidth, QStringLiteral("256"));
    EXPECT_EQ(v.comCols, QStringLiteral("12"));
    EXPECT_EQ(v.txtScrW1, QStringLiteral("4"));
    EXPECT_EQ(v.txtScrH1, QStringLiteral("2"));
}

// ---------------------------------------------------------------------------
// Boards and dots.

struct BoardsCase {
    const char* name;
    bool boardsEdit; // the edit typed into is the boards edit
    // Whether the boards edit has focus. The conversion runs only from the edit being typed in, by
    // this flag.
    bool boardsFocus;
    const char* typed;
    const char* unit;
    const char* dotsBefore;
    const char* boardsBefore;
    const char* dotsAfter;
    const char* boardsAfter;
};

class BoardsDots : public ::testing::TestWithParam<BoardsCase> {};

TEST_P(BoardsDots, ConvertsOneWayByFocus) {
    const BoardsCase& c = GetParam();
    // The same case runs on both axes, swapping which dot, board and unit strings it uses.
    for (CardAxis axis : {CardAxis::Width, CardAxis::Height}) {
        const bool w = axis == CardAxis::Width;
        CardEditorValues v;
        QString& dots = w ? v.TxtScrWidth : v.TxtScrHeight;
        QString& boards = w ? v.txtScrW1 : v.txtScrH1;
        (w ? v.txtScrCardwidth : v.txtScrCardHeight) = QString::fromLatin1(c.unit);
        dots = QString::fromLatin1(c.dotsBefore);
        boards = QString::fromLatin1(c.boardsBefore);
        // Typing into the boards edit calls BoardsChanged; otherwise the dots edit changed and
        // DotsOrUnitChanged runs.
        if (c.boardsEdit) {
            boards = QString::fromLatin1(c.typed);
            BoardsChanged(v, axis, c.boardsFocus);
        } else {
            dots = QString::fromLatin1(c.typed);
            DotsOrUnitChanged(v, axis, c.boardsFocus);
        }
        EXPECT_EQ(dots, QString::fromLatin1(c.dotsAfter));
        EXPECT_EQ(boards, QString::fromLatin1(c.boardsAfter));
    }
}

// Worked numbers: 100 dots over a 32 unit give 3.125 boards. 4 over 3 gives fifteen significant
// digits. 2.5 boards times 64 give 160 dots, and 1.3 times 32 give 41.6, cut to 41. A zero unit, a
// comma decimal, the wrong focus or an eleven-digit board count leave the other edit as it was.
INSTANTIATE_TEST_SUITE_P(
    Edits, BoardsDots,
    ::testing::Values(
        BoardsCase{"DotsToBoards", false, false, "100", "32", "", "", "100", "3.125"},
        BoardsCase{"DotsToBoardsFifteenDigits", false, false, "4", "3", "", "", "4",
                   "1.33333333333333"},
        BoardsCase{"DotsWhileBoardsFocused", false, true, "100", "32", "", "7", "100", "7"},
        BoardsCase{"ZeroUnitLeavesBoards", false, false, "100", "0", "", "7", "100", "7"},
        BoardsCase{"BoardsToDots", true, true, "2.5", "64", "1", "", "160", "2.5"},
        BoardsCase{"BoardsToDotsCutsFraction", true, true, "1.3", "32", "1", "", "41", "1.3"},
        BoardsCase{"BoardsNotDecimalLeavesDots", true, true, "2,5", "64", "77", "", "77", "2,5"},
        BoardsCase{"BoardsWithoutFocusLeaveDots", true, false, "3", "64", "77", "", "77", "3"},
        BoardsCase{"BoardsTooLargeLeaveDots", true, true, "99999999999", "64", "77", "", "77",
                   "99999999999"}),
    [](const testing::TestParamInfo<BoardsCase>& i) { return std::string(i.param.name); });

TEST(WiringMode, AcceptsDigitsAndBackspaceOnly) {
    // Backspace is accepted along with the ten digits so the operator can still delete.
    for (QChar c : QStringLiteral("0123456789\b")) {
        EXPECT_TRUE(WiringModeKeyAccepted(c)) << int(c.unicode());
    }
    // Letters, sign, point and blank are all refused.
    for (QChar c : QStringLiteral("a-. Z")) {
        EXPECT_FALSE(WiringModeKeyAccepted(c)) << int(c.unicode());
    }
}

// ---------------------------------------------------------------------------
// The advanced-settings lock.

struct LockCase {
    const char* name;
    const char* stored; // nullptr: no setting, the default
    const char* typed;
    // What TryUnlock must return for the typed text.
    UnlockAnswer answer;
};

class Lock : public ::testing::TestWithParam<LockCase> {};

TEST_P(Lock, ComparesExactly) {
    // The temporary directory is removed at the end of each case, so every case starts without an
    // ini. Without a stored setting, ReadParamPassword gives the default.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    if (GetParam().stored) {
        ASSERT_TRUE(WriteParamPassword(ini, QString::fromUtf8(GetParam().stored)));
    }
    EXPECT_EQ(TryUnlock(ReadParamPassword(ini), QString::fromUtf8(GetParam().typed)),
              GetParam().answer);
}

// Comparison is exact: a trailing blank or a case difference is wrong, and once a password is set
// the default no longer opens. Non-Latin text works, and an empty entry gets its own Empty answer.
INSTANTIATE_TEST_SUITE_P(
    Passwords, Lock,
    ::testing::Values(LockCase{"DefaultRight", nullptr, "473", UnlockAnswer::Unlocked},
                      LockCase{"DefaultTrailingBlank", nullptr, "473 ", UnlockAnswer::Wrong},
                      LockCase{"DefaultWrong", nullptr, "474", UnlockAnswer::Wrong},
                      LockCase{"Empty", nullptr, "", UnlockAnswer::Empty},
                      LockCase{"SetRight", "Abc", "Abc", UnlockAnswer::Unlocked},
                      LockCase{"SetCaseDiffers", "Abc", "abc", UnlockAnswer::Wrong},
                      LockCase{"SetOldDefaultRefused", "Abc", "473", UnlockAnswer::Wrong},
                      LockCase{"SetChinese", "密码", "密码", UnlockAnswer::Unlocked}),
    [](const testing::TestParamInfo<LockCase>& i) { return std::string(i.param.name); });

TEST(Lock, SettingHoldsNoPasswordInClear) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    // Writing must succeed before the file is inspected.
    ASSERT_TRUE(WriteParamPassword(ini, QStringLiteral("secret42")));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Only a hash entry under ParamPasswordHash is written, never the typed text itself.
    EXPECT_FALSE(text.contains("secret42"));
    EXPECT_TRUE(text.contains("ParamPasswordHash="));
}

TEST(Lock, DamagedSettingFallsBackToDefault) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A hash value the reader cannot parse is written by hand; reading it falls back to the
    // default password.
    f.write("[Setting]\r\nParamPasswordHash=sha256i:zz:12\r\n");
    f.close();
    EXPECT_EQ(TryUnlock(ReadParamPassword(ini), QStringLiteral("473")), UnlockAnswer::Unlocked);
}

// ---------------------------------------------------------------------------
// The link fields of the screen panel.

TEST(ScreenLink, ShowFillsBothTabsAndFallsBackTo38400) {
    Session s = OneScreenSession();
    TScrSendParam& p = Screen(s).SendParam;
    // 12345 is not in the BaudRates list, so the combo falls back to 38400. The new-settings tab
    // takes the same index.
    p.ScrBps = 12345;
    // Port 3 is in the offered list, so its text is selected.
    p.ScrComPort = 3;
    ScreenLinkValues v;
    ShowScreenLink(v, Screen(s), s.labels.BaudRates,
                   {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")});
    EXPECT_EQ(v.ComBpsText(), QStringLiteral("38400"));
    EXPECT_EQ(v.comboNewBpsIndex, v.ComBpsIndex);
    EXPECT_EQ(v.ComCommPortText(), QStringLiteral("3"));
    EXPECT_EQ(v.txtNewIP, p.ScrIP);
    EXPECT_EQ(v.txtNowIP, p.ScrIP);
    // These enables are the state shown for this fresh screen: the IP edit is off and the COM port
    // combo is on.
    EXPECT_FALSE(v.TxtScrIPEnabled);
    EXPECT_TRUE(v.ComCommPortEnabled);
    EXPECT_TRUE(v.txtNewIPEnabled);
    EXPECT_FALSE(v.txtNewPortEnabled);
}

TEST(ScreenLink, CommitNormalisesAndStores) {
    Session s = OneScreenSession();
    ScreenLinkValues v;
    ShowScreenLink(v, Screen(s), s.labels.BaudRates, {QStringLiteral("1"), QStringLiteral("2")});
    v.ComScrSendMode = 1;
    v.TxtScrIP = QStringLiteral("127.0.0.2");
    v.txtLocalPort = QStringLiteral("2x1024");
    v.TxtAddress = QStringLiteral("a7");
    v.ComCommPortIndex = 1;
    // The enables are recomputed after switching the send mode to 1 and before the commit, so the
    // checks below see the new mode's states.
    UpdateLinkFieldStates(v);
    ASSERT_TRUE(CommitScreenLink(s, v));
    const TScrSendParam& p = Screen(s).SendParam;
    // Commit keeps only the digits, so "2x1024" becomes 21024 and "a7" becomes 7, and the boxes
    // are rewritten with them.
    EXPECT_EQ(v.txtLocalPort, QStringLiteral("21024"));
    EXPECT_EQ(v.TxtAddress, QStringLiteral("7"));
    EXPECT_EQ(p.ScrSendMode, 1);
    EXPECT_EQ(p.ScrPort, 21024);
    EXPECT_EQ(p.ScrAddress, 7);
    // Combo index 1 in the list {"1","2"} stores port 2.
    EXPECT_EQ(p.ScrComPort, 2);
    EXPECT_EQ(p.ScrIP, QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(v.TxtScrIPEnabled);
    EXPECT_FALSE(v.ComBpsEnabled);
    // The mode argument picks which fields are checked. In mode 1 a three-part address is named in
    // the message; in mode 0 the port 70000 is reported.
    EXPECT_TRUE(ScreenLinkProblem(v, 1).isEmpty());
    v.TxtScrIP = QStringLiteral("127.0.0");
    EXPECT_EQ(ScreenLinkProblem(v, 1), QStringLiteral("not an IP address: 127.0.0"));
    v.TxtScrIP = QStringLiteral("127.0.0.2");
    v.txtLocalPort = QStringLiteral("70000");
    EXPECT_FALSE(ScreenLinkProblem(v, 0).isEmpty());
}

TEST(OwnLabels, EveryEntryHasThreeLanguagesAndKeysAreSorted) {
    // Each key must have its own text in all three languages, not the key echoed back.
    for (int i = 0; i < OwnLabelCount(); ++i) {
        const char* key = OwnLabelKey(i);
        for (int lang : {0, 1, 2}) {
            EXPECT_NE(OwnLabel(lang, key), QString::fromLatin1(key)) << key;
        }
        if (i > 0) {
            // Keys must be strictly increasing, which also rules out duplicates.
            EXPECT_LT(std::string(OwnLabelKey(i - 1)), std::string(key));
        }
    }
}

// Every value the editor and the card-type library produce can be packed;
// each value just outside a field's list is named with the field.
TEST(CardParamRanges, EditorValuesPassAndNeighboursOfTheListsAreNamed) {
    LabelTables labels;
    TCardLibrary library;
    InitCardTypes(library, labels);
    // Every library entry, with a valid 64 by 32 size added, must pass the range check.
    for (int i = 0; i < library.count; ++i) {
        TScrCardParam c = library.entries[i];
        c.ScrWidth = 64;
        c.ScrHeight = 32;
        EXPECT_TRUE(CardParamsOutOfRange(c).isEmpty()) << i;
    }
    // A new card parameter at the largest size, 8192 by 2048, must also pass.
    const TScrCardParam fresh = NewScreenCardParam(8192, 2048);
    EXPECT_TRUE(CardParamsOutOfRange(fresh).isEmpty());
    const struct {
        int TScrCardParam::*field;
        int value;
        const char* named;
    } outside[] = {
        {&TScrCardParam::ScrCardMode, 3, "ScrCardMode 3 (0..2)"},
        {&TScrCardParam::ScrOESign, 2, "ScrOESign 2 (0..1)"},
        {&TScrCardParam::ScrDataSign, -1, "ScrDataSign -1 (0..1)"},
        {&TScrCardParam::ScrScan, 5, "ScrScan 5 (0..4)"},
        {&TScrCardParam::ScrRowS, 6, "ScrRowS 6 (0..5)"},
        {&TScrCardParam::ScrColorOrder, 4, "ScrColorOrder 4 (0..3)"},
        {&TScrCardParam::ScrCols, 16, "ScrCols 16 (0..15)"},
        {&TScrCardParam::ScrWidth, 4, "ScrWidth 4 (8..8192)"},
        {&TScrCardParam::ScrHeight, 2056, "ScrHeight 2056 (8..2048)"},
    };
    // Each value just outside its field's list is set alone on a passing copy, so the result must
    // be exactly one message naming the field, the value and the range.
    for (const auto& o : outside) {
        TScrCardParam c = fresh;
        c.*(o.field) = o.value;
        EXPECT_EQ(CardParamsOutOfRange(c), QStringList{QLatin1String(o.named)});
    }
}

} // namespace
