#include "render/fontmap.h"
#include "ui/tform1.h"
#include "ui/widgetdialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

int gSignalFds[2] = {-1, -1};

void OnTerminate(int) {
    const char c = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(gSignalFds[0], &c, 1);
}

// A project named on the command line (a double-click on a .qn3 file) opens
// as File > Open does when the operator picks that file: same save prompt,
// same messages, remembered as the last project.
class OpenNamedFile : public quorlin::WidgetDialogs {
public:
    OpenNamedFile(QWidget* parent, const QString& path) : WidgetDialogs(parent), path_(path) {}
    QString OpenFileName(const QString&) override { return std::exchange(path_, QString()); }

private:
    QString path_;
};

} // namespace

int main(int argc, char* argv[]) {
    // A session logout or `kill` closes the window the same way the operator
    // would, so the project is saved. The handler goes in first so that a
    // signal during start-up waits in the pipe instead of killing the program.
    const bool signalPipe = ::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFds) == 0;
    if (signalPipe) {
        struct sigaction sa {};
        sa.sa_handler = OnTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    // Before Qt reads the font configuration: the LED faces must be found.
    quorlin::PrepareLedFonts();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorlin"));

    const quorlin::AppPaths paths = quorlin::AppPaths::Resolve(
        QCoreApplication::applicationDirPath(), quorlin::AppPaths::UserConfigFolder());
    quorlin::TForm1 window(paths);
    // After the window: it registers the icon resources.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorlin.svg")));

    if (signalPipe) {
        auto* notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(gSignalFds[1], &c, 1);
            if (window.close())
                QCoreApplication::quit();
        });
    }

    window.show();
    const QStringList args = app.arguments();
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-'))) {
        OpenNamedFile named(&window, QFileInfo(args[1]).absoluteFilePath());
        window.setDialogs(&named);
        window.open1Click();
        window.setDialogs(nullptr);
    }
    return app.exec();
}
