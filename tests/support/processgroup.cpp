/*
 * Counts the live members of a process group by reading the stat file of every numeric /proc
 * entry. GroupEnds polls that count until it reaches zero or time runs out.
 */
#include "processgroup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace quorlin::test {

int RunningInGroup(pid_t group) {
    int n = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        // Skips non-process entries, and processes that vanish before their stat is read.
        if (!number)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 2 && rest[0] != "Z" && rest[2].toInt() == group)
            ++n;
    }
    return n;
}

bool GroupEnds(pid_t group, int waitMs) {
    QElapsedTimer wait;
    wait.start();
    // Checked every 50 ms; the final count decides the result.
    while (RunningInGroup(group) > 0 && wait.elapsed() < waitMs)
        QThread::msleep(50);
    return RunningInGroup(group) == 0;
}

} // namespace quorlin::test
