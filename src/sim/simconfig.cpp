/*
 * Turns the virtual controller's command line into a SimConfig, or into a message to print and an
 * exit outcome. parseSimArguments declares every option on a QCommandLineParser, parses, and
 * answers --help and stray positional arguments first. It then checks numbers through a
 * range-checking lambda, and fault message numbers through parseNumberList. Each failure writes
 * `message` and returns ExitError at the first problem, so fields checked before it stay written
 * in `config`. Options that are not given keep the SimConfig defaults, except the few that are
 * always assigned from isSet or value at the end.
 */
#include "simconfig.h"

#include <QCommandLineParser>
#include <QDateTime>

#include <arpa/inet.h>

namespace quorlin {

namespace {

// Raw string literal, decoded with fromUtf8 so it prints as written under --help. Its ports,
// answer lengths and fault counting describe the sessions and are not read by the parser.
const char kDescription[] = R"(Virtual controller card for testing: answers the serial protocol on a
pseudo-terminal and the network protocol on UDP, stores what it receives and
writes it to an output folder.

Start-up: the first line on stdout is the path of the pseudo-terminal to open
as the serial port ("serial off" with --no-serial); when it appears, the UDP
ports are bound and the controller is ready. Every received command then
prints one line, e.g. "udp brightness 8".

Network: binds exactly <udp-address>:11026 (commands and programme data),
:11025 (parameter block) and :11024 (network settings) and answers each
datagram to its sender: 19 bytes on 11026, 18 on 11025, 10 on 11024. A
datagram it cannot use (unknown, out of sequence, no write guard) is answered
with the single byte 15. A program running on the same computer must use a
local port other than 11024..11026 (e.g. 21024). A network-settings command
moves the controller to the IP address it names, as a card does: its answer
and everything after it come from there (any 127.x.y.z binds on loopback);
an address that cannot be bound is logged and the controller stays.

Serial: answers wake-ups and headers for its address (--address) or FFFF;
a data frame with a bad check byte, an unexpected number or a refused content
is answered with the frame's own check byte XOR FF. Network-settings commands
change the serial address of the running controller.

Output folder: log.jsonl (one JSON object per line, appended and flushed at
once), state.json (rewritten after each change), picture-<n>.png and
picture-<n>.bin (decoded and raw LED data), clock-<set>-<i>.bin, list.bin and
list.json.

Playback: --show opens a window that plays what the controller holds, LED
pixels as round dots (resize it to scale them); --record FILE writes the
first --seconds of the programme as an animated GIF when the controller stops
(--exit-after, SIGTERM or SIGINT), needing no display. Missing pictures or
list blocks are named on stdout and play as black.

Faults: N counts from 1 over every frame or datagram that would be answered
(serial wake-up, header and data frame; UDP datagram), both links together.
Several numbers may be given separated by commas.)";

// Splits on commas and skips empty pieces, so "2,,7," gives [2, 7]. Each piece is trimmed and read
// as a base-10 integer. One bad piece fails the whole text with an empty list and ok false, and an
// empty text gives an empty list with ok true.
QList<int> parseNumberList(const QString& text, bool& ok) {
    QList<int> numbers;
    ok = true;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool partOk = false;
        const int n = part.trimmed().toInt(&partOk);
        // Zero and negatives are refused because fault message numbers count from 1, so "2,0"
        // fails.
        if (!partOk || n < 1) {
            ok = false;
            return {};
        }
        numbers.append(n);
    }
    return numbers;
}

} // namespace

