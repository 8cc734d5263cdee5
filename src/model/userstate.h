#pragma once

#include "startup.h"

#include <QString>
#include <QStringList>

namespace quorlin {

// What the window remembers for the operator between runs, kept in the
// per-user file AppPaths::UserStateFile(): the recent projects, the folders
// the file dialogs were last used in, the zoom and the preview's height. The
// file is read or written at each access, like the settings file; a missing
// or unreadable one gives the defaults.
class UserState {
public:
    static constexpr int kMaxRecentFiles = 8;

    explicit UserState(QString file) : file_(std::move(file)) {}

    // Most recent first, at most kMaxRecentFiles, no path twice.
    QStringList RecentFiles() const;
    // Puts `path` (made absolute) at the front.
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);

    // The folder a kind of file dialog ("Project", "Picture") was last used
    // in; empty when none or when it no longer exists.
    QString LastFolder(const QString& kind) const;
    void SetLastFolder(const QString& kind, const QString& folder);

    // 0 when not remembered.
    int Zoom() const;
    void SetZoom(int zoom);
    int PreviewHeight() const;
    void SetPreviewHeight(int pixels);

private:
    QString file_;
};

// The project file dialogs, started in the folder where a project was last
// opened or saved (also after a restart); every other question goes to `inner`.
class FolderRememberingDialogs : public FileDialogs {
public:
    FolderRememberingDialogs(FileDialogs* inner, QString stateFile)
        : inner_(inner), stateFile_(std::move(stateFile)) {}
    void setInner(FileDialogs* inner) { inner_ = inner; }
    FileDialogs* inner() const { return inner_; }

    QString SaveFileName(const QString& proposed) override;
    QString OpenFileName(const QString& proposed) override;
    bool AskYesNo(const QString& caption, const QString& text) override {
        return inner_->AskYesNo(caption, text);
    }
    void ShowMessage(const QString& text) override { inner_->ShowMessage(text); }
    SaveChoice AskSaveChanges(const QString& caption, const QString& text) override {
        return inner_->AskSaveChanges(caption, text);
    }

private:
    QString Start(const QString& proposed) const;
    QString Remember(const QString& chosen);

    FileDialogs* inner_;
    QString stateFile_;
};

} // namespace quorlin
