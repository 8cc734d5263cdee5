#pragma once

#include "scrparamunit.h"

#include "lang/labeltables.h"

#include <QString>
#include <QStringList>

namespace quorlin {

// Where the program keeps its files. The settings file, the language files and
// the default project live in `dataFolder`: the program's own folder, or the
// per-user configuration folder when the program's folder cannot be written or
// the program is installed (its shipped files in ../share/quorlin).
struct AppPaths {
    QString programFolder;
    QString dataFolder;
    // The operator's own folder (~/.config/Quorlin); empty: `dataFolder`.
    QString userFolder;

    QString SettingsFile() const;
    QString DefaultProjectFile() const;
    // What the window remembers for this operator between runs (recent
    // files, dialog folders, zoom, preview height): never the shipped files.
    QString UserStateFile() const;
    // Resolves the folders for a program in `programFolder`; when that folder
    // is not writable or the program is installed, uses `userConfigFolder` and
    // seeds it with the shipped settings and language files that it lacks.
    static AppPaths Resolve(const QString& programFolder, const QString& userConfigFolder);
    // The per-user configuration folder, ~/.config/Quorlin (XDG_CONFIG_HOME
    // honoured).
    static QString UserConfigFolder();
};

// What identifies the contents of a file without reading it again.
struct FileStamp {
    QString path; // empty: nothing recorded
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp Of(const QString& path);
};

// Values read from the settings file at start-up.
struct StartupSettings {
    int LanID = 255;
    QString Gamma = QStringLiteral("1"); // as decimal text, given to new items
    int ColorSetValue = 64;
    int LanCount = 0;
    QStringList LanStr; // captions of the language menu, 1..LanCount
    int ComWaitTime = 2000;
    int UdpWaitTime = 2000;
};

// One editing session: the project with its selection cursor and state, the
// label tables of the current language, and the settings. Every operation
// receives it; nothing of this lives in globals.
struct Session {
    AppPaths paths;
    StartupSettings settings;
    LabelTables labels;
    int Language = 0; // number of the loaded language
    TProject project;
    TSelectionCursor cursor;
    bool Modified = false;
    QString ProjectFile;
    // The project as last read from or written to ProjectFile, in its stored
    // form; empty when there is none. Closing compares against it so that an
    // unchanged project is never rewritten.
    QByteArray StoredImage;
    // True when ProjectFile holds exactly StoredImage: writing the project
    // back then loses nothing the reader skipped or did not know.
    bool StoredLossless = false;
    // What the reader could not keep of ProjectFile (records beyond a count,
    // values brought into range); writing it back asks first, or is refused.
    QStringList ReadLosses;
    // ProjectFile as it was on disk when last read or written, so that a save
    // never overwrites a file somebody else changed since.
    FileStamp StoredStamp;

    // Objects under the cursor; nullptr when an index they need is -1 or out of range.
    TGroupParam* CurrentGroup();
    TScrParam* CurrentScreen();
    TPageParam* CurrentPage();
    TItemScrParam* CurrentArea();
    TItemParam* CurrentItem();
    TClockFieldPage* CurrentClock();
    // The same for reading; these leave the project's shared data unshared.
    const TGroupParam* CurrentGroup() const;
    const TScrParam* CurrentScreen() const;
    const TPageParam* CurrentPage() const;
    const TItemScrParam* CurrentArea() const;
    const TItemParam* CurrentItem() const;
    const TClockFieldPage* CurrentClock() const;
};

} // namespace quorlin
