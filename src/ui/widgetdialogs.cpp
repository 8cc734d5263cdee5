#include "widgetdialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quorlin {

QString WidgetDialogs::SaveFileName(const QString& proposed) {
    return QFileDialog::getSaveFileName(parent_, QString(), proposed, QStringLiteral("*.qn3"));
}

QString WidgetDialogs::OpenFileName(const QString& proposed) {
    return QFileDialog::getOpenFileName(parent_, QString(), proposed, QStringLiteral("*.qn3"));
}

bool WidgetDialogs::AskYesNo(const QString& caption, const QString& text) {
    return QMessageBox::question(parent_, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void WidgetDialogs::ShowMessage(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("Quorlin6.25"), text);
}

} // namespace quorlin