ParseOutcome parseSimArguments(const QStringList& arguments, SimConfig& config, QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();

    const QCommandLineOption outOpt(QStringLiteral("out"),
                                    QStringLiteral("Output folder (default ./sim-out)."),
                                    QStringLiteral("dir"));
    const QCommandLineOption udpAddressOpt(QStringLiteral("udp-address"),
                                           QStringLiteral("Address to bind (default 127.0.0.2)."),
                                           QStringLiteral("ip"));
    const QCommandLineOption noUdpOpt(QStringLiteral("no-udp"),
                                      QStringLiteral("Do not open the UDP ports."));
    const QCommandLineOption noSerialOpt(QStringLiteral("no-serial"),
                                         QStringLiteral("Do not create the pseudo-terminal."));
    const QCommandLineOption addressOpt(
        QStringLiteral("address"),
        QStringLiteral("Serial controller address 0..65534 (default 1)."), QStringLiteral("n"));
    const QCommandLineOption modelOpt(
        QStringLiteral("model"),
        QStringLiteral("Controller model: 0 = 0x87 row planes, 1 = 0xC0 eight grey planes, "
                       "2 = 0xC1 five grey planes (default 0)."),
        QStringLiteral("0|1|2"));
    const QCommandLineOption coloursOpt(
        QStringLiteral("colors"),
        QStringLiteral("Colours: 1 single, 2 red/green, 3 full colour (default 1)."),
        QStringLiteral("1|2|3"));
    // The alias "drop" fills the same silentAt list, and error messages still say "silent-at"
    // because they use names().first().
    const QCommandLineOption silentAtOpt(
        QStringList{QStringLiteral("silent-at"), QStringLiteral("drop")},
        QStringLiteral("Do not answer message N."), QStringLiteral("N"));
    const QCommandLineOption wrongAtOpt(
        QStringLiteral("wrong-at"),
        QStringLiteral("Answer message N wrongly: one byte short on UDP; first byte XOR FF on "
                       "serial (a wake-up gets 5A 5A)."),
        QStringLiteral("N"));
    const QCommandLineOption garbageAtOpt(
        QStringLiteral("garbage-at"),
        QStringLiteral("Answer message N with random bytes: 64 on UDP, 8 on serial."),
        QStringLiteral("N"));
    const QCommandLineOption silentOpt(QStringLiteral("silent"),
                                       QStringLiteral("Never answer anything."));
    const QCommandLineOption delayOpt(QStringLiteral("delay-ms"),
                                      QStringLiteral("Delay every answer by this many ms."),
                                      QStringLiteral("ms"));
    const QCommandLineOption exitAfterOpt(QStringLiteral("exit-after"),
                                          QStringLiteral("Exit after this many seconds."),
                                          QStringLiteral("s"));
    const QCommandLineOption resetOpt(
        QStringLiteral("reset-ms"),
        QStringLiteral("Serial silence after which a half-received command is dropped "
                       "(default 3000)."),
        QStringLiteral("ms"));
    const QCommandLineOption paramsOpt(
        QStringLiteral("params"),
        QStringLiteral("The card's 18-byte parameter block as 36 hex digits, as a card "
                       "that was set up otherwise (default: one for a 64 x 32 sign of --model "
                       "and --colors)."),
        QStringLiteral("hex"));
    const QCommandLineOption showOpt(QStringLiteral("show"),
                                     QStringLiteral("Show the sign in a window while running."));
    const QCommandLineOption showScaleOpt(
        QStringLiteral("show-scale"),
        QStringLiteral("Window pixels per LED (default 4); the window fits each new sign size."),
        QStringLiteral("k"));
    const QCommandLineOption recordOpt(
        QStringLiteral("record"),
        QStringLiteral("Write what the sign shows as an animated GIF when stopping."),
        QStringLiteral("file"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"),
                                        QStringLiteral("Seconds to record (default 10)."),
                                        QStringLiteral("n"));
    const QCommandLineOption scaleOpt(QStringLiteral("scale"),
                                      QStringLiteral("GIF pixels per LED (default 1)."),
                                      QStringLiteral("k"));
    const QCommandLineOption atOpt(
        QStringLiteral("at"),
        QStringLiteral("Time the recording starts at, \"yyyy-MM-dd HH:mm:ss\" (default: now)."),
        QStringLiteral("time"));
    const QCommandLineOption clockFontOpt(
        QStringLiteral("clock-font"),
        QStringLiteral("Face the sign draws clock values with, as the program's default font of "
                       "its language names it (default 宋体; the English one is Times New Roman)."),
        QStringLiteral("face"));
    parser.addOptions(
        {showOpt, showScaleOpt, recordOpt, secondsOpt, scaleOpt, atOpt, clockFontOpt});
    parser.addOptions({outOpt, udpAddressOpt, noUdpOpt, noSerialOpt, addressOpt, modelOpt,
                       coloursOpt, silentAtOpt, wrongAtOpt, garbageAtOpt, silentOpt, delayOpt,
                       exitAfterOpt, resetOpt, paramsOpt});

    // parse rather than process, so an unknown option or a missing value comes back as errorText
    // and the caller decides how to exit.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return ParseOutcome::ExitError;
    }
    // Help is only reached after a successful parse, so "--help --bogus" reports the unknown
    // option instead of printing help.
    if (parser.isSet(QStringLiteral("help"))) {
        message = parser.helpText();
        return ParseOutcome::ExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return ParseOutcome::ExitError;
    }

    // An unset option leaves `target` at its default and succeeds. A set one must be a base-10
    // integer within low..high inclusive, so "--address 65535" and "--address 0x10" both fail with
    // a message naming the range.
    auto intValue = [&](const QCommandLineOption& opt, int low, int high, int& target) {
        if (!parser.isSet(opt))
            return true;
        bool ok = false;
        const int v = parser.value(opt).toInt(&ok);
        if (!ok || v < low || v > high) {
            message = QStringLiteral("--%1 needs a number from %2 to %3")
                          .arg(opt.names().first())
                          .arg(low)
                          .arg(high);
            return false;
        }
        target = v;
        return true;
    };
    // The option may be repeated and each occurrence may hold a comma list, all appended in order
    // with duplicates kept: "--wrong-at 3,5 --wrong-at 9" gives [3, 5, 9]. A bad occurrence fails,
    // but numbers from earlier occurrences stay appended.
    auto listValue = [&](const QCommandLineOption& opt, QList<int>& target) {
        const QStringList values = parser.values(opt);
        for (const QString& value : values) {
            bool ok = false;
            const QList<int> numbers = parseNumberList(value, ok);
            if (!ok) {
                message =
                    QStringLiteral("--%1 needs numbers of 1 or more").arg(opt.names().first());
                return false;
            }
            target.append(numbers);
        }
        return true;
    };

    // The || chain stops at the first failing check, so `message` names only that option. The
    // model index goes to a local because the config keeps the model code, not the index.
    int model = 0;
    if (!intValue(addressOpt, 0, 0xFFFE, config.address) || !intValue(modelOpt, 0, 2, model) ||
        !intValue(coloursOpt, 1, 3, config.colours) ||
        !intValue(delayOpt, 0, 600000, config.delayMs) ||
        !intValue(exitAfterOpt, 0, 86400, config.exitAfterSeconds) ||
        !intValue(resetOpt, 100, 600000, config.resetMs) ||
        !intValue(showScaleOpt, 1, 32, config.showScale) ||
        !intValue(secondsOpt, 1, 3600, config.recordSeconds) ||
        !intValue(scaleOpt, 1, 32, config.recordScale) ||
        !listValue(silentAtOpt, config.silentAt) || !listValue(wrongAtOpt, config.wrongAt) ||
        !listValue(garbageAtOpt, config.garbageAt))
        return ParseOutcome::ExitError;
    // The index is already limited to 0..2 by intValue, so the lookup cannot leave the table;
    // --model 2 gives 0xC1.
    static constexpr int kModelCodes[] = {0x87, 0xC0, 0xC1};
    config.modelCode = kModelCodes[model];

    if (parser.isSet(outOpt))
        config.outDir = parser.value(outOpt);
    // inet_pton with AF_INET accepts only the dotted four-part form, so "localhost" is refused.
    // The text is stored as typed, not as the parsed address.
    if (parser.isSet(udpAddressOpt)) {
        in_addr parsed{};
        if (inet_pton(AF_INET, parser.value(udpAddressOpt).toLatin1().constData(), &parsed) != 1) {
            message = QStringLiteral("--udp-address needs an IPv4 address");
            return ParseOutcome::ExitError;
        }
        config.udpAddress = parser.value(udpAddressOpt);
    }
    config.show = parser.isSet(showOpt);
    // Always assigned: the value is empty when --record is absent.
    config.recordFile = parser.value(recordOpt);
    // The text must match the format exactly, seconds included. It is stored as the string, not as
    // a QDateTime.
    if (parser.isSet(atOpt)) {
        config.recordAt = parser.value(atOpt);
        if (!QDateTime::fromString(config.recordAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                 .isValid()) {
            message = QStringLiteral("--at takes \"yyyy-MM-dd HH:mm:ss\"");
            return ParseOutcome::ExitError;
        }
    }
    if (parser.isSet(clockFontOpt))
        config.clockFont = parser.value(clockFontOpt);
    // fromHex skips characters that are not hex digits, so the length of the text, the decoded
    // size and a round trip back to lower-case hex are all checked. Upper-case digits pass, while
    // a stray 'g' or a space fails. On failure config.params keeps the partial decode.
    if (parser.isSet(paramsOpt)) {
        const QString hex = parser.value(paramsOpt);
        config.params = QByteArray::fromHex(hex.toLatin1());
        if (hex.size() != 36 || config.params.size() != 18 ||
            config.params.toHex() != hex.toLower().toLatin1()) {
            message = QStringLiteral("--params takes 36 hex digits");
            return ParseOutcome::ExitError;
        }
    }
    // These flags are set only after every check has passed, so an error return leaves them at
    // their defaults.
    config.udp = !parser.isSet(noUdpOpt);
    config.serial = !parser.isSet(noSerialOpt);
    config.silent = parser.isSet(silentOpt);
    return ParseOutcome::Run;
}

} // namespace quorlin
