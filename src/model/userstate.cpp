/*
 * Keeps the operator's per-user state in an INI file through QSettings, opening a new QSettings on
 * every call, so nothing is cached between a write and the next read. The recent-files list is
 * filtered when read, with no empty entries, no repeats and at most kMaxRecentFiles. Adding or
 * removing a file rewrites the whole list. FolderRememberingDialogs wraps another FileDialogs.
 * Before each save or open dialog it moves the proposed name into the last project folder, and
 * after a non-empty choice it stores that file's folder.
 */
#include "userstate.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace quorlin {

namespace {

const QString kRecent = QStringLiteral("Recent/Files");

// Resolved against the current directory, with "." and ".." collapsed, so the same file given in
// two spellings is stored as one entry.
QString Absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList UserState::RecentFiles() const {
    QStringList files;
    for (const QString& f : QSettings(file_, QSettings::IniFormat).value(kRecent).toStringList()) {
        // A hand-edited file may hold anything: empty entries and repeats go.
        if (!f.isEmpty() && !files.contains(f) && files.size() < kMaxRecentFiles)
            files << f;
    }
    return files;
}

void UserState::AddRecentFile(const QString& path) {
    if (path.isEmpty())
        return;
    const QString file = Absolute(path);
    QStringList files = RecentFiles();
    // Removing before prepending moves an existing entry to the front instead of repeating it: [a,
    // b, c] with b added gives [b, a, c].
    files.removeAll(file);
    files.prepend(file);
    // RecentFiles already returns at most kMaxRecentFiles, so this drops at most the one entry
    // just pushed past the limit.
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    QSettings(file_, QSettings::IniFormat).setValue(kRecent, files);
}

void UserState::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    // The path is removed both as given and made absolute, so it goes whichever of the two forms
    // the entry holds.
    files.removeAll(path);
    files.removeAll(Absolute(path));
    QSettings(file_, QSettings::IniFormat).setValue(kRecent, files);
}

QString UserState::LastFolder(const QString& kind) const {
    const QString folder =
        QSettings(file_, QSettings::IniFormat).value(QStringLiteral("Folders/") + kind).toString();
    // A folder that was deleted, or that is now a file, gives empty, and Start then keeps the
    // proposed path.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void UserState::SetLastFolder(const QString& kind, const QString& folder) {
    if (folder.isEmpty())
        return;
    QSettings(file_, QSettings::IniFormat)
        .setValue(QStringLiteral("Folders/") + kind, Absolute(folder));
}

int UserState::Zoom() const {
    return QSettings(file_, QSettings::IniFormat).value(QStringLiteral("Window/Zoom")).toInt();
}

void UserState::SetZoom(int zoom) {
    QSettings(file_, QSettings::IniFormat).setValue(QStringLiteral("Window/Zoom"), zoom);
}

int UserState::PreviewHeight() const {
    return QSettings(file_, QSettings::IniFormat)
        .value(QStringLiteral("Window/PreviewHeight"))
        .toInt();
}

void UserState::SetPreviewHeight(int pixels) {
    QSettings(file_, QSettings::IniFormat).setValue(QStringLiteral("Window/PreviewHeight"), pixels);
}

QString FolderRememberingDialogs::Start(const QString& proposed) const {
    const QString folder = UserState(stateFile_).LastFolder(QStringLiteral("Project"));
    if (folder.isEmpty())
        return proposed;
    // The proposed name stays; only its folder is the one last used.
    const QString name = QFileInfo(proposed).fileName();
    // Folder /data with "old/show.qn3" gives /data/show.qn3. An empty proposal, or one ending in a
    // slash, gives "/data/".
    return name.isEmpty() ? folder + QLatin1Char('/') : QDir(folder).filePath(name);
}

QString FolderRememberingDialogs::Remember(const QString& chosen) {
    // A cancelled dialog returns empty and leaves the remembered folder as it was.
    if (!chosen.isEmpty())
        UserState(stateFile_).SetLastFolder(QStringLiteral("Project"), QFileInfo(chosen).path());
    return chosen;
}

QString FolderRememberingDialogs::SaveFileName(const QString& proposed) {
    return Remember(inner_->SaveFileName(Start(proposed)));
}

QString FolderRememberingDialogs::OpenFileName(const QString& proposed) {
    return Remember(inner_->OpenFileName(Start(proposed)));
}

} // namespace quorlin
