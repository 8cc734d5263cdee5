#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorlin {

// Everything the virtual controller is told on its command line.
struct SimConfig {
    QString udpAddress = QStringLiteral("127.0.0.2");
    bool udp = true;
    bool serial = true;
    int address = 1; // serial controller address
    int modelCode = 0x87;
    int colours = 1;
    QByteArray params; // the parameter block; empty: the default for the model
    QString outDir = QStringLiteral("sim-out");

    // Fault injection; message numbers count from 1 over every frame or
    // datagram that would be answered, on both links together.
    QList<int> silentAt;
    QList<int> wrongAt;
    QList<int> garbageAt;
    bool silent = false;
    int delayMs = 0;

    // Playback of what was received: a window that is the sign, and an
    // animated GIF written when the controller stops.
    bool show = false;
    int showScale = 4;
    QString recordFile;
    int recordSeconds = 10;
    int recordScale = 1;
    QString recordAt; // "yyyy-MM-dd HH:mm:ss"; empty: when the controller stops
    // The face the sign draws clock values with (its built-in font).
    QString clockFont = QStringLiteral("宋体");

    int exitAfterSeconds = 0; // 0: run until SIGTERM/SIGINT
    int resetMs = 3000;       // serial silence that returns the parser to idle
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// Parses argv; on ExitOk/ExitError `message` holds the help, version or
// error text to print.
ParseOutcome parseSimArguments(const QStringList& arguments, SimConfig& config, QString& message);

} // namespace quorlin
