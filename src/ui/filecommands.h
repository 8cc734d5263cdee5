#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace quorlin {

class EditorController;
class FileDialogs;
class JobService;

// The File menu: New, Open, Save, Save as and the recent files, with the
// questions the dialogs answer. A project is not replaced while a
// controller job runs, since the job would put its outcome into the other one.
class FileCommands : public QObject {
    Q_OBJECT
public:
    FileCommands(EditorController& editor, JobService& jobs, FileDialogs& dialogs, QMenu* recent,
                 QObject* parent = nullptr);

    void new1Click();
    void open1Click();
    void save1Click();
    void saveas1Click();
    // File > Recent files: opens `path` as Open does; a file that is gone is
    // reported and leaves the list.
    void OpenRecentFile(const QString& path);
    // The last 8 projects opened or saved, newest first.
    void FillRecentMenu();

signals:
    // The project's file or its unsaved mark may have changed.
    void fileChanged();

private:
    void RememberRecentFile();

    EditorController& editor_;
    JobService& jobs_;
    FileDialogs& dialogs_;
    QMenu* recent_;
};

} // namespace quorlin
