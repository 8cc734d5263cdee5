#pragma once

#include "widgetdialogs.h"

#include "model/session.h"

#include <QMainWindow>

namespace quorlin {

// The main window. It owns the session (project, cursor, label tables) and
// runs the start-up when it is created.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `paths` says where settings, language files and the default project live.
    explicit TForm1(const AppPaths& paths, QWidget* parent = nullptr);

    Session& session() { return session_; }

    // Replaces the dialogs (tests answer them without a user).
    void setDialogs(FileDialogs* dialogs) { dialogs_ = dialogs ? dialogs : &ownDialogs_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();

    Session session_;
    WidgetDialogs ownDialogs_;
    FileDialogs* dialogs_;
};

} // namespace quorlin
