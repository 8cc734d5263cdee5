#include "faultplan.h"
#include "pollclient.h"
#include "serialsession.h"
#include "simconfig.h"
#include "simoutput.h"
#include "udpsession.h"
#include "virtualcontroller.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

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
    std::signal(SIGPIPE, SIG_IGN);
}

void printError(const QString& text) {
    const QByteArray bytes = QStringLiteral("quorlin-sim: %1\n").arg(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorlin;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorlin-sim"));

    SimConfig config;
    QString message;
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
    installSignals();

    SimOutput output;
    if (!output.open(config.outDir, message)) {
        printError(message);
        return 1;
    }
    FaultPlan faults(config);
    VirtualController controller(config, output);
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

    // The first line is what a test or a user waits for: everything is bound
    // and listening once it appears.
    SimOutput::printLine(serial ? serial->devicePath() : QStringLiteral("serial off"));
    output.event(QStringLiteral("sim"), QStringLiteral("start"),
                 QStringLiteral("ready udp %1 address %2 model 0x%3 colors %4")
                     .arg(udp ? config.udpAddress : QStringLiteral("off"))
                     .arg(config.address)
                     .arg(config.modelCode, 2, 16)
                     .arg(config.colours),
                 {{QStringLiteral("serialPath"), serial ? serial->devicePath() : QString()},
                  {QStringLiteral("udpAddress"), udp ? config.udpAddress : QString()}});

    const qint64 exitAt =
        config.exitAfterSeconds > 0 ? monotonicMs() + qint64(config.exitAfterSeconds) * 1000 : -1;
    std::vector<pollfd> fds;
    std::vector<PollClient*> owners;
    while (!stopRequested) {
        qint64 now = monotonicMs();
        if (exitAt >= 0 && now >= exitAt)
            break;
        fds.clear();
        owners.clear();
        qint64 timeout = 250;
        for (PollClient* client : clients) {
            client->addPollFds(fds, now);
            owners.resize(fds.size(), client);
            const qint64 deadline = client->nextDeadline();
            if (deadline >= 0)
                timeout = std::min(timeout, std::max<qint64>(0, deadline - now));
        }
        if (exitAt >= 0)
            timeout = std::min(timeout, std::max<qint64>(0, exitAt - now));

        const int ready = ::poll(fds.data(), fds.size(), int(timeout));
        if (ready < 0 && errno != EINTR) {
            printError(QStringLiteral("poll failed"));
            break;
        }
        now = monotonicMs();
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i)
            if (fds[i].revents)
                owners[i]->onPoll(fds[i], now);
        for (PollClient* client : clients) {
            const qint64 deadline = client->nextDeadline();
            if (deadline >= 0 && deadline <= now)
                client->onTime(now);
        }
    }

    output.event(QStringLiteral("sim"), QStringLiteral("stop"), QStringLiteral("stopped"),
                 {{QStringLiteral("messages"), faults.count()}});
    output.flush();
    return 0;
}
