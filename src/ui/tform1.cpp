#include "tform1.h"

#include "model/startup.h"

#include <QCloseEvent>

namespace quorlin {

TForm1::TForm1(const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent), ownDialogs_(this), dialogs_(&ownDialogs_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorlin6.25"));
    resize(1024, 720);
    session_.paths = paths;
    FormCreate();
}

void TForm1::FormCreate() {
    Startup(session_, *dialogs_);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (SaveOnClose(session_, *dialogs_))
        event->accept();
    else
        event->ignore();
}

} // namespace quorlin
