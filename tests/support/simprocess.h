#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A quorlin-sim running for one test on its own loopback address, writing
// into a folder of its own.
class SimProcess {
public:
    explicit SimProcess(const QString& address, const QStringList& extra = {});
    ~SimProcess();

    bool started() const { return !firstLine_.isEmpty(); }
    // The pseudo-terminal the simulator answers on.
    QString device() const { return firstLine_; }
    QString outDir() const { return dir_.path(); }
    // Waits up to `ms` for a stdout line containing `part`.
    bool WaitForLine(const QString& part, int ms = 5000);
    // Stops the simulator as SIGTERM does and waits for it; its exit code,
    // or -1 when it did not end. The rest of its output is read.
    int Stop(int ms = 30000);
    // Everything printed so far.
    QString output() const { return all_; }

private:
    QString ReadLine(int ms);
    QTemporaryDir dir_;
    QProcess process_;
    QString firstLine_;
    QString pending_;
    QString all_;
};

struct CliRun {
    int code = -1;
    QString out, err;
    qint64 elapsedMs = 0;
};

// Runs quorlin-cli with `args` and waits for it.
CliRun RunCli(const QStringList& args, int timeoutMs = 30000);
