/*
 * Keeps the simulator's output folder and event stream. open resolves and creates the folder and
 * opens log.jsonl for appending. event prints each line to stdout and appends one numbered JSON
 * object to the log. writeFile and writeState replace a whole file through QSaveFile. If open
 * failed or was not called, event still prints and numbers lines but logs nothing.
 */
#include "simoutput.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace quorlin {

// Stores the absolute path so later path() results do not depend on the working directory. mkpath
// also succeeds when the folder already exists.
bool SimOutput::open(const QString& dir, QString& error) {
    dir_ = QDir(dir).absolutePath();
    if (!QDir().mkpath(dir_)) {
        error = QStringLiteral("cannot create %1").arg(dir_);
        return false;
    }
    log_.setFileName(path(QStringLiteral("log.jsonl")));
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("cannot open %1: %2").arg(log_.fileName(), log_.errorString());
        return false;
    }
    return true;
}

// Writes straight to stdout and flushes, so a process reading the pipe gets each line at once, in
// the same order as the log.
void SimOutput::printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void SimOutput::event(const QString& link, const QString& event, const QString& line,
                      QJsonObject details) {
    printLine(line);
    // insert replaces existing keys, so caller details named seq, time, link, event or text are
    // overwritten. seq_ advances even when no log is open.
    details.insert(QStringLiteral("seq"), ++seq_);
    details.insert(QStringLiteral("time"),
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    details.insert(QStringLiteral("link"), link);
    details.insert(QStringLiteral("event"), event);
    details.insert(QStringLiteral("text"), line);
    if (!log_.isOpen())
        return;
    // One write per complete line, flushed at once: a crash loses at most the
    // event being written, never the lines before it.
    log_.write(QJsonDocument(details).toJson(QJsonDocument::Compact) + '\n');
    log_.flush();
}

QString SimOutput::path(const QString& name) const {
    return dir_ + QLatin1Char('/') + name;
}

// QSaveFile writes a temporary file and renames it on commit, so readers see the old or the new
// file whole. A failed write shows up as commit returning false.
bool SimOutput::writeFile(const QString& name, const QByteArray& bytes) {
    QSaveFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool SimOutput::writeState(const QJsonObject& state) {
    return writeFile(QStringLiteral("state.json"), QJsonDocument(state).toJson());
}

void SimOutput::flush() {
    if (log_.isOpen())
        log_.flush();
    std::fflush(stdout);
}

} // namespace quorlin
