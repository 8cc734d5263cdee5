/*
 * Resolves where settings and project files live, stamps files to notice outside changes, and maps
 * the session's selection cursor to records. The cursor lookups chain: each asks the level above
 * and then indexes its child array through SlotArray::at. A -1 or stale index at any level
 * therefore yields nullptr for that level and every level below it.
 */
#include "session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorlin {

FileStamp FileStamp::Of(const QString& path) {
    FileStamp st;
    st.path = path;
    QFileInfo info(path);
    // With caching off, each query reads the file system at the moment the stamp is taken.
    info.setCaching(false);
    st.exists = info.exists();
    // A missing file keeps size and time at 0, so two stamps of the same absent path compare
    // equal.
    if (st.exists) {
        st.size = info.size();
        st.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    }
    return st;
}

QString AppPaths::SettingsFile() const {
    return QDir(dataFolder).filePath(QStringLiteral("Quorlin.ini"));
}

QString AppPaths::DefaultProjectFile() const {
    return QDir(dataFolder).filePath(QStringLiteral("1.qn3"));
}

QString AppPaths::UserStateFile() const {
    return QDir(userFolder.isEmpty() ? dataFolder : userFolder)
        .filePath(QStringLiteral("window.ini"));
}

AppPaths AppPaths::Resolve(const QString& programFolder, const QString& userConfigFolder) {
    AppPaths p;
    p.programFolder = QDir::cleanPath(programFolder);
    p.dataFolder = p.programFolder;
    p.userFolder = QDir::cleanPath(userConfigFolder);
    // An installed copy (bin/ next to share/quorlin/) ships its language files
    // there, and even a root that could write into bin/ must not keep its
    // settings among the system's programs.
    const QString installed =
        QDir::cleanPath(p.programFolder + QStringLiteral("/../share/quorlin"));
    const bool isInstalled = QFileInfo(installed).isDir();
    const QString shipped = isInstalled ? installed : p.programFolder;
    const QFileInfo info(p.programFolder);
    // A writable program folder that is not installed keeps its data beside the program;
    // userFolder is still set, for the per-operator state file.
    if (!isInstalled && info.isDir() && info.isWritable())
        return p;
    // Without a per-user folder, the shipped folder is used even when it cannot be written.
    if (userConfigFolder.isEmpty()) {
        p.dataFolder = shipped;
        return p;
    }
    p.dataFolder = QDir::cleanPath(userConfigFolder);
    QDir().mkpath(p.dataFolder);
    // The user's folder starts from the shipped files and keeps its own changes.
    const QDir from(shipped);
    const QDir to(p.dataFolder);
    for (const QString& name : from.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        // Files already present are never overwritten, so the operator's edited settings survive
        // each start.
        if (!to.exists(name))
            QFile::copy(from.filePath(name), to.filePath(name));
    }
    return p;
}

QString AppPaths::UserConfigFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Empty when Qt knows no config location, which Resolve treats as having no per-user folder.
    return base.isEmpty() ? QString() : base + QStringLiteral("/Quorlin");
}

TGroupParam* Session::CurrentGroup() {
    if (cursor.CurGroup < 0 || cursor.CurGroup >= project.groups.size())
        return nullptr;
    // Non-const operator[] may detach the implicitly shared groups list, which copies it when a
    // snapshot shares it.
    return &project.groups[cursor.CurGroup];
}

TScrParam* Session::CurrentScreen() {
    TGroupParam* g = CurrentGroup();
    return g ? g->screens.at(cursor.CurScreen) : nullptr;
}

TPageParam* Session::CurrentPage() {
    TGroupParam* g = CurrentGroup();
    return g ? g->pages.at(cursor.CurPage) : nullptr;
}

TItemScrParam* Session::CurrentArea() {
    TPageParam* p = CurrentPage();
    return p ? p->areas.at(cursor.CurArea) : nullptr;
}

TItemParam* Session::CurrentItem() {
    TItemScrParam* a = CurrentArea();
    return a ? a->items.at(cursor.CurItem) : nullptr;
}

TClockFieldPage* Session::CurrentClock() {
    TItemParam* i = CurrentItem();
    return i ? i->clocks.at(cursor.CurClock) : nullptr;
}

const TGroupParam* Session::CurrentGroup() const {
    if (cursor.CurGroup < 0 || cursor.CurGroup >= project.groups.size())
        return nullptr;
    // QList::at on the const list returns a reference without detaching, so reading through the
    // cursor never copies the project.
    return &project.groups.at(cursor.CurGroup);
}

const TScrParam* Session::CurrentScreen() const {
    const TGroupParam* g = CurrentGroup();
    return g ? g->screens.at(cursor.CurScreen) : nullptr;
}

const TPageParam* Session::CurrentPage() const {
    const TGroupParam* g = CurrentGroup();
    return g ? g->pages.at(cursor.CurPage) : nullptr;
}

const TItemScrParam* Session::CurrentArea() const {
    const TPageParam* p = CurrentPage();
    return p ? p->areas.at(cursor.CurArea) : nullptr;
}

const TItemParam* Session::CurrentItem() const {
    const TItemScrParam* a = CurrentArea();
    return a ? a->items.at(cursor.CurItem) : nullptr;
}

const TClockFieldPage* Session::CurrentClock() const {
    const TItemParam* i = CurrentItem();
    return i ? i->clocks.at(cursor.CurClock) : nullptr;
}

} // namespace quorlin
