/*
 * Answers the content panels' questions with real Qt dialogs over parent_. Each of them turns a
 * cancelled dialog into an empty optional.
 */
#include "contentdialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QUrl>

namespace quorlin {

std::optional<QFont> WidgetContentDialogs::ChooseFont(const QFont& initial) {
    bool ok = false;
    // ok stays false when the operator cancels, so the initial font is not returned as a choice.
    const QFont f = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QColor> WidgetContentDialogs::ChooseColor(const QColor& initial) {
    // A cancelled colour dialog returns an invalid QColor.
    const QColor c = QColorDialog::getColor(initial, parent_);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QString> WidgetContentDialogs::ChoosePictureFile(const QString& start,
                                                               const QString& filter) {
    // An empty path means the dialog was cancelled.
    const QString path = QFileDialog::getOpenFileName(parent_, QString(), start, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void WidgetContentDialogs::ShowMessage(const QString& text) {
    QMessageBox::warning(parent_, QString(), text);
}

bool WidgetContentDialogs::OpenInDesktop(const QString& path) {
    // A file URL: the desktop opens the file, it never runs it as a command.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quorlin
