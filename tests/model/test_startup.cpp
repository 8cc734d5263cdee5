/*
 * Tests start-up, opening, creating, saving and closing of projects through Startup, LoadProject,
 * OpenProject, NewProject, SaveProject and SaveOnClose, plus AppPaths, UserState and the bounds
 * placed on settings. Fixture tests point a Session's program and data folders at a temporary
 * folder, write settings into s.paths.SettingsFile(), then call Startup before the operation under
 * test. ScriptedDialogs answers every dialog from preset fields and counts questions and messages,
 * so tests check both the outcome and how often the operator would be asked. Files are compared
 * byte for byte to prove whether a write happened.
 */
#include "support/sampleproject.h"

#include "lang/inifile.h"
#include "lang/labeltables.h"
#include "model/projectfile.h"
#include "model/startup.h"
#include "model/userstate.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quorlin;

namespace {

// Answers the file operations' questions from a script and records them.
class ScriptedDialogs : public FileDialogs {
public:
    // File names the save and open dialogs return; an empty saveName acts as a cancelled save
    // dialog.
    QString saveName, openName;
    bool yes = false;
    // saveAsked counts save-dialog calls; questions counts yes-or-no questions and scripted
    // save-changes choices.
    int saveAsked = 0, questions = 0;
    QStringList messages;
    QString SaveFileName(const QString&) override {
        ++saveAsked;
        return saveName;
    }
    QString OpenFileName(const QString&) override { return openName; }
    bool AskYesNo(const QString&, const QString&) override {
        ++questions;
        return yes;
    }
    // Every message shown is kept, so tests can require exactly one error report and check that it
    // names the file.
    void ShowMessage(const QString& text) override { messages.append(text); }
    // Unset: the yes-or-no answer decides, as for dialogs that only ask that.
    std::optional<SaveChoice> choice;
    // A set choice is returned and counted here; unset, the base-class answer is used and not
    // counted by this override.
    SaveChoice AskSaveChanges(const QString& caption, const QString& text) override {
        if (!choice)
            return FileDialogs::AskSaveChanges(caption, text);
        ++questions;
        return *choice;
    }
};

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Both folders point at the temporary folder, so settings, language files and the default
        // project are created there and removed with it.
        s.paths.programFolder = s.paths.dataFolder = dir.path();
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Writes one key into the GBK settings file; a failed write stops the test at once.
    void Setting(const char* section, const char* key, const QString& value) {
        ASSERT_TRUE(WriteProfileString(s.paths.SettingsFile(), CodePage::Gbk,
                                       QString::fromLatin1(section), QString::fromLatin1(key),
                                       value));
    }
    // Language files 0 and 1 from a default LabelTables, needed where a test selects a language
    // and reads its texts.
    void WriteLanguages() {
        LabelTables t;
        for (int n : {0, 1})
            ASSERT_TRUE(WriteLanguageFile(t, dir.path(), n));
    }
    QTemporaryDir dir;
    Session s;
    ScriptedDialogs dialogs;
};

} // namespace

// No settings file: the project path defaults to 1.qn3 in the data folder and the numeric settings
// take the defaults 2000, 2000 and 64, with Gamma "1".
TEST_F(StartupTest, WithoutSettingsFileStartsEmptyOnTheDefaultProject) {
    Startup(s, dialogs, 936);
    EXPECT_EQ(s.ProjectFile, Path("1.qn3"));
    EXPECT_TRUE(s.project.groups.isEmpty());
    EXPECT_EQ(s.settings.ComWaitTime, 2000);
    EXPECT_EQ(s.settings.UdpWaitTime, 2000);
    EXPECT_EQ(s.settings.ColorSetValue, 64);
    EXPECT_EQ(s.settings.Gamma, QStringLiteral("1"));
    EXPECT_FALSE(s.Modified);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Closing writes the default project, without a question.
    EXPECT_TRUE(SaveOnClose(s, dialogs));
    EXPECT_TRUE(QFile::exists(Path("1.qn3")));
    EXPECT_EQ(dialogs.saveAsked, 0);
}

