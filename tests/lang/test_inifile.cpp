/*
 * Checks IniDocument, which parses settings text, edits it and writes it back, and the
 * ReadProfileString and WriteProfileString calls that do the same on a file named by path. Section
 * and key names match without regard to case, and the first of a name wins. Lines the edits do not
 * touch are written back as they were, and output ends every line with CR LF. Values are decoded
 * and encoded in the document's code page. Loading refuses unreadable, non-regular and oversized
 * files, and after such a refusal a profile write leaves the file as it was.
 */
#include "lang/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// Gives an empty array when the file cannot be opened, so the comparison fails instead of the test
// stopping.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fails the test unless the file opens and every byte is written.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(IniDocument, NamesMatchWithoutRegardToCase) {
    IniDocument doc;
    doc.SetText("[setting]\r\nLanScrAutoRuleStr0=x\r\n");
    EXPECT_TRUE(doc.Contains(QStringLiteral("Setting"), QStringLiteral("LanScrAutorulestr0")));
    EXPECT_EQ(doc.Value(QStringLiteral("SETTING"), QStringLiteral("lanscrautorulestr0")),
              QStringLiteral("x"));

    // The section and the key are spelled in yet another case, and the existing line is still the
    // one that gets updated.
    doc.SetValue(QStringLiteral("Setting"), QStringLiteral("LANSCRAUTORULESTR0"),
                 QStringLiteral("y"));
    // The key keeps the spelling the file has, and is not duplicated.
    EXPECT_EQ(doc.ToBytes(), QByteArray("[setting]\r\nLanScrAutoRuleStr0=y\r\n"));
}

