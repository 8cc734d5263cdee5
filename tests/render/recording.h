#pragma once

// A screen recording as screen-cast encoders write them (a whole first
// frame, then only what changed), made by terminalrecording.py beside this
// file.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace quorlin::test {

// Writes a recording of `frames` frames of width x height to `path`. Empty
// text on success, else what went wrong.
inline QString MakeRecording(const QString& path, int frames, int width = 640, int height = 421) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, {QStringLiteral(QUORLIN_RECORDING_SCRIPT), path, QString::number(frames),
                     QString::number(width), QString::number(height)});
    if (!p.waitForFinished(120000))
        return QStringLiteral("terminalrecording.py did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("terminalrecording.py: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

} // namespace quorlin::test