// Keys are written in mixed case ("save", "gamma", "UDPWAITTIME") and still found, so lookup
// ignores case. "1.50" is read back as "1.5", and "3x00" as 300, so the stray letter is dropped
// rather than ending the number. The sample project has two groups and six card types, and the
// cursor lands on group 0.
TEST_F(StartupTest, ReadsTheSettingsAndTheLastProject) {
    WriteLanguages();
    ASSERT_TRUE(WriteProjectFile(SampleProject(), Path("last.qn3"), nullptr));
    Setting("Save", "Default", Path("last.qn3"));
    Setting("save", "gamma", QStringLiteral("1.50"));
    Setting("Setting", "ComWaitTime", QStringLiteral("50"));
    Setting("Setting", "UDPWAITTIME", QStringLiteral("3x00"));
    Setting("Setting", "ColorSetValue", QStringLiteral("32"));
    Setting("Save", "LanID", QStringLiteral("1"));
    Startup(s, dialogs, 936);
    EXPECT_EQ(s.ProjectFile, Path("last.qn3"));
    EXPECT_EQ(s.project.groups.size(), 2);
    EXPECT_EQ(s.project.cards.count, 6);
    EXPECT_EQ(s.cursor.SelKind, SelGroup);
    EXPECT_EQ(s.cursor.CurGroup, 0);
    EXPECT_EQ(s.cursor.CurPage, 0);
    EXPECT_EQ(s.settings.Gamma, QStringLiteral("1.5"));
    EXPECT_EQ(s.settings.ComWaitTime, 50);
    EXPECT_EQ(s.settings.UdpWaitTime, 300);
    EXPECT_EQ(s.settings.ColorSetValue, 32);
    EXPECT_EQ(s.Language, 1);
    EXPECT_EQ(s.labels.Text(Lan::LanMenuStr, 0), QStringLiteral("File"));
}

// A Gamma text that does not parse as a number falls back to "1".
TEST_F(StartupTest, GammaThatIsNoNumberGivesOne) {
    Setting("Save", "Gamma", QStringLiteral("bright"));
    Startup(s, dialogs, 936);
    EXPECT_EQ(s.settings.Gamma, QStringLiteral("1"));
}

// oem is the code page passed to InitSettings, lanCount the LanCount written, expected the
// resulting Language.
struct LanguageCase {
    int oem;
    int lanCount;
    int expected;
};
class StartLanguageRule : public testing::TestWithParam<LanguageCase> {};

// Only InitSettings runs here, so the choice depends on the code page and LanCount alone.
TEST_P(StartLanguageRule, FollowsTheOemCodePage) {
    QTemporaryDir dir;
    Session s;
    s.paths.programFolder = s.paths.dataFolder = dir.path();
    WriteProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Setting"),
                       QStringLiteral("LanCount"), QString::number(GetParam().lanCount));
    InitSettings(s, GetParam().oem);
    EXPECT_EQ(s.Language, GetParam().expected);
}

// With code page 950 the choice is capped by the languages present: 2 with three, 1 with two, 0
// with one. 437 gives 1, or 0 when only one exists; 936 gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, StartLanguageRule,
                         testing::Values(LanguageCase{936, 3, 0}, LanguageCase{950, 3, 2},
                                         LanguageCase{950, 2, 1}, LanguageCase{950, 1, 0},
                                         LanguageCase{437, 3, 1}, LanguageCase{437, 1, 0},
                                         // No languages: the stored LanID (default 255) stands.
                                         LanguageCase{936, 0, 255}),
                         [](const testing::TestParamInfo<LanguageCase>& i) {
                             // Names such as "cp950_3languages" keep each case apart in the
                             // report.
                             return "cp" + std::to_string(i.param.oem) + "_" +
                                    std::to_string(i.param.lanCount) + "languages";
                         });

