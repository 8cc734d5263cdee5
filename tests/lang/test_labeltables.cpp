/*
 * Tests for the label tables: fixed-shape lists of interface texts addressed by table and entry,
 * and keyed in language files as a table prefix followed by the decimal entry. They check the
 * built-in Simplified Chinese and English defaults, and the loading and writing of numbered .ini
 * files in GBK or Big5. They also cover the fixed value tables that the loader and the generator
 * set, the rule that picks the starting language, and the generator that writes every language
 * file, including a converted Traditional one. Comparisons walk every entry in loader order
 * through ForEachEntry, and the LanguageFolder and Generator fixtures give each test its own empty
 * temporary folder.
 */
#include "lang/inifile.h"
#include "lang/labeltables.h"
#include "lang/totraditional.h"
#include "testnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorlin {
namespace {

// Returns an empty array when the file cannot be opened, so the callers' startsWith and contains
// checks fail instead of the test stopping.
QByteArray ReadLanguageFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes raw bytes with no encoding step, so each test picks the code page itself; an ASSERT here
// ends only this helper, while the failure still marks the test.
void WriteLanguageFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Visits every table index k and every entry below that table's length, casting k to Lan; this
// relies on Lan values running from 0 to kLabelTableCount - 1 in the order of kLabelTableShapes.
void ForEachEntry(const std::function<void(Lan, int)>& f) {
    for (int k = 0; k < kLabelTableCount; ++k)
        for (int i = 0; i < kLabelTableShapes[k].length; ++i)
            f(static_cast<Lan>(k), i);
}

void ExpectSameTexts(const LabelTables& a, const LabelTables& b) {
    ForEachEntry([&](Lan t, int i) {
        // The key is streamed on failure so that a mismatch names the exact entry, for example
        // LanLabelStr37.
        EXPECT_EQ(a.Text(t, i), b.Text(t, i)) << LabelKey(t, i).toStdString();
    });
}

void ExpectSameFixedTables(const LabelTables& a, const LabelTables& b) {
    // These are the non-text tables that SetFixedValueTables sets, compared whole.
    EXPECT_EQ(a.TextColorValues, b.TextColorValues);
    EXPECT_EQ(a.ClockColorValues, b.ClockColorValues);
    EXPECT_EQ(a.DarkColorValues, b.DarkColorValues);
    EXPECT_EQ(a.BaudRates, b.BaudRates);
    EXPECT_EQ(a.BaudCodes, b.BaudCodes);
    EXPECT_EQ(a.RowsPerField, b.RowsPerField);
    EXPECT_EQ(a.ColsPerField, b.ColsPerField);
    EXPECT_EQ(a.TwoColourOrders, b.TwoColourOrders);
    EXPECT_EQ(a.LastOfferedEffect, b.LastOfferedEffect);
}

// The language files are shared with earlier releases: prefixes, order and
// lengths are a file format.
TEST(LabelTables, PrefixesAndLengthsInLoaderOrder) {
    // Each prefix with its entry count, in the order of the Lan enumeration and of
    // kLabelTableShapes.
    const std::pair<const char*, int> expected[kLabelTableCount] = {
        {"LanPasswordStr", 3},
        {"LanShowMessageStr0", 18},
        {"LanShowMessageStr1", 10},
        {"LanShowMessageStr2", 10},
        {"LanPageStr", 5},
        {"LanScrAutorulestr", 2},
        {"lanScrStr", 3},
        {"lanTxtHeStr", 5},
        {"LanTxtVerStr", 5},
        {"LanColorStr", 4},
        {"LanColorStr1", 3},
        {"LanColorStr2", 8},
        {"LanColorStr3", 7},
        {"LanShowModeStr", 23},
        {"LanCardColorSignStr", 3},
        {"LanClockPageShowModeStr", 4},
        {"LanClockPageShowModeStr2", 4},
        {"LanCardModeStr", 3},
        {"LanCardTypeStr", 33},
        {"LanScanStr", 5},
        {"LanRowFStr", 5},
        {"LanRowOrderStr", 5},
        {"LanColOrderStr", 4},
        {"LanOEStr", 2},
        {"LanDataSignStr", 2},
        {"LanColFStr", 2},
        {"LanClockFieldTypeStr", 4},
        {"LanClockFieldSizeStr", 3},
        {"LanClockFieldStylestr0", 7},
        {"LanClockFieldStylestr1", 2},
        {"LanClockFieldStylestr2", 2},
        {"LanClockFieldStylestr3", 2},
        {"LanMenuStr", 15},
        {"LanSpeedButtonStr", 13},
        {"LanButtonStr", 24},
        {"LanCheckboxStr", 3},
        {"LanGroupBoxStr", 9},
        {"LanLabelStr", 98},
        {"LanCheckscrstr", 21},
    };
    // A default-constructed LabelTables already holds each table at its full length, as the size
    // check below shows.
    const LabelTables tables;
    for (int k = 0; k < kLabelTableCount; ++k) {
        SCOPED_TRACE(expected[k].first);
        EXPECT_STREQ(kLabelTableShapes[k].keyPrefix, expected[k].first);
        EXPECT_EQ(kLabelTableShapes[k].length, expected[k].second);
        EXPECT_EQ(tables.Table(static_cast<Lan>(k)).size(), expected[k].second);
        // The written prefix must match the key prefix ignoring case, and must spell it the same
        // except for LanScrAutorulestr, which files carry as LanScrAutoRuleStr; loading therefore
        // has to match keys without regard to case.
        const QLatin1String written(kLabelTableShapes[k].writtenPrefix);
        EXPECT_EQ(written.compare(QLatin1String(expected[k].first), Qt::CaseInsensitive), 0);
        const char* spelled =
            static_cast<Lan>(k) == Lan::LanScrAutorulestr ? "LanScrAutoRuleStr" : expected[k].first;
        EXPECT_EQ(written, QLatin1String(spelled));
    }
}

TEST(LabelTables, EntriesOutsideATableAreEmptyAndIgnored) {
    LabelTables tables;
    // LanOEStr has two entries, so index 2 and index -1 fall outside it: SetText drops both, the
    // table stays at two entries, and Text gives an empty string for both.
    tables.SetText(Lan::LanOEStr, 2, QStringLiteral("x"));
    tables.SetText(Lan::LanOEStr, -1, QStringLiteral("x"));
    EXPECT_EQ(tables.Table(Lan::LanOEStr).size(), 2);
    EXPECT_TRUE(tables.Text(Lan::LanOEStr, 2).isEmpty());
    EXPECT_TRUE(tables.Text(Lan::LanOEStr, -1).isEmpty());
}

struct KeyCase {
    Lan table;
    int entry;
    const char* key;
};

class LabelKeys : public ::testing::TestWithParam<KeyCase> {};

// The key is the key prefix followed by the entry in decimal with no padding, so entry 8 of
// LanShowMessageStr0 gives LanShowMessageStr08 and entry 10 gives LanShowMessageStr010; the key
// uses the keyPrefix spelling, not the written one.
TEST_P(LabelKeys, PrefixThenDecimalEntry) {
    EXPECT_EQ(LabelKey(GetParam().table, GetParam().entry), QLatin1String(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LabelKeys,
    ::testing::Values(KeyCase{Lan::LanShowMessageStr0, 8, "LanShowMessageStr08"},
                      KeyCase{Lan::LanShowMessageStr0, 10, "LanShowMessageStr010"},
                      KeyCase{Lan::LanLabelStr, 37, "LanLabelStr37"},
                      KeyCase{Lan::LanScrAutorulestr, 1, "LanScrAutorulestr1"},
                      KeyCase{Lan::lanScrStr, 0, "lanScrStr0"}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.key); });

// The English defaults are English words; the Chinese beside them keep their
// wording, except the clock panel's width label, which was left in English.
struct DefaultTextCase {
    Lan table;
    int entry;
    const char16_t* zh;
    const char* en;
};

class DefaultTexts : public ::testing::TestWithParam<DefaultTextCase> {};

// Language 0 fills the Simplified Chinese defaults and language 1 the English ones; trailing
// spaces belong to the texts and are compared exactly.
TEST_P(DefaultTexts, ReadInTheirLanguage) {
    const DefaultTextCase& c = GetParam();
    LabelTables zh, en;
    FillBuiltinTexts(zh, 0);
    FillBuiltinTexts(en, 1);
    EXPECT_EQ(zh.Text(c.table, c.entry), QString::fromUtf16(c.zh));
    EXPECT_EQ(en.Text(c.table, c.entry), QLatin1String(c.en));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DefaultTexts,
    ::testing::Values(
        DefaultTextCase{Lan::LanButtonStr, 21, u"取消", "Cancel"},
        DefaultTextCase{Lan::LanCheckscrstr, 10, u"取消", "Cancel"},
        DefaultTextCase{Lan::LanLabelStr, 9, u"本地端口号： ", "Local Port: "},
        DefaultTextCase{Lan::LanShowModeStr, 17, u"从右向左展开", "Appear Right->Left"},
        DefaultTextCase{Lan::LanShowModeStr, 18, u"从下向上展开", "Appear Down->Up"},
        DefaultTextCase{Lan::LanClockFieldTypeStr, 0, u"时钟", "Clock"},
        DefaultTextCase{Lan::LanShowMessageStr0, 17, u"不能在动画中添加时钟对象！",
                        "The Clock cannot be on animation"},
        DefaultTextCase{Lan::LanShowMessageStr0, 3, u"文件尚未保存，现在保存？    ",
                        "The file has been changed. Save it now?    "},
        DefaultTextCase{Lan::LanShowMessageStr2, 8, u"校时失败", "Check datetime failed "},
        DefaultTextCase{Lan::LanButtonStr, 23, u"保存自定义类型   ", "Save Custom"},
        DefaultTextCase{Lan::LanMenuStr, 7, u"发送计划", "Send Plan"},
        DefaultTextCase{Lan::LanLabelStr, 49, u"宽度：", "Width:"}),
    [](const auto& i) { return quorlin::CaseName(i.index, i.param.en); });

TEST(LanguageFiles, NamesAndCodePages) {
    // File names count from one, so language n reads n+1.ini; the first two languages use GBK,
    // English included, and the third uses Big5.
    EXPECT_EQ(LanguageFileName(0), QStringLiteral("1.ini"));
    EXPECT_EQ(LanguageFileName(2), QStringLiteral("3.ini"));
    EXPECT_EQ(LanguageFileName(255), QStringLiteral("256.ini"));
    EXPECT_EQ(LanguageFileCodePage(0), CodePage::Gbk);
    EXPECT_EQ(LanguageFileCodePage(1), CodePage::Gbk);
    EXPECT_EQ(LanguageFileCodePage(2), CodePage::Big5);
}

TEST(FixedValueTables, LoadAndGeneratorVariants) {
    LabelTables tables;
    // With false, the call gives the loader's values: an effect limit of 21 and the brighter text
    // colours. With true, it gives the generator's values: 22, the text colours set equal to the
    // dark list, and only the first three clock colours written.
    SetFixedValueTables(tables, false);
    EXPECT_EQ(tables.LastOfferedEffect, 21);
    EXPECT_EQ(tables.TextColorValues.size(), 8);
    EXPECT_EQ(tables.TextColorValues[5], 0xFF00FFu);
    EXPECT_EQ(tables.TextColorValues[6], 0xFFFF00u);
    EXPECT_EQ(tables.ClockColorValues.size(), 7);
    EXPECT_EQ(tables.ClockColorValues[6], 0xFFFFFFu);
    EXPECT_EQ(tables.BaudRates.size(), tables.BaudCodes.size());
    // Copied before the generator pass to show that the pass leaves an already loaded clock list
    // unchanged.
    const QList<std::uint32_t> loadedClock = tables.ClockColorValues;

    SetFixedValueTables(tables, true);
    EXPECT_EQ(tables.LastOfferedEffect, 22);
    EXPECT_EQ(tables.TextColorValues[5], 0x800080u);
    EXPECT_EQ(tables.TextColorValues[6], 0x808000u);
    EXPECT_EQ(tables.TextColorValues, tables.DarkColorValues);
    // Only the first three clock colours are the generator's.
    EXPECT_EQ(tables.ClockColorValues, loadedClock);

    LabelTables fresh;
    // On a default-constructed LabelTables the last four clock colours stay at zero, because the
    // generator writes only the first three.
    SetFixedValueTables(fresh, true);
    EXPECT_EQ(fresh.ClockColorValues,
              (QList<std::uint32_t>{0x0000FF, 0x00FF00, 0x00FFFF, 0, 0, 0, 0}));
}

class LanguageFolder : public ::testing::Test {
protected:
    // QTemporaryDir deletes the folder when the fixture is destroyed; if the folder could not be
    // made, the test stops before any file work.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Folder() const { return dir_.path(); }
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(LanguageFolder, KeyMatchIgnoresCase) {
    // The section name and both keys differ in case from what the writer produces, and the texts
    // are encoded in GBK because 1.ini is read as GBK.
    WriteLanguageFile(PathOf(QStringLiteral("1.ini")),
                      EncodeCodePage(QStringLiteral("[SETTING]\r\nLanScrAutoRuleStr0=每日相同\r\n"
                                                    "LANLABELSTR37=主控类型：\r\n"),
                                     CodePage::Gbk));
    LabelTables tables;
    ASSERT_TRUE(LoadLanguage(tables, Folder(), 0));
    EXPECT_EQ(tables.Text(Lan::LanScrAutorulestr, 0), QStringLiteral("每日相同"));
    EXPECT_EQ(tables.Text(Lan::LanLabelStr, 37), QStringLiteral("主控类型："));
}

TEST_F(LanguageFolder, MissingFileEmptiesEveryEntry) {
    LabelTables tables;
    FillBuiltinTexts(tables, 0);
    // Language 255 looks for 256.ini, which is absent: loading still succeeds but clears every
    // text, and the fixed tables get the loader's effect limit of 21.
    EXPECT_TRUE(LoadLanguage(tables, Folder(), 255));
    ExpectSameTexts(tables, LabelTables());
    EXPECT_EQ(tables.LastOfferedEffect, 21);
}

TEST_F(LanguageFolder, UnreadableFileIsReportedAndEmptiesTheTables) {
    // A folder named 1.ini cannot be read as a file, so loading fails, yet it still leaves every
    // text empty.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("1.ini")));
    LabelTables tables;
    FillBuiltinTexts(tables, 1);
    EXPECT_FALSE(LoadLanguage(tables, Folder(), 0));
    ExpectSameTexts(tables, LabelTables());
}

TEST_F(LanguageFolder, LaterLoadReplacesEveryEntry) {
    LabelTables writer;
    // The library overload, not the byte helper above, generates 1.ini from the Simplified
    // defaults; 2.ini is then written by hand with only two keys.
    ASSERT_TRUE(WriteLanguageFile(writer, Folder(), 0));
    WriteLanguageFile(PathOf(QStringLiteral("2.ini")),
                      "[Setting]\r\nLanLabelStr37=MainBoard:\r\nLanShowMessageStr08=small\r\n");

    LabelTables tables;
    ASSERT_TRUE(LoadLanguage(tables, Folder(), 0));
    EXPECT_EQ(tables.Text(Lan::LanLabelStr, 37), QStringLiteral("主控类型："));
    LabelTables afterFirst = tables;

    // The second load must clear the entries that 2.ini lacks rather than keep those from 1.ini,
    // and it must set the same fixed tables as the first load.
    ASSERT_TRUE(LoadLanguage(tables, Folder(), 1));
    LabelTables expected;
    expected.SetText(Lan::LanLabelStr, 37, QStringLiteral("MainBoard:"));
    expected.SetText(Lan::LanShowMessageStr0, 8, QStringLiteral("small"));
    ExpectSameTexts(tables, expected);
    ExpectSameFixedTables(tables, afterFirst);
}

// A language file a user wrote (or one from an earlier release) shows its own
// texts, whatever the built-in defaults have become.
TEST_F(LanguageFolder, UserFileKeepsItsOwnWording) {
    WriteLanguageFile(PathOf(QStringLiteral("2.ini")),
                      "[Setting]\r\nLanButtonStr21=Cancle\r\nLanLabelStr9=Locak Port:\r\n");
    LabelTables tables;
    // Entries found in the file are used as written, even where they differ from the English
    // defaults.
    ASSERT_TRUE(LoadLanguage(tables, Folder(), 1));
    EXPECT_EQ(tables.Text(Lan::LanButtonStr, 21), QStringLiteral("Cancle"));
    EXPECT_EQ(tables.Text(Lan::LanLabelStr, 9), QStringLiteral("Locak Port:"));
}

TEST_F(LanguageFolder, BuiltinTextsSurviveWriteAndRead) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LabelTables writer;
        // Writing through empty tables fills them with that language's built-in texts as well as
        // writing the file, as the comparison that follows shows.
        ASSERT_TRUE(WriteLanguageFile(writer, Folder(), language));
        LabelTables builtin;
        FillBuiltinTexts(builtin, language);
        ExpectSameTexts(writer, builtin);

        LabelTables reader;
        ASSERT_TRUE(LoadLanguage(reader, Folder(), language));
        ExpectSameTexts(reader, builtin);
    }
    LabelTables english;
    ASSERT_TRUE(LoadLanguage(english, Folder(), 1));
    // The trailing spaces of the English text survive the write and the read, so values are not
    // trimmed.
    EXPECT_EQ(english.Text(Lan::LanPasswordStr, 0), QStringLiteral("Attention   "));
}

TEST_F(LanguageFolder, GeneratorWritesTheKnownLinesInGbk) {
    LabelTables tables;
    ASSERT_TRUE(WriteLanguageFile(tables, Folder(), 0));
    const QByteArray bytes = ReadLanguageFile(PathOf(QStringLiteral("1.ini")));
    // The file begins with the section line and then the first key of the first table, with CRLF
    // line ends.
    EXPECT_TRUE(bytes.startsWith("[Setting]\r\nLanPasswordStr0="));
    for (const char16_t* line :
         {u"LanLabelStr37=主控类型：\r\n",
          u"LanShowMessageStr08=显示屏尺寸设置过小，长度不能小于16，高度不能小于8！\r\n",
          u"LanCardTypeStr1=P10A(OE低有效)\r\n", u"LanScrAutoRuleStr1=周末除外\r\n",
          u"\r\nLanPasswordStr0=提示  \r\n", u"LanCardTypeStr32=自定义\r\n",
          u"LanLabelStr0=\r\n"}) {
        // Each expected line is encoded to GBK and searched for as bytes, to match what the writer
        // produced.
        const QByteArray expected = EncodeCodePage(QString::fromUtf16(line), CodePage::Gbk);
        EXPECT_TRUE(bytes.contains(expected)) << QString::fromUtf16(line).toStdString();
    }
    // Keys are written with writtenPrefix, so the keyPrefix spelling of that table never appears
    // in the file.
    EXPECT_FALSE(bytes.contains("LanScrAutorulestr"));
}

TEST_F(LanguageFolder, GeneratorKeepsFirstEntriesAndForeignLines) {
    // The existing file has a comment line before the section, a key in lowercase, and a second
    // section that the writer does not own.
    WriteLanguageFile(
        PathOf(QStringLiteral("2.ini")),
        "; translators' notes\r\n[Setting]\r\nlanlabelstr37=old\r\n[Other]\r\nx=1\r\n");
    LabelTables tables;
    tables.SetText(Lan::LanLabelStr, 0, QStringLiteral("kept"));
    tables.SetText(Lan::LanPageStr, 0, QStringLiteral("page"));
    // The writer keeps lines outside its section and keeps the spelling of any key it finds,
    // replacing only that key's value with the English default. Texts already set in the tables
    // are written instead of defaults, and new keys go in before the foreign section, which stays
    // last.
    ASSERT_TRUE(WriteLanguageFile(tables, Folder(), 1));
    const QByteArray bytes = ReadLanguageFile(PathOf(QStringLiteral("2.ini")));
    EXPECT_TRUE(
        bytes.startsWith("; translators' notes\r\n[Setting]\r\nlanlabelstr37=MainBoard:\r\n"));
    EXPECT_TRUE(bytes.endsWith("[Other]\r\nx=1\r\n"));
    EXPECT_EQ(bytes.count("MainBoard:"), 1);
    EXPECT_TRUE(bytes.contains("\r\nLanLabelStr0=kept\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nLanPageStr0=page\r\n"));
    // Writing also applies the generator's fixed values to the tables.
    EXPECT_EQ(tables.LastOfferedEffect, 22);
}

TEST_F(LanguageFolder, TraditionalFileIsBig5WhateverTheSystem) {
    // Raw bytes are written so that Big5 decoding, not the system code page, has to produce the
    // expected text.
    WriteLanguageFile(PathOf(QStringLiteral("3.ini")),
                      "[Setting]\r\nlanScrStr0=\xC5\xE3\xA5\xDC\xAB\xCC\r\n");
    LabelTables tables;
    ASSERT_TRUE(LoadLanguage(tables, Folder(), 2));
    EXPECT_EQ(tables.Text(Lan::lanScrStr, 0), QStringLiteral("顯示屏"));

    // Other numbers keep the tables as they stand and write them in Big5.
    tables.SetText(Lan::lanScrStr, 1, QStringLiteral("屏組"));
    ASSERT_TRUE(WriteLanguageFile(tables, Folder(), 2));
    const QByteArray bytes = ReadLanguageFile(PathOf(QStringLiteral("3.ini")));
    // The loaded text is rewritten byte for byte, and the entry set afterwards is encoded in Big5.
    EXPECT_TRUE(bytes.contains("\r\nlanScrStr0=\xC5\xE3\xA5\xDC\xAB\xCC\r\n"));
    EXPECT_TRUE(bytes.contains(
        "\r\nlanScrStr1=" + EncodeCodePage(QStringLiteral("屏組"), CodePage::Big5) + "\r\n"));
}

// lanId is the saved choice, with 255 meaning none; lanCount is how many languages exist;
// oemCodePage is the system code page.
struct StartCase {
    int lanId;
    int lanCount;
    int oemCodePage;
    int language;
};

class StartLanguageRule : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartLanguageRule, ChoosesFromTheCodePageOnlyWhenUnchosen) {
    const StartCase& c = GetParam();
    EXPECT_EQ(StartLanguage(c.lanId, c.lanCount, c.oemCodePage), c.language)
        << c.lanId << " " << c.lanCount << " " << c.oemCodePage;
}

