#pragma once

#include <QObject>

class QActionGroup;
class QMenu;

namespace quorlin {

class EditorController;
class FileDialogs;
class JobService;

// The language menu: one entry per language of the settings file, the
// current one ticked. A switch saves the project, reads the settings and the
// project again in the new language, and is refused while a controller job
// runs.
class LanguageMenu : public QObject {
    Q_OBJECT
public:
    LanguageMenu(QMenu* menu, EditorController& editor, JobService& jobs, FileDialogs& dialogs,
                 QObject* parent = nullptr);

    // The entries, from the settings as read at start-up.
    void Build();
    void LanguageMenuClick(int language);

signals:
    // The language changed: every caption follows. The project was read
    // again afterwards.
    void switched();

private:
    void Tick();

    QMenu* menu_;
    QActionGroup* group_ = nullptr;
    EditorController& editor_;
    JobService& jobs_;
    FileDialogs& dialogs_;
};

} // namespace quorlin