// A damaged remembered project yields one message naming the file and an empty untitled project,
// so no later save can land on bad.qn3.
TEST_F(StartupTest, DamagedProjectAtStartupGivesAnEmptyUnnamedProject) {
    QFile f(Path("bad.qn3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cut-off XML that the reader cannot parse.
    f.write("<Setting><Group><width>1");
    f.close();
    Setting("Save", "Default", Path("bad.qn3"));
    Startup(s, dialogs, 936);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("bad.qn3")));
    EXPECT_TRUE(s.ProjectFile.isEmpty());
    // The empty project was not touched: closing neither asks for a name nor
    // writes anything, and the damaged file stays as it was.
    EXPECT_TRUE(SaveOnClose(s, dialogs));
    EXPECT_EQ(dialogs.saveAsked, 0);
    // Once something was added, closing asks for a name; cancelling keeps the
    // window open with the work and leaves the damaged file alone.
    s.project.groups.append(TGroupParam{});
    s.Modified = true;
    // saveName is empty, so the save dialog counts as cancelled and SaveOnClose returns false.
    EXPECT_FALSE(SaveOnClose(s, dialogs));
    EXPECT_EQ(dialogs.saveAsked, 1);
    QFile again(Path("bad.qn3"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("<Setting><Group><width>1"));
}

// A failed open changes nothing: the project still equals the copy, the file stays 1.qn3, and one
// message is shown.
TEST_F(StartupTest, OpenOfADamagedFileKeepsTheOpenProject) {
    Startup(s, dialogs, 936);
    s.project = SampleProject();
    // The full project is copied to compare afterwards, which needs TProject equality.
    const TProject before = s.project;
    QFile f(Path("bad.qn3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    dialogs.openName = Path("bad.qn3");
    EXPECT_FALSE(OpenProject(s, dialogs));
    EXPECT_EQ(s.project, before);
    EXPECT_EQ(s.ProjectFile, Path("1.qn3"));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Opening swaps three empty groups for the file's two and stores the path under Save/Default for
// the next start.
TEST_F(StartupTest, OpenReplacesTheProjectAndRemembersTheFile) {
    ASSERT_TRUE(WriteProjectFile(SampleProject(), Path("other.qn3"), nullptr));
    Startup(s, dialogs, 936);
    s.project.groups.append(TGroupParam{});
    s.project.groups.append(TGroupParam{});
    s.project.groups.append(TGroupParam{});
    dialogs.openName = Path("other.qn3");
    ASSERT_TRUE(OpenProject(s, dialogs));
    EXPECT_EQ(s.project.groups.size(), 2);
    EXPECT_EQ(ReadProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Save"),
                                QStringLiteral("Default")),
              Path("other.qn3"));
}

// Loading a project with three card types resets the library to the five built-in ones, named from
// language 0 set by LanID.
TEST_F(StartupTest, CardLibraryResetAfterLoadingThreeTypes) {
    WriteLanguages();
    TProject p;
    p.cards.count = 3;
    p.cards.entries[0].ScrCardName = QStringLiteral("x");
    ASSERT_TRUE(WriteProjectFile(p, Path("three.qn3"), nullptr));
    Setting("Save", "LanID", QStringLiteral("0"));
    Startup(s, dialogs, 936);
    // LoadProject reads s.ProjectFile, so the path is set before the call.
    s.ProjectFile = Path("three.qn3");
    ASSERT_TRUE(LoadProject(s, dialogs));
    EXPECT_EQ(s.project.cards.count, 5);
    EXPECT_EQ(s.project.cards.entries[0].ScrCardName, QStringLiteral("室内屏"));
}

// An unmodified project is replaced without a question. Once modified and answered yes, the work
// is saved under the chosen name with ".qn3" added, the new project is empty and untitled, and
// Save/Default points at the saved file.
TEST_F(StartupTest, SavePromptOnlyWhenModifiedAndSavesUnderTheChosenName) {
    Startup(s, dialogs, 936);
    NewProject(s, dialogs);
    EXPECT_EQ(dialogs.questions, 0);
    EXPECT_TRUE(s.ProjectFile.isEmpty());

    s.project = SampleProject();
    s.Modified = true;
    dialogs.yes = true;
    dialogs.saveName = Path("chosen");
    NewProject(s, dialogs);
    EXPECT_EQ(dialogs.questions, 1);
    EXPECT_TRUE(QFile::exists(Path("chosen.qn3")));
    EXPECT_TRUE(s.project.groups.isEmpty());
    EXPECT_TRUE(s.ProjectFile.isEmpty());
    EXPECT_EQ(ReadProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Save"),
                                QStringLiteral("Default")),
              Path("chosen.qn3"));
}

// Leaving unsaved work is the operator's choice, never the default: Cancel
// (Esc) and a save that does not happen keep everything; Discard leaves it.
TEST_F(StartupTest, UnsavedWorkIsLeftOnlyWhenTheOperatorSaysSo) {
    Startup(s, dialogs, 936);
    struct Case {
        const char* name;
        FileDialogs::SaveChoice choice;
        const char* saveName; // the save dialog's answer
        bool left;            // the new project replaced the work
    };
    // Only Discard and a save that succeeds let the new project replace the work.
    const Case cases[] = {
        {"cancel", FileDialogs::SaveChoice::Cancel, "x", false},
        {"save without a name", FileDialogs::SaveChoice::Save, "", false},
        {"discard", FileDialogs::SaveChoice::Discard, "", true},
        {"save", FileDialogs::SaveChoice::Save, "kept", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.project = SampleProject();
        s.Modified = true;
        s.ProjectFile.clear();
        dialogs.choice = c.choice;
        // An empty name makes the save dialog count as cancelled.
        dialogs.saveName = c.saveName[0] ? Path(c.saveName) : QString();
        EXPECT_EQ(NewProject(s, dialogs), c.left);
        EXPECT_EQ(s.project.groups.isEmpty(), c.left);
        // When the work was kept, OpenProject gets the same scripted answer and must refuse too,
        // leaving the sample groups in place.
        dialogs.openName = Path("other.qn3");
        if (!c.left) {
            EXPECT_TRUE(s.Modified);
            EXPECT_FALSE(OpenProject(s, dialogs));
            EXPECT_FALSE(s.project.groups.isEmpty());
        }
    }
    // Only the "save" row writes a file.
    EXPECT_TRUE(QFile::exists(Path("kept.qn3")));
}

// Saving into a folder that does not exist fails with one message and keeps Modified set, so
// SaveOnClose also returns false and the window stays open.
TEST_F(StartupTest, FailedSaveKeepsTheChangesMarked) {
    Startup(s, dialogs, 936);
    s.project = SampleProject();
    s.Modified = true;
    s.ProjectFile = Path("no/such/folder/p.qn3");
    EXPECT_FALSE(SaveProject(s, dialogs));
    EXPECT_TRUE(s.Modified);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(SaveOnClose(s, dialogs));
}

// The extension check ignores case and needs the dot: "a.QN3" stays, while "a.txt" and a bare
// "qn3" get ".qn3" added.
TEST(ProjectExtension, AppendedUnlessAlreadyThere) {
    EXPECT_EQ(WithProjectExtension(QStringLiteral("a.QN3")), QStringLiteral("a.QN3"));
    EXPECT_EQ(WithProjectExtension(QStringLiteral("a")), QStringLiteral("a.qn3"));
    EXPECT_EQ(WithProjectExtension(QStringLiteral("a.txt")), QStringLiteral("a.txt.qn3"));
    EXPECT_EQ(WithProjectExtension(QStringLiteral("qn3")), QStringLiteral("qn3.qn3"));
}

TEST(AppPathsTest, UnwritableProgramFolderMovesDataToTheUserFolder) {
    QTemporaryDir prog, user;
    QFile f(prog.filePath(QStringLiteral("2.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Setting]\r\nLanMenuStr0=File\r\n");
    f.close();
    // Writable: everything stays in the program folder.
    EXPECT_EQ(AppPaths::Resolve(prog.path(), user.path()).dataFolder, QDir::cleanPath(prog.path()));
    // A folder that does not exist cannot be written either.
    const AppPaths p = AppPaths::Resolve(prog.filePath(QStringLiteral("nope")),
                                         user.filePath(QStringLiteral("cfg")));
    // The missing program folder sends the data to the given user folder.
    EXPECT_EQ(p.dataFolder, QDir::cleanPath(user.filePath(QStringLiteral("cfg"))));
}

TEST(UserStateTest, KeptForTheOperatorEvenBesideAWritableProgram) {
    QTemporaryDir prog, user;
    const AppPaths p = AppPaths::Resolve(prog.path(), user.path());
    EXPECT_EQ(p.dataFolder, QDir::cleanPath(prog.path()));
    // window.ini always sits in the user folder, even when the data stays beside the program.
    EXPECT_EQ(p.UserStateFile(), QDir(user.path()).filePath(QStringLiteral("window.ini")));

    // Eight at most, newest first, a path once; a hand-edited list is cleaned.
    UserState state(p.UserStateFile());
    // After p0 to p9 and p5 again, the list is cut to kMaxRecentFiles, with p5 moved to the front
    // and p9 next.
    for (int i = 0; i < 10; ++i)
        state.AddRecentFile(prog.filePath(QStringLiteral("p%1.qn3").arg(i)));
    state.AddRecentFile(prog.filePath(QStringLiteral("p5.qn3")));
    QStringList files = state.RecentFiles();
    ASSERT_EQ(files.size(), UserState::kMaxRecentFiles);
    EXPECT_EQ(files[0], prog.filePath(QStringLiteral("p5.qn3")));
    EXPECT_EQ(files[1], prog.filePath(QStringLiteral("p9.qn3")));
    EXPECT_EQ(files.count(prog.filePath(QStringLiteral("p5.qn3"))), 1);
    state.RemoveRecentFile(files[0]);
    EXPECT_EQ(state.RecentFiles()[0], prog.filePath(QStringLiteral("p9.qn3")));
    {
        // This QSettings writes the file when the block ends, before RecentFiles reads it back
        // without the empty entry and the duplicate.
        QSettings edited(p.UserStateFile(), QSettings::IniFormat);
        edited.setValue(QStringLiteral("Recent/Files"),
                        QStringList{QStringLiteral("/a.qn3"), QString(), QStringLiteral("/a.qn3")});
    }
    EXPECT_EQ(state.RecentFiles(), QStringList{QStringLiteral("/a.qn3")});

    // A folder that is gone is not offered.
    const QString sub = prog.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    state.SetLastFolder(QStringLiteral("Picture"), sub);
    EXPECT_EQ(state.LastFolder(QStringLiteral("Picture")), sub);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_TRUE(state.LastFolder(QStringLiteral("Picture")).isEmpty());
}

// The file holds an element the program does not write, so StoredLossless is false. Setting
// Modified without a real change leaves the bytes untouched; a rename with Modified unset is still
// written, and the unknown element survives it.
TEST_F(StartupTest, ClosingRewritesTheProjectOnlyWhenItChanged) {
    // A file with an element this program does not know, where this
    // program would not write it.
    const QString path = Path("p.qn3");
    const QByteArray written = SerializeProject(SampleProject());
    // SerializeProject output starts with a two-byte mark followed by UTF-16 text, so the text is
    // (size - 2) / 2 code units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData() + 2),
                                      (written.size() - 2) / 2);
    text.replace(QStringLiteral("</Setting>"), QStringLiteral("<Future>1</Future></Setting>"));
    // The UTF-16 little-endian byte-order mark, put back before the edited text.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Setting("Save", "Default", path);
    Startup(s, dialogs, 936);
    ASSERT_EQ(s.project.groups.size(), 2);
    EXPECT_FALSE(s.StoredLossless);
    // The project equals what was read, so closing must leave the file exactly as written.
    s.Modified = true; // set by a panel that stored what it already held
    EXPECT_TRUE(SaveOnClose(s, dialogs));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    f.close();
    // A rename does not set Modified but is a change all the same.
    s.project.groups[0].GroupName = QStringLiteral("renamed");
    EXPECT_TRUE(SaveOnClose(s, dialogs));
    EXPECT_EQ(ReadProjectFile(path).project.groups[0].GroupName, QStringLiteral("renamed"));
    // The unknown element is still there.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rewritten = f.readAll();
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(rewritten.constData() + 2),
                                   (rewritten.size() - 2) / 2)
                    .contains(QStringLiteral("<Future>1</Future>")));
}

namespace {

// Whole file contents, or an empty array when the file cannot be opened.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The remembered project is on a stick that is not plugged in: the window
// starts untitled and never puts an empty project in its place.
TEST_F(StartupTest, MissingRememberedProjectStartsUntitledAndIsNeverWritten) {
    // The remembered file does not exist at start, so the window starts empty and untitled.
    const QString stick = Path("stick.qn3");
    Setting("Save", "Default", stick);
    Startup(s, dialogs, 936);
    EXPECT_TRUE(s.ProjectFile.isEmpty());
    EXPECT_TRUE(s.project.groups.isEmpty());
    // The stick comes back before the window closes.
    const QByteArray project = SerializeProject(SampleProject());
    // The file appears while the window is open; closing must neither ask for a name, overwrite
    // it, nor create 1.qn3.
    ASSERT_TRUE(Put(stick, project));
    EXPECT_TRUE(SaveOnClose(s, dialogs));
    EXPECT_EQ(dialogs.saveAsked, 0);
    EXPECT_EQ(Bytes(stick), project);
    EXPECT_FALSE(QFile::exists(Path("1.qn3")));
}

// One case where another writer replaces the project file between start-up and save.
struct DiskChangeCase {
    const char* name;
    bool existedAtStart; // false: the default project appears after start-up
    bool answerYes;
};

class DiskChange : public testing::TestWithParam<DiskChangeCase> {};

// A file that changed on disk since it was read is overwritten only when the
// operator says so.
TEST_P(DiskChange, IsOverwrittenOnlyWhenTheOperatorSaysSo) {
    QTemporaryDir dir;
    Session s;
    s.paths.programFolder = s.paths.dataFolder = dir.path();
    ScriptedDialogs dialogs;
    dialogs.yes = GetParam().answerYes;
    // Without the file at start, Startup still takes this default path as ProjectFile.
    const QString path = s.paths.DefaultProjectFile();
    if (GetParam().existedAtStart) {
        ASSERT_TRUE(Put(path, SerializeProject(SampleProject())));
    }
    Startup(s, dialogs, 936);
    ASSERT_EQ(s.ProjectFile, path);
    s.project.groups.append(TGroupParam{});
    s.project.groups.last().GroupName = QStringLiteral("mine");
    s.Modified = true;

    TProject theirs = SampleProject();
    // This makes the file on disk differ from what start-up saw, in content and in length.
    theirs.groups[0].GroupName = QStringLiteral("somebody else's, and longer");
    const QByteArray other = SerializeProject(theirs);
    ASSERT_TRUE(Put(path, other));

    // Exactly one question is asked, and the save goes ahead only on yes.
    EXPECT_EQ(SaveProject(s, dialogs), GetParam().answerYes);
    EXPECT_EQ(dialogs.questions, 1);
    if (GetParam().answerYes) {
        EXPECT_EQ(ReadProjectFile(path).project.groups.last().GroupName, QStringLiteral("mine"));
        // Written now: the next save asks nothing.
        EXPECT_TRUE(SaveProject(s, dialogs));
        EXPECT_EQ(dialogs.questions, 1);
    } else {
        // On no, the other writer's bytes stay, Modified stays set, and closing also refuses
        // without overwriting them.
        EXPECT_EQ(Bytes(path), other);
        EXPECT_TRUE(s.Modified);
        EXPECT_FALSE(SaveOnClose(s, dialogs));
        EXPECT_EQ(Bytes(path), other);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskChange,
                         testing::Values(DiskChangeCase{"ReadFileChangedNo", true, false},
                                         DiskChangeCase{"ReadFileChangedYes", true, true},
                                         DiskChangeCase{"MissingFileAppearedNo", false, false}),
                         [](const testing::TestParamInfo<DiskChangeCase>& i) {
                             // Cases are named from their name field.
                             return std::string(i.param.name);
                         });

// A project whose file held more than the reader kept (a screen beyond the
// stored count) is not written over it without a question naming the loss.
TEST_F(StartupTest, SavingAProjectTheReaderCutAsksFirst) {
    // ScrCount says 1 but the file holds two screens, so the reader keeps one and RewriteRefusal
    // reports the loss. With the answer no, the save fails after one question and the file keeps
    // its original bytes.
    const QString path = Path("cut.qn3");
    QString text = QStringLiteral("<Setting><Group><GroupName>g</GroupName><ScrCount>1</ScrCount>"
                                  "<Screen><ScrName>a</ScrName></Screen>"
                                  "<Screen><ScrName>b</ScrName></Screen></Group></Setting>");
    // Written as plain UTF-8 without a byte-order mark; the reader still loads it.
    ASSERT_TRUE(Put(path, text.toUtf8()));
    Setting("Save", "Default", path);
    Startup(s, dialogs, 936);
    ASSERT_EQ(s.ProjectFile, path);
    EXPECT_FALSE(RewriteRefusal(s).isEmpty());
    s.project.groups[0].GroupName = QStringLiteral("h");
    s.Modified = true;
    EXPECT_FALSE(SaveProject(s, dialogs));
    EXPECT_EQ(dialogs.questions, 1);
    EXPECT_EQ(Bytes(path), text.toUtf8());
}

struct SettingBoundCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    // Pointer to the StartupSettings field the case checks.
    int StartupSettings::*field;
    int expected;
};

class SettingBound : public testing::TestWithParam<SettingBoundCase> {};

// Numbers from the settings file are bounded where they are read.
TEST_P(SettingBound, IsBroughtIntoRange) {
    const SettingBoundCase& c = GetParam();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quorlin.ini"));
    ASSERT_TRUE(WriteProfileString(ini, CodePage::Gbk, QString::fromLatin1(c.section),
                                   QString::fromLatin1(c.key), QString::fromLatin1(c.value)));
    // ReadSettings reads the file directly, without a Session or Startup.
    const StartupSettings st = ReadSettings(ini, nullptr);
    EXPECT_EQ(st.*(c.field), c.expected);
}

// A LanID of 2147483647 or one too large for an int both give 255; LanCount, ColorSetValue and
// ComWaitTime are cut to kMaxLanguages, 254 and kMaxWaitTime.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingBound,
    testing::Values(
        SettingBoundCase{"LanID", "Save", "LanID", "2147483647", &StartupSettings::LanID, 255},
        SettingBoundCase{"LanIDHuge", "Save", "LanID", "99999999999", &StartupSettings::LanID, 255},
        SettingBoundCase{"LanCount", "Setting", "LanCount", "2000000000",
                         &StartupSettings::LanCount, kMaxLanguages},
        SettingBoundCase{"ColorSetValue", "Setting", "ColorSetValue", "100000",
                         &StartupSettings::ColorSetValue, 254},
        SettingBoundCase{"ComWaitTime", "Setting", "ComWaitTime", "2147483647",
                         &StartupSettings::ComWaitTime, kMaxWaitTime}),
    [](const testing::TestParamInfo<SettingBoundCase>& i) { return std::string(i.param.name); });

// A device path as the remembered project gives one message naming it and an empty untitled
// project, instead of Startup not returning.
TEST_F(StartupTest, ADeviceNamedAsTheLastProjectGivesAMessageNotAHang) {
    Setting("Save", "Default", QStringLiteral("/dev/zero"));
    Startup(s, dialogs, 936);
    EXPECT_TRUE(s.project.groups.isEmpty());
    EXPECT_TRUE(s.ProjectFile.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("/dev/zero")));
}

TEST(AppPathsTest, InstalledCopySeedsTheUserFolderFromShareQuorlin) {
    QTemporaryDir root, user;
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/share/quorlin")));
    for (const char* name : {"1.ini", "2.ini", "Quorlin.ini"}) {
        QFile f(r.filePath(QStringLiteral("usr/share/quorlin/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each QFile is closed when it goes out of scope at the end of the loop body, before
        // Resolve reads the files.
        f.write("[Setting]\r\nLanCount=2\r\n");
    }
    const QString cfg = user.filePath(QStringLiteral("Quorlin"));
    // The operator's own settings survive; only what is missing is copied.
    ASSERT_TRUE(QDir().mkpath(cfg));
    QFile own(cfg + QStringLiteral("/Quorlin.ini"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Save]\r\nLanID=1\r\n");
    own.close();

    // bin/ is writable here, as it is for root: the installed layout decides.
    const AppPaths p = AppPaths::Resolve(r.filePath(QStringLiteral("usr/bin")), cfg);
    EXPECT_EQ(p.dataFolder, QDir::cleanPath(cfg));
    EXPECT_TRUE(QFileInfo::exists(cfg + QStringLiteral("/1.ini")));
    EXPECT_TRUE(QFileInfo::exists(cfg + QStringLiteral("/2.ini")));
    QFile kept(cfg + QStringLiteral("/Quorlin.ini"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[Save]\r\nLanID=1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(r.filePath(QStringLiteral("usr/bin/Quorlin.ini"))));
}
