#pragma once

#include "model/startup.h"

class QWidget;

namespace quorlin {

// The file operations' questions as real dialogs over `parent`.
class WidgetDialogs : public FileDialogs {
public:
    explicit WidgetDialogs(QWidget* parent) : parent_(parent) {}
    QString SaveFileName(const QString& proposed) override;
    QString OpenFileName(const QString& proposed) override;
    bool AskYesNo(const QString& caption, const QString& text) override;
    void ShowMessage(const QString& text) override;
    // Save, Don't save, Cancel; Esc is Cancel.
    SaveChoice AskSaveChanges(const QString& caption, const QString& text) override;
    // Where the language of the buttons' texts is kept (the session's).
    void setLanguage(const int* language) { language_ = language; }

private:
    QWidget* parent_;
    const int* language_ = nullptr;
};

} // namespace quorlin
