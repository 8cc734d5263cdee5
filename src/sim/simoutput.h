#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QString>

namespace quorlin {

// The output folder: an append-only JSON-lines log, a state file that is
// replaced atomically, the saved pictures and blocks, and one line per event
// on stdout.
class SimOutput {
public:
    bool open(const QString& dir, QString& error);

    // Prints `line` and appends {"seq", "time", "link", "event", ...details}.
    void event(const QString& link, const QString& event, const QString& line,
               QJsonObject details = {});
    // Writes one file into the folder atomically; returns false on failure.
    bool writeFile(const QString& name, const QByteArray& bytes);
    bool writeState(const QJsonObject& state);
    QString path(const QString& name) const;
    void flush();

    static void printLine(const QString& line);

private:
    QString dir_;
    QFile log_;
    qint64 seq_ = 0;
};

} // namespace quorlin
