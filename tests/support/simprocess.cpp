/*
 * Runs the simulator and the command-line program as child processes for tests. The SimProcess
 * constructor starts the simulator and takes its first stdout line as the device it answers on.
 * Later output is buffered in pending_, which holds what no caller has consumed yet, and in all_,
 * which holds everything read. ReadLine and WaitForLine consume pending_, while Stop and the
 * destructor end the child and check its stderr for a sanitizer report. RunCli runs the
 * command-line program once to completion and returns its exit code, output and time.
 */
#include "simprocess.h"

#include "childprocess.h"

#include <QThread>

SimProcess::SimProcess(const QString& address, const QStringList& extra) {
    // The macro and the literal are joined at compile time into one path.
    process_.setProgram(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-sim"));
    process_.setArguments(QStringList{QStringLiteral("--out"), dir_.path(),
                                      QStringLiteral("--udp-address"), address} +
                          extra);
    process_.setProcessEnvironment(quorlin::test::ChildEnvironment());
    process_.start();
    // If the start fails or no line arrives within 10 s, firstLine_ stays empty and started()
    // returns false.
    if (process_.waitForStarted(10000))
        firstLine_ = ReadLine(10000).trimmed();
}

SimProcess::~SimProcess() {
    process_.terminate();
    // Only a child that ended on SIGTERM within 5 s has its stderr checked; a killed one is not.
    if (!process_.waitForFinished(5000))
        process_.kill();
    else
        quorlin::test::ExpectNoSanitizerReport(process_, QStringLiteral("quorlin-sim"),
                                               process_.readAllStandardError());
}

int SimProcess::Stop(int ms) {
    process_.terminate();
    if (!process_.waitForFinished(ms))
        return -1;
    // Output printed after the last ReadLine is kept, so output() still shows it after the stop.
    const QString rest = QString::fromUtf8(process_.readAllStandardOutput());
    pending_ += rest;
    all_ += rest;
    quorlin::test::ExpectNoSanitizerReport(process_, QStringLiteral("quorlin-sim"),
                                           process_.readAllStandardError());
    return process_.exitCode();
}

QString SimProcess::ReadLine(int ms) {
    QElapsedTimer t;
    t.start();
    while (true) {
        // A complete line already in the buffer is returned before any wait, so several lines that
        // arrived in one chunk come back one per call.
        const qsizetype nl = pending_.indexOf(QLatin1Char('\n'));
        if (nl >= 0) {
            const QString line = pending_.left(nl);
            pending_.remove(0, nl + 1);
            return line;
        }
        if (t.elapsed() > ms)
            return {};
        // Each round waits at most 50 ms, so the timeout is checked often. A partial line stays in
        // pending_ until its newline arrives.
        process_.waitForReadyRead(50);
        const QString chunk = QString::fromUtf8(process_.readAllStandardOutput());
        pending_ += chunk;
        all_ += chunk;
    }
}

bool SimProcess::WaitForLine(const QString& part, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Passes only the time still left, so the whole search stays within ms however many lines
        // go by.
        const QString line = ReadLine(static_cast<int>(ms - t.elapsed()));
        if (line.contains(part))
            return true;
    }
    return false;
}

CliRun RunCli(const QStringList& args, int timeoutMs) {
    QProcess p;
    QProcessEnvironment env = quorlin::test::ChildEnvironment();
    // The English texts, whatever the machine's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed for the LANG setting
    // to take effect.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(QUORLIN_BIN_DIR "/quorlin-cli"), args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        // On a timeout the default CliRun comes back: code -1, empty output and elapsedMs 0.
        return r;
    }
    r.elapsedMs = t.elapsed();
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    const QByteArray err = p.readAllStandardError();
    r.err = QString::fromUtf8(err);
    quorlin::test::ExpectNoSanitizerReport(
        p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), err);
    // A crash is never a refusal: its code would read as one.
    if (!quorlin::test::ExpectNoCrash(
            p, QStringLiteral("quorlin-cli ") + args.join(QLatin1Char(' ')), err))
        r.code = -1;
    return r;
}
