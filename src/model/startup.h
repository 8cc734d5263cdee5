#pragma once

#include "session.h"

#include <QString>

namespace quorlin {

// What the file operations need from whoever drives them: the window shows
// real dialogs, the command line and the tests answer on their own.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Returns the chosen path, or an empty text when cancelled. Filter "*.qn3".
    virtual QString SaveFileName(const QString& proposed) = 0;
    virtual QString OpenFileName(const QString& proposed) = 0;
    virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
    virtual void ShowMessage(const QString& text) = 0;
    // Unsaved work before it would be left: save it, leave it, or stay.
    // Those that ask only yes or no save on yes and leave it on no.
    enum class SaveChoice { Save, Discard, Cancel };
    virtual SaveChoice AskSaveChanges(const QString& caption, const QString& text) {
        return AskYesNo(caption, text) ? SaveChoice::Save : SaveChoice::Discard;
    }
};

// Dialogs for a session nobody is watching: every question is cancelled or
// answered no, messages go to a list.
class SilentDialogs : public FileDialogs {
public:
    QString SaveFileName(const QString&) override { return {}; }
    QString OpenFileName(const QString&) override { return {}; }
    bool AskYesNo(const QString&, const QString&) override { return false; }
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

// Largest values taken from the settings file; larger ones are brought to
// these (a language index above 255 means "choose at start-up").
inline constexpr int kLanguageChoose = 255;
inline constexpr int kMaxLanguages = 99;
inline constexpr int kMaxWaitTime = 600000;

// Reads "Quorlin.ini" (missing, oversized or non-regular file and missing keys
// give the defaults). `projectFile` receives Save/Default.
StartupSettings ReadSettings(const QString& settingsFile, QString* projectFile);

// The settings initialisation run at start-up, for a new project and after a
// language change: reads the settings, clears Modified, resets the cursor,
// chooses the language and loads its tables. `oemCodePage` 0 asks the system.
void InitSettings(Session& s, int oemCodePage = 0);

// The whole start-up: settings initialisation, then the last project. A
// damaged one, or a remembered one that is missing, gives an empty unnamed
// project, so that it is never overwritten; the default project of the data
// folder, when missing, gives an empty project saved under that name.
void Startup(Session& s, FileDialogs& dialogs, int oemCodePage = 0);

// Loads `s.ProjectFile` into the session. A file that does not exist gives an
// empty project (ProjectFile kept). A file that cannot be read is reported
// and leaves the session as it was; returns false then.
bool LoadProject(Session& s, FileDialogs& dialogs);

// True when ProjectFile is the file last read or written and it changed on
// disk since (or appeared, when it was missing then).
bool ChangedOnDisk(const Session& s);
// Why writing the project to ProjectFile would lose something: the file
// changed on disk since it was read, or the reader did not keep all of it.
// Empty when it can be written.
QString RewriteRefusal(const Session& s);

// Appends ".qn3" unless the name already ends in it (any case).
QString WithProjectExtension(const QString& name);

// Writes Save/Default = ProjectFile into the settings file.
void RememberProjectFile(const Session& s);

// The File menu. Each returns false when nothing was done or it failed.
// New and Open first offer to save unsaved work; a cancel there, or a save
// that did not happen, leaves everything as it was.
bool NewProject(Session& s, FileDialogs& dialogs);
bool OpenProject(Session& s, FileDialogs& dialogs);
// Saves to ProjectFile, asking for a name when there is none.
bool SaveProject(Session& s, FileDialogs& dialogs);
bool SaveProjectAs(Session& s, FileDialogs& dialogs);
// Before new and open: offers to save unsaved changes.
bool SavePrompt(Session& s, FileDialogs& dialogs);
// Window close and Exit save without asking. Returns false when the project
// could not be written, or when an unnamed project with work in it was not
// given a name, so that the window can stay open instead of losing it.
bool SaveOnClose(Session& s, FileDialogs& dialogs);

} // namespace quorlin
