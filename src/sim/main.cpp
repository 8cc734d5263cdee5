/*
 * Starts the simulator and runs it until it is told to stop. It keeps only critical toolkit
 * messages unless QT_LOGGING_RULES is set, and picks the offscreen platform unless --show is
 * given. It then parses the arguments, opens the output, builds the fault plan and the virtual
 * controller, and opens the UDP and serial sessions that are enabled. A single poll() loop drives
 * every PollClient: on each pass it gathers descriptors and deadlines, waits, passes events to the
 * client that owns each descriptor, runs due timers and ticks the window. On the way out it logs a
 * stop event, flushes, and may write a recording; it exits with 2 for argument errors and 1 for
 * open or recording failures.
 */
#include "faultplan.h"
#include "pollclient.h"
#include "serialsession.h"
#include "signwindow.h"
#include "simconfig.h"
#include "simoutput.h"
#include "udpsession.h"
#include "virtualcontroller.h"

#include <QGuiApplication>

#include "model/processmemory.h"
#include "play/gifwriter.h"
#include "render/fontmap.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Set only by the signal handler and read by the main loop. The sig_atomic_t type and volatile let
// the loop see the handler's write.
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

void installSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the signal must wake poll() so the loop can end.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A write to a closed pipe or socket then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void printError(const QString& text) {
    // Every message gets the program name as a prefix and goes straight to stderr, even before the
    // output directory exists.
    const QByteArray bytes = QStringLiteral("quorlin-sim: %1\n").arg(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Writes the recording of what the controller holds; false after a message.
bool writeRecording(const quorlin::SimConfig& config, quorlin::VirtualController& controller,
                    quorlin::SimOutput& output) {
    using namespace quorlin;
    // Without recordAt the recording uses the current time. Otherwise the string must match this
    // format; one that does not gives an invalid QDateTime, which is handed to Player as it is.
    const QDateTime at =
        config.recordAt.isEmpty()
            ? QDateTime::currentDateTime()
            : QDateTime::fromString(config.recordAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const Player player(controller.received(), at);
    // Problems are logged as events but do not stop the recording; only an empty sign size does.
    for (const QString& p : player.Problems())
        output.event(QStringLiteral("sim"), QStringLiteral("missing"),
                     QStringLiteral("record: ") + p);
    if (player.Size().isEmpty()) {
        printError(QStringLiteral("nothing to record: no programme list was received"));
        return false;
    }
    const GifResult r =
        WritePlayerGif(player, config.recordFile, config.recordSeconds, config.recordScale);
    if (!r.ok) {
        printError(QStringLiteral("cannot write %1: %2").arg(config.recordFile, r.error));
        return false;
    }
    output.event(QStringLiteral("sim"), QStringLiteral("record"),
                 QStringLiteral("recorded %1 s into %2, %3 frames")
                     .arg(config.recordSeconds)
                     .arg(config.recordFile)
                     .arg(r.frames));
    return true;
}

} // namespace

namespace {

// The toolkit's notes on its own set-up (a missing XDG_RUNTIME_DIR, font
// fallbacks) would mix with the controller's report lines; its reports of
// real failures still show. QT_LOGGING_RULES brings them all back.
void QuietToolkitNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Warnings, info and debug messages end here; only critical and fatal ones reach stderr.
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorlin;
    KeepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qInstallMessageHandler(QuietToolkitNotes);
    // Pictures and clock values are drawn with fonts, which need a Gui
    // application; without --show no display is needed.
    bool show = false;
    // Scans the raw argv before QGuiApplication exists, because the platform plugin is chosen when
    // the application is constructed.
    for (int i = 1; i < argc; ++i)
        show = show || std::strcmp(argv[i], "--show") == 0;
    // An explicit QT_QPA_PLATFORM always wins, even without --show.
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareLedFonts();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorlin-sim"));

    SimConfig config;
    QString message;
    // ExitOk prints the message (for example a usage text) and exits with 0; ExitError exits with
    // 2.
    switch (parseSimArguments(QCoreApplication::arguments(), config, message)) {
    case ParseOutcome::ExitOk:
        SimOutput::printLine(message);
        return 0;
    case ParseOutcome::ExitError:
        printError(message);
        return 2;
    case ParseOutcome::Run:
        break;
    }
    // From here on SIGTERM and SIGINT set the stop flag instead of killing the process.
    installSignals();

    SimOutput output;
    if (!output.open(config.outDir, message)) {
        printError(message);
        return 1;
    }
    FaultPlan faults(config);
    VirtualController controller(config, output);
    // Non-owning pointers; the unique_ptrs below own the sessions and outlive the loop.
    std::vector<PollClient*> clients;

    std::unique_ptr<UdpSession> udp;
    if (config.udp) {
        udp = std::make_unique<UdpSession>(config, controller, faults);
        if (!udp->open(message)) {
            printError(message);
            return 1;
        }
        clients.push_back(udp.get());
    }
    std::unique_ptr<SerialSession> serial;
    if (config.serial) {
        serial = std::make_unique<SerialSession>(config, controller, faults);
        if (!serial->open(message)) {
            printError(message);
            return 1;
        }
        clients.push_back(serial.get());
    }
    controller.saveState();
    std::unique_ptr<SignWindow> window;
    if (config.show) {
        window = std::make_unique<SignWindow>(controller, config.showScale);
        window->show();
    }

    // The first line is what a test or a user waits for: everything is bound
    // and listening once it appears.
    SimOutput::printLine(serial ? serial->devicePath() : QStringLiteral("serial off"));
    // The model code prints in base 16, so 26 shows as 0x1a.
    output.event(QStringLiteral("sim"), QStringLiteral("start"),
                 QStringLiteral("ready udp %1 address %2 model 0x%3 colors %4")
                     .arg(udp ? config.udpAddress : QStringLiteral("off"))
                     .arg(config.address)
                     .arg(config.modelCode, 2, 16)
                     .arg(config.colours),
                 {{QStringLiteral("serialPath"), serial ? serial->devicePath() : QString()},
                  {QStringLiteral("udpAddress"), udp ? config.udpAddress : QString()}});

    // -1 means no time limit. For example, an exitAfterSeconds of 3 ends the loop 3000 ms of
    // monotonic time after this point.
    const qint64 exitAt =
        config.exitAfterSeconds > 0 ? monotonicMs() + qint64(config.exitAfterSeconds) * 1000 : -1;
    std::vector<pollfd> fds;
    std::vector<PollClient*> owners;
    while (!stopRequested) {
        qint64 now = monotonicMs();
        if (exitAt >= 0 && now >= exitAt)
            break;
        // Rebuilt on each pass, because a client's descriptor set changes: serial skips its master
        // during a hang-up pause and asks for POLLOUT only while output waits.
        fds.clear();
        owners.clear();
        // The 250 ms cap keeps the stop flag and the exit time checked. A client deadline 100 ms
        // away lowers the timeout to 100, and an overdue one lowers it to 0.
        qint64 timeout = 250;
        for (PollClient* client : clients) {
            client->addPollFds(fds, now);
            // resize fills only the new slots with this client, so owners[i] is always the client
            // that added fds[i].
            owners.resize(fds.size(), client);
            const qint64 deadline = client->nextDeadline();
            if (deadline >= 0)
                timeout = std::min(timeout, std::max<qint64>(0, deadline - now));
        }
        if (exitAt >= 0)
            timeout = std::min(timeout, std::max<qint64>(0, exitAt - now));
        // the window wants a frame about every 40 ms
        if (window)
            timeout = std::min<qint64>(timeout, 40);

        // A signal interrupts poll() with EINTR; this is not an error, so the dispatch below is
        // skipped and the loop condition sees the flag.
        const int ready = ::poll(fds.data(), fds.size(), int(timeout));
        if (ready < 0 && errno != EINTR) {
            printError(QStringLiteral("poll failed"));
            break;
        }
        // Time is read again after the wait, so handlers and deadline checks see the time of the
        // wake-up, not the time before it.
        now = monotonicMs();
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i)
            if (fds[i].revents)
                owners[i]->onPoll(fds[i], now);
        // Deadlines are checked after the events, so a client whose time has passed runs onTime
        // even when poll() returned early for another descriptor.
        for (PollClient* client : clients) {
            const qint64 deadline = client->nextDeadline();
            if (deadline >= 0 && deadline <= now)
                client->onTime(now);
        }
        // No Qt event loop runs, so paint and close events are processed here; closing the window
        // ends the simulator.
        if (window) {
            window->tick();
            QCoreApplication::processEvents();
            if (!window->isVisible())
                break;
        }
    }

    // The stop event records how many answers went through the fault plan.
    output.event(QStringLiteral("sim"), QStringLiteral("stop"), QStringLiteral("stopped"),
                 {{QStringLiteral("messages"), faults.count()}});
    // Flushing before the recording keeps the log complete even if the recording fails; the second
    // flush covers the record event.
    output.flush();
    if (!config.recordFile.isEmpty() && !writeRecording(config, controller, output))
        return 1;
    output.flush();
    return 0;
}
