#include "filecommands.h"

#include "edit/editorcontroller.h"
#include "jobs/jobservice.h"
#include "lang/ownlabels.h"
#include "model/startup.h"
#include "model/userstate.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

#include <utility>

namespace quorlin {
namespace {

// A recent file's menu entry is elided in its middle to this width.
constexpr int kRecentEntryWidth = 420;

// Open's questions for one known file: the open dialog answers `path`, the
// save prompt before it is asked as usual.
class OpenKnownFile : public FileDialogs {
public:
    OpenKnownFile(FileDialogs& inner, QString path) : inner_(inner), path_(std::move(path)) {}
    QString SaveFileName(const QString& proposed) override { return inner_.SaveFileName(proposed); }
    QString OpenFileName(const QString&) override { return std::exchange(path_, QString()); }
    bool AskYesNo(const QString& caption, const QString& text) override {
        return inner_.AskYesNo(caption, text);
    }
    void ShowMessage(const QString& text) override { inner_.ShowMessage(text); }
    SaveChoice AskSaveChanges(const QString& caption, const QString& text) override {
        return inner_.AskSaveChanges(caption, text);
    }

private:
    FileDialogs& inner_;
    QString path_;
};

UserState UserSettings(const Session& s) {
    return UserState(s.paths.UserStateFile());
}

} // namespace

FileCommands::FileCommands(EditorController& editor, JobService& jobs, FileDialogs& dialogs,
                           QMenu* recent, QObject* parent)
    : QObject(parent), editor_(editor), jobs_(jobs), dialogs_(dialogs), recent_(recent) {}

void FileCommands::new1Click() {
    if (jobs_.RefuseIfBusy())
        return;
    editor_.ApplyPendingEdits();
    // Cancelled: the work and its undo history stay.
    if (!NewProject(editor_.session(), dialogs_))
        return;
    editor_.ProjectReplaced();
}

void FileCommands::open1Click() {
    if (jobs_.RefuseIfBusy())
        return;
    editor_.ApplyPendingEdits();
    if (OpenProject(editor_.session(), dialogs_)) {
        editor_.ProjectReplaced();
        RememberRecentFile();
    }
    emit fileChanged();
}

void FileCommands::OpenRecentFile(const QString& path) {
    if (jobs_.RefuseIfBusy())
        return;
    editor_.ApplyPendingEdits();
    Session& s = editor_.session();
    if (!QFileInfo(path).isFile()) {
        dialogs_.ShowMessage(
            OwnLabel(s.Language, "window.recentMissing").arg(QDir::toNativeSeparators(path)));
        UserSettings(s).RemoveRecentFile(path);
        FillRecentMenu();
        return;
    }
    OpenKnownFile known(dialogs_, path);
    if (OpenProject(s, known)) {
        editor_.ProjectReplaced();
        RememberRecentFile();
    }
    emit fileChanged();
}

void FileCommands::save1Click() {
    // A text still in the editor belongs to the project being written or left.
    editor_.ApplyPendingEdits();
    if (SaveProject(editor_.session(), dialogs_))
        RememberRecentFile();
    emit fileChanged();
}

void FileCommands::saveas1Click() {
    // A text still in the editor belongs to the project being written or left.
    editor_.ApplyPendingEdits();
    if (SaveProjectAs(editor_.session(), dialogs_))
        RememberRecentFile();
    emit fileChanged();
}

void FileCommands::RememberRecentFile() {
    const Session& s = editor_.session();
    if (s.ProjectFile.isEmpty() || !QFileInfo(s.ProjectFile).isFile())
        return;
    UserSettings(s).AddRecentFile(s.ProjectFile);
    FillRecentMenu();
}

void FileCommands::FillRecentMenu() {
    // The entry being triggered may be among them: it goes once its signal is done.
    for (QAction* a : recent_->actions()) {
        recent_->removeAction(a);
        a->deleteLater();
    }
    const QStringList files = UserSettings(editor_.session()).RecentFiles();
    const QFontMetrics metrics(recent_->font());
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        const QString shown = QDir::toNativeSeparators(path);
        QString text = metrics.elidedText(shown, Qt::ElideMiddle, kRecentEntryWidth);
        // "&" would mark a shortcut key; the number before it is the key.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
        a->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        a->setToolTip(shown);
        a->setStatusTip(shown);
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    recent_->setEnabled(!files.isEmpty());
}

} // namespace quorlin