// Traced from the cases: with no choice, 936 gives 0; 950 gives 2 with three or more languages, 1
// with two and 0 with one; other code pages give 1 with two or more languages and 0 with one. A
// saved choice is kept, and with a count of 0 lanId comes back unchanged, whether 255 or 7.
INSTANTIATE_TEST_SUITE_P(Cases, StartLanguageRule,
                         ::testing::Values(StartCase{255, 3, 936, 0}, StartCase{255, 1, 936, 0},
                                           StartCase{255, 3, 950, 2}, StartCase{255, 5, 950, 2},
                                           StartCase{255, 2, 950, 1}, StartCase{255, 1, 950, 0},
                                           StartCase{255, 3, 437, 1}, StartCase{255, 2, 1252, 1},
                                           StartCase{255, 1, 437, 0}, StartCase{1, 3, 950, 1},
                                           StartCase{0, 3, 437, 0}, StartCase{255, 0, 950, 255},
                                           StartCase{7, 0, 936, 7}),
                         [](const auto& i) {
                             return quorlin::CaseName(i.index, i.param.lanId, i.param.lanCount,
                                                      i.param.oemCodePage);
                         });

class Generator : public LanguageFolder {
protected:
    // The settings file lives in the same temporary folder as the language files.
    QString SettingsPath() const { return PathOf(QStringLiteral("Quorlin.ini")); }
    LabelTables Load(int n) {
        LabelTables tables;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; a failed load still hands back the tables.
        EXPECT_TRUE(LoadLanguage(tables, Folder(), n));
        return tables;
    }
};

