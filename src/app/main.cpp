#include "model/processmemory.h"
#include "render/fontmap.h"
#include "ui/filecommands.h"
#include "ui/tform1.h"
#include "ui/widgetdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>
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

// The questions of a session that is ending: nobody is there to answer, so
// every question is answered no and every message goes to the error stream.
class EndingDialogs : public quorlin::SilentDialogs {
public:
    void ShowMessage(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

// Dialogs still open when the session ends (the start-up message, a
// question) are dismissed, so that their loops return and the exit goes on.
void DismissDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
}

const char kUsage[] =
    "usage: quorlin [PROJECT]\n"
    "  opens the window with PROJECT (a .qn3 file), or with the project used last\n"
    "  -h, --help     print this text\n"
    "  --version      print the program's version\n"
    "Scripts use quorlin-cli (quorlin-cli --help).\n";

// --help and --version answer before the toolkit starts: they need no
// display, and a terminal without one must get the text, not an abort.
// Returns the exit code when one of them was asked for.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("quorlin %s\n", QUORLIN_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> code = AnswerWithoutWindow(argc, argv))
        return *code;
    quorlin::KeepFreedMemory();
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

    // Listening before the window is built: its start-up message runs an
    // event loop of its own, and a logout then must not wait for an answer.
    EndingDialogs ending;
    quorlin::TForm1* window = nullptr;
    bool terminating = false;
    auto finish = [&] {
        DismissDialogs();
        if (window) {
            window->setDialogs(&ending);
            // The project is saved as on a close when that needs no answer;
            // a save that would need one is left undone, the file as it was.
            window->close();
        }
        QCoreApplication::quit();
    };
    if (signalPipe) {
        auto* notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(gSignalFds[1], &c, 1);
            if (terminating)
                return;
            terminating = true;
            DismissDialogs();
            // Finished from the event loop, once the dismissed dialogs' own
            // loops have returned to the code that opened them.
            QTimer::singleShot(0, &app, finish);
        });
    }

    quorlin::TForm1 mainWindow(paths);
    window = &mainWindow;
    // After the window: it registers the icon resources.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorlin.svg")));
    if (terminating) {
        finish();
        return 0;
    }

    mainWindow.show();
    const QStringList args = app.arguments();
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-'))) {
        OpenNamedFile named(&mainWindow, QFileInfo(args[1]).absoluteFilePath());
        mainWindow.setDialogs(&named);
        mainWindow.files().open1Click();
        mainWindow.setDialogs(terminating ? &ending : nullptr);
        if (terminating) {
            finish();
            return 0;
        }
    }
    return app.exec();
}
