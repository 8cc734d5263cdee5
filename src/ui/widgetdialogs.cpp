/*
 * Puts the file operations' questions to the operator as modal Qt dialogs over parent_. Each call
 * blocks until its dialog closes and turns the answer into the plain value the file operations
 * expect.
 */
#include "widgetdialogs.h"

#include "lang/ownlabels.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quorlin {

QString WidgetDialogs::SaveFileName(const QString& proposed) {
    // Only *.qn3 files are offered, and a cancelled chooser yields an empty string.
    return QFileDialog::getSaveFileName(parent_, QString(), proposed, QStringLiteral("*.qn3"));
}

QString WidgetDialogs::OpenFileName(const QString& proposed) {
    return QFileDialog::getOpenFileName(parent_, QString(), proposed, QStringLiteral("*.qn3"));
}

bool WidgetDialogs::AskYesNo(const QString& caption, const QString& text) {
    return QMessageBox::question(parent_, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

FileDialogs::SaveChoice WidgetDialogs::AskSaveChanges(const QString& caption, const QString& text) {
    // Without a language pointer the buttons use language 1; the pointer is read on every call, so
    // a language change shows at the next question.
    const int language = language_ ? *language_ : 1;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
    QPushButton* save = box.addButton(OwnLabel(language, "dialog.save"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(OwnLabel(language, "dialog.discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box.addButton(OwnLabel(language, "dialog.cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    if (box.clickedButton() == discard)
        return SaveChoice::Discard;
    // Any other way out, Esc or closing the box included, ends as Cancel.
    return SaveChoice::Cancel;
}

void WidgetDialogs::ShowMessage(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("Quorlin6.25"), text);
}

} // namespace quorlin