TEST_F(Generator, WritesAllFilesAndTheTraditionalCaption) {
    // A settings file declaring three languages, with the [Setting] section that the generator
    // adds to.
    WriteLanguageFile(SettingsPath(), "[Save]\r\nLanID=1\r\n[Setting]\r\nLanCount=3\r\n");
    LabelTables tables;
    QString error;
    ASSERT_TRUE(GenerateLanguageFiles(tables, Folder(), SettingsPath(), true, &error))
        << error.toStdString();

    // The only change is a LanStr3 line at the end of [Setting] holding the Traditional caption,
    // encoded in GBK like the rest of the settings file.
    EXPECT_EQ(ReadLanguageFile(SettingsPath()),
              "[Save]\r\nLanID=1\r\n[Setting]\r\nLanCount=3\r\nLanStr3=" +
                  EncodeCodePage(QStringLiteral("繁體中文"), CodePage::Gbk) + "\r\n");

    LabelTables simplified;
    FillBuiltinTexts(simplified, 0);
    LabelTables english;
    FillBuiltinTexts(english, 1);
    ExpectSameTexts(Load(0), simplified);
    ExpectSameTexts(Load(1), english);

    // Without the maintainer's base file every Simplified text is converted.
    const LabelTables traditional = Load(2);
    // After generation the passed tables hold the Traditional texts, the last file written.
    ExpectSameTexts(tables, traditional);
    EXPECT_EQ(traditional.Text(Lan::LanLabelStr, 37), QStringLiteral("主控類型："));
    EXPECT_EQ(traditional.Text(Lan::lanScrStr, 0), QStringLiteral("顯示屏"));
    EXPECT_EQ(traditional.Text(Lan::LanPasswordStr, 0), QStringLiteral("提示  "));
    // Texts that the Simplified defaults leave empty stay empty, while ASCII text and characters
    // shared by both scripts pass through unchanged.
    EXPECT_TRUE(traditional.Text(Lan::LanLabelStr, 0).isEmpty());
    // Entries made from their own Simplified wording.
    EXPECT_EQ(traditional.Text(Lan::LanButtonStr, 22), QStringLiteral("修改所有幀時間"));
    EXPECT_EQ(traditional.Text(Lan::LanCardTypeStr, 1), QStringLiteral("P10A(OE 低有效)"));
    EXPECT_EQ(traditional.Text(Lan::LanLabelStr, 74), QStringLiteral("分屏:    "));
    EXPECT_EQ(traditional.Text(Lan::LanShowMessageStr0, 16), QStringLiteral("數據處理中..."));
    EXPECT_EQ(traditional.Text(Lan::LanLabelStr, 49), QStringLiteral("寬度："));
    // Every entry is checked: no text holds a question mark, and each non-empty Simplified text
    // has a non-empty Traditional counterpart.
    ForEachEntry([&](Lan t, int i) {
        EXPECT_FALSE(traditional.Text(t, i).contains(QLatin1Char('?')))
            << LabelKey(t, i).toStdString();
        if (!simplified.Text(t, i).isEmpty()) {
            EXPECT_FALSE(traditional.Text(t, i).isEmpty()) << LabelKey(t, i).toStdString();
        }
    });
    // In the file, the key uses the written spelling and the value is the converted default
    // encoded in Big5.
    EXPECT_TRUE(
        ReadLanguageFile(PathOf(QStringLiteral("3.ini")))
            .contains("\r\nLanScrAutoRuleStr0=" +
                      EncodeCodePage(ToTraditional(QStringLiteral("每日相同")), CodePage::Big5) +
                      "\r\n"));
}

