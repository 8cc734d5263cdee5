#pragma once

// A quorlin-sim started for a benchmark: its output folder in a temporary
// directory, its first line (the pseudo-terminal's path, or "serial off")
// read from a file so that it never waits for a reader, stopped with SIGTERM.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace quorlin {

class BenchSim {
public:
    // `args` follow "--out DIR"; waits up to `waitMs` for the first line.
    explicit BenchSim(const QStringList& args, int waitMs = 5000) {
        const QByteArray out = dir_.filePath(QStringLiteral("out")).toLocal8Bit();
        const QByteArray first = dir_.filePath(QStringLiteral("first-line")).toLocal8Bit();
        std::vector<QByteArray> owned{QByteArrayLiteral("quorlin-sim"), QByteArrayLiteral("--out"),
                                      out};
        for (const QString& a : args)
            owned.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = ::open(first.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            execv(QUORLIN_BIN_DIR "/quorlin-sim", argv.data());
            _exit(127);
        }
        for (int waited = 0; waited < waitMs && firstLine_.isEmpty(); waited += 25) {
            QThread::msleep(25);
            QFile f(QString::fromLocal8Bit(first));
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray line = f.readLine();
                if (line.endsWith('\n'))
                    firstLine_ = QString::fromLocal8Bit(line.trimmed());
            }
        }
    }
    ~BenchSim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    BenchSim(const BenchSim&) = delete;
    BenchSim& operator=(const BenchSim&) = delete;

    bool Ready() const { return !firstLine_.isEmpty(); }
    // The pseudo-terminal's path (empty while not ready).
    const QString& FirstLine() const { return firstLine_; }

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    QString firstLine_;
};

} // namespace quorlin