// An edit touches only its own line: the comment, the blank lines and the line with no equals sign
// all come back unchanged.
TEST(IniDocument, WritingKeepsEveryOtherLine) {
    IniDocument doc;
    doc.SetText("; made by hand\r\n"
                "[Save]\r\n"
                "LanID=1\r\n"
                "\r\n"
                "[Setting]\r\n"
                "LanCount=3\r\n"
                "  odd line without equals\r\n"
                "LanStr1=a\r\n"
                "\r\n"
                "[Other]\r\n"
                "LanStr1=keep\r\n");
    doc.SetValue(QStringLiteral("Setting"), QStringLiteral("LanStr1"), QStringLiteral("b"));
    // A new key goes after the last key of its section, ahead of the blank line that follows it.
    doc.SetValue(QStringLiteral("Setting"), QStringLiteral("LanStr2"), QStringLiteral("c"));
    // A section the text does not have is appended at the end.
    doc.SetValue(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(doc.ToBytes(), QByteArray("; made by hand\r\n"
                                        "[Save]\r\n"
                                        "LanID=1\r\n"
                                        "\r\n"
                                        "[Setting]\r\n"
                                        "LanCount=3\r\n"
                                        "  odd line without equals\r\n"
                                        "LanStr1=b\r\n"
                                        "LanStr2=c\r\n"
                                        "\r\n"
                                        "[Other]\r\n"
                                        "LanStr1=keep\r\n"
                                        "[New]\r\n"
                                        "K=v\r\n"));
}

// A key is found only in its own section, so LanCount under Save is not seen from Setting and the
// default "0" comes back.
TEST(IniDocument, KeysOfOtherSectionsAreNotSeen) {
    IniDocument doc;
    doc.SetText("[Save]\r\nLanCount=9\r\n[Setting]\r\n");
    EXPECT_FALSE(doc.Contains(QStringLiteral("Setting"), QStringLiteral("LanCount")));
    EXPECT_EQ(doc.Value(QStringLiteral("Setting"), QStringLiteral("LanCount"), QStringLiteral("0")),
              QStringLiteral("0"));
}

// Blanks around the key name are dropped, so "Key" matches, while the value keeps its blanks on
// both sides.
TEST(IniDocument, BlanksAroundValuesSurvive) {
    IniDocument doc;
    doc.SetText("[S]\r\n  Key  =  two words  \r\nEmpty=\r\n");
    EXPECT_EQ(doc.Value(QStringLiteral("S"), QStringLiteral("Key")),
              QStringLiteral("  two words  "));
    EXPECT_TRUE(doc.Contains(QStringLiteral("S"), QStringLiteral("Empty")));
    // A key that is present with an empty value gives an empty text, not the default.
    EXPECT_EQ(doc.Value(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("d")),
              QString());

    // Trailing blanks and non-ASCII text survive a write to bytes and a fresh parse.
    doc.SetValue(QStringLiteral("S"), QStringLiteral("Tail"), QStringLiteral("提示  "));
    IniDocument back;
    back.SetText(doc.ToBytes());
    EXPECT_EQ(back.Value(QStringLiteral("S"), QStringLiteral("Tail")), QStringLiteral("提示  "));
}

TEST(IniDocument, ReadsBareLineFeedsAndWritesCrLf) {
    IniDocument doc;
    // Bare LF and CR LF may be mixed in the input; every line is written back with CR LF.
    doc.SetText("[S]\nA=1\r\nB=2\n");
    EXPECT_EQ(doc.Value(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(doc.Value(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(doc.ToBytes(), QByteArray("[S]\r\nA=1\r\nB=2\r\n"));
}

TEST(IniDocument, ValuesAreTextInTheDocumentsCodePage) {
    IniDocument gbk(CodePage::Gbk);
    gbk.SetValue(QStringLiteral("Setting"), QStringLiteral("LanLabelStr37"),
                 QStringLiteral("主控类型："));
    // These are the same bytes the code page tests expect for this text.
    EXPECT_EQ(gbk.ToBytes(), QByteArray("[Setting]\r\nLanLabelStr37=\xD6\xF7\xBF\xD8\xC0\xE0"
                                        "\xD0\xCD\xA3\xBA\r\n"));

    IniDocument big5(CodePage::Big5);
    big5.SetText("[Setting]\r\nK=\xC5\xE3\xA5\xDC\r\n");
    EXPECT_EQ(big5.Value(QStringLiteral("Setting"), QStringLiteral("K")), QStringLiteral("顯示"));
}

TEST(IniFile, MissingFileGivesTheDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("none.ini"));
    IniDocument doc;
    // Loading a missing file succeeds with an empty document, the profile read returns the
    // default, and neither call creates the file.
    EXPECT_TRUE(doc.Load(path));
    EXPECT_EQ(ReadProfileString(path, CodePage::Gbk, QStringLiteral("Save"),
                                QStringLiteral("LanID"), QStringLiteral("255")),
              QStringLiteral("255"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(IniFile, ProfileWriteKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quorlin.ini"));
    WriteBytes(path, "[Save]\r\nDefault=a.qn3\r\n[Setting]\r\nLanCount=3\r\n");
    // Section save matches the file's [Save]; the new key lands at the end of that section, before
    // [Setting], and the rest of the file stays as it was.
    ASSERT_TRUE(WriteProfileString(path, CodePage::Gbk, QStringLiteral("save"),
                                   QStringLiteral("LanID"), QStringLiteral("1")));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[Save]\r\nDefault=a.qn3\r\nLanID=1\r\n[Setting]\r\nLanCount=3\r\n"));
    EXPECT_EQ(
        ReadProfileString(path, CodePage::Gbk, QStringLiteral("SAVE"), QStringLiteral("lanid")),
        QStringLiteral("1"));
}

// The old value is longer than the new one, so the expected bytes also show that no old tail is
// left, and afterwards 1.ini is the only file in the folder.
TEST(IniFile, SaveReplacesTheFileWithoutLeavingTemporaries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("1.ini"));
    WriteBytes(path, "[Setting]\r\nA=old old old old old old\r\n");
    IniDocument doc;
    ASSERT_TRUE(doc.Load(path));
    doc.SetValue(QStringLiteral("Setting"), QStringLiteral("A"), QStringLiteral("new"));
    QString error;
    ASSERT_TRUE(doc.Save(path, &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("[Setting]\r\nA=new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("1.ini")});
}

TEST(IniFile, SaveIntoAMissingFolderFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniDocument doc;
    doc.SetValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QString error;
    // Save does not create the missing folder, and it reports why it failed.
    EXPECT_FALSE(doc.Save(dir.filePath(QStringLiteral("missing/1.ini")), &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(IniFile, UnreadableFileIsAnError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A directory in place of the file exists but cannot be read as one.
    const QString path = dir.filePath(QStringLiteral("1.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("1.ini")));
    IniDocument doc;
    QString error;
    EXPECT_FALSE(doc.Load(path, &error));
}

} // namespace
// /dev/zero is not a regular file and is refused with a message. A file one byte over
// kMaxFileBytes is refused too, even though it begins with a valid section and key, and the
// document then holds none of its values.
TEST(IniFile, OnlyRegularFilesOfBoundedSizeAreRead) {
    IniDocument doc;
    QString error;
    EXPECT_FALSE(doc.Load(QStringLiteral("/dev/zero"), &error));
    EXPECT_FALSE(error.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Setting]\r\nLanID=1\r\n");
    f.resize(IniDocument::kMaxFileBytes + 1);
    f.close();
    EXPECT_FALSE(doc.Load(path, &error));
    EXPECT_EQ(doc.Value(QStringLiteral("Setting"), QStringLiteral("LanID"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Writing a key never replaces a file that could not be read.
    EXPECT_FALSE(WriteProfileString(path, CodePage::Gbk, QStringLiteral("Setting"),
                                    QStringLiteral("LanID"), QStringLiteral("2")));
    // The size is unchanged, so the refused write did not rewrite the file.
    EXPECT_EQ(QFileInfo(path).size(), IniDocument::kMaxFileBytes + 1);
}

// [A] and [a] name the same section and [A] comes first, so lookups use it and its first k, while
// j, which only [a] holds, is not seen. A new key goes into [A], a new section B is appended and
// found as b, and k still reads 1.
TEST(IniDocument, FirstSectionAndFirstKeyOfANameWinAfterEdits) {
    IniDocument doc;
    doc.SetText("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\nj=4\r\n");
    EXPECT_EQ(doc.Value(QStringLiteral("a"), QStringLiteral("K")), QStringLiteral("1"));
    EXPECT_FALSE(doc.Contains(QStringLiteral("A"), QStringLiteral("j")));
    doc.SetValue(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("5"));
    doc.SetValue(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("6"));
    EXPECT_EQ(doc.Value(QStringLiteral("A"), QStringLiteral("NEW")), QStringLiteral("5"));
    EXPECT_EQ(doc.Value(QStringLiteral("b"), QStringLiteral("X")), QStringLiteral("6"));
    EXPECT_EQ(doc.Value(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));
}

} // namespace quorlin