TEST_F(Generator, TakesTheMaintainersBaseFile) {
    // 103.ini is read as Big5; its LanLabelStr37 is kept over the conversion, but its
    // LanButtonStr22 and LanLabelStr49 are replaced by text converted from their Simplified
    // wording.
    WriteLanguageFile(PathOf(QStringLiteral("103.ini")),
                      "[Setting]\r\nLanLabelStr37=" +
                          EncodeCodePage(QStringLiteral("主機類型："), CodePage::Big5) +
                          "\r\nLanButtonStr22=stale\r\nLanLabelStr49=Width:\r\n");
    LabelTables tables;
    ASSERT_TRUE(GenerateLanguageFiles(tables, Folder(), SettingsPath(), true));
    const LabelTables traditional = Load(2);
    EXPECT_EQ(traditional.Text(Lan::LanLabelStr, 37), QStringLiteral("主機類型："));
    EXPECT_EQ(traditional.Text(Lan::LanButtonStr, 22), QStringLiteral("修改所有幀時間"));
    // LanColorStr3 entry 0 is absent from 103.ini and is still converted from the Simplified
    // default.
    EXPECT_EQ(traditional.Text(Lan::LanColorStr3, 0), QStringLiteral("紅色"));
    EXPECT_EQ(traditional.Text(Lan::LanLabelStr, 49), QStringLiteral("寬度："));
    // What the base file lacks and nothing derives stays empty.
    EXPECT_TRUE(traditional.Text(Lan::LanMenuStr, 0).isEmpty());
}

TEST_F(Generator, WithoutTraditionalLeavesNoThirdFile) {
    LabelTables tables;
    // With false, only 1.ini and 2.ini are written, and the tables are left holding the Simplified
    // defaults.
    ASSERT_TRUE(GenerateLanguageFiles(tables, Folder(), SettingsPath(), false));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("1.ini"))));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("2.ini"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("3.ini"))));
    LabelTables simplified;
    FillBuiltinTexts(simplified, 0);
    ExpectSameTexts(tables, simplified);
}

TEST_F(Generator, ReportsAFolderItCannotWrite) {
    LabelTables tables;
    QString error;
    // The target folder does not exist, so generation fails and fills error with a message.
    EXPECT_FALSE(GenerateLanguageFiles(tables, PathOf(QStringLiteral("missing")), SettingsPath(),
                                       true, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace quorlin
