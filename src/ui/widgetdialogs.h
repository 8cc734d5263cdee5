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

private:
    QWidget* parent_;
};

} // namespace quorlin
