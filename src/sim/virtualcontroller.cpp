/*
 * Simulates a sign controller card that takes already unframed payloads from a serial link and a
 * UDP link, logs what it receives through SimOutput and keeps a JSON picture of its state.
 * Single-frame commands update state_ and are saved straight away. Multi-frame uploads start with
 * a begin call that opens that link's Transfer. Numbered frames are then taken strictly in order
 * from 1 to last, and the last picture or list frame finishes the upload, while each clock record
 * is stored as it arrives. Each link has its own Transfer, so uploads on both links can run side
 * by side. Pictures, clock records and list blocks also go into received_ for playback, and
 * generation_ is raised on each change.
 */
#include "virtualcontroller.h"

#include "cardprotocol.h"
#include "leddecoder.h"
#include "programmelist.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorlin {

using namespace card;

namespace {

// A real card has a few megabytes; this only keeps garbage from exhausting memory.
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
// Upper bound on the bytes a list upload may gather across all its blocks; frame() rejects a block
// that would pass it.
constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;
// Largest frame count beginList accepts.
constexpr int kMaxListBlocks = 4096;
// Largest record count beginClock accepts.
constexpr int kMaxClockRecords = 1024;
// Largest width times height that finishPicture will decode; bigger pictures are still written raw
// but get no image.
constexpr qint64 kMaxDecodedPixels = 16 * 1024 * 1024;

// Space-separated lowercase hex, e.g. bytes 0x12 0x0A give "12 0a".
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// A BCD byte printed as two hex digits reads as its decimal value.
QString bcd(int byte) {
    // The width is 2 with zero fill and the text is upper-cased, so a byte with a non-decimal
    // nibble such as 0x1A shows as "1A" rather than failing.
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// Both nibbles must be 0 to 9: 0x59 passes, 0x5A fails.
bool validBcd(int byte) {
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// Input shorter than the guard is false, so the loop never reads past the end.
bool hasWriteGuard(const QByteArray& bytes) {
    if (bytes.size() < qsizetype(kWriteGuard.size()))
        return false;
    for (size_t i = 0; i < kWriteGuard.size(); ++i)
        if (static_cast<unsigned char>(bytes[qsizetype(i)]) != kWriteGuard[i])
            return false;
    return true;
}

QString ipText(const QByteArray& b, qsizetype at) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(u8(b, at))
        .arg(u8(b, at + 1))
        .arg(u8(b, at + 2))
        .arg(u8(b, at + 3));
}

QByteArray defaultParams(int modelCode, int colours) {
    // guard(4) model  colour*64+scan  row-scan  row-order/row  col-dir
    // (w/8-1) lo  h/8-1  (w/8-1) hi  cols  col-order  data/OE  00 00 00
    // for a 64 x 32 sign with 1/16 scan.
    QByteArray block(18, '\0');
    for (size_t i = 0; i < kWriteGuard.size(); ++i)
        block[qsizetype(i)] = char(kWriteGuard[i]);
    block[4] = char(modelCode);
    // Puts the colour count above the scan value: 2 colours give 64 + 15 = 79 (0x4F), 1 colour
    // gives just 0x0F.
    block[5] = char((colours - 1) * 64 + 0x0F);
    block[6] = char(0x0F);
    block[7] = char(0x01);
    // Width field for the 64-pixel default: 64 / 8 - 1 = 7; the height field below is 32 / 8 - 1 =
    // 3.
    block[9] = char(64 / 8 - 1);
    block[10] = char(32 / 8 - 1);
    block[12] = char(1);
    return block;
}

} // namespace

// The name is both the output channel and the prefix of every logged line.
QString linkName(Link link) {
    return link == Link::Serial ? QStringLiteral("serial") : QStringLiteral("udp");
}

// config_ is held by reference, so the SimConfig must outlive the controller. The playback data
// starts with the configured clock font and the colour count as its plane count.
VirtualController::VirtualController(const SimConfig& config, SimOutput& output)
    : config_(config), out_(output), address_(config.address),
      params_(config.params.isEmpty() ? defaultParams(config.modelCode, config.colours)
                                      : config.params) {
    received_.clockFace = config.clockFont;
    received_.planes = config.colours;
}

void VirtualController::note(Link link, const QString& event, const QString& text,
                             const QJsonObject& details) {
    // The text is prefixed with the link name, e.g. "serial brightness 5".
    out_.event(linkName(link), event, linkName(link) + QLatin1Char(' ') + text, details);
}

void VirtualController::saveState() {
    // Starts from state_ and overlays the fixed keys below, so these always win over any key of
    // the same name in state_.
    QJsonObject state = state_;
    state.insert(QStringLiteral("model"), QStringLiteral("0x%1").arg(config_.modelCode, 2, 16));
    state.insert(QStringLiteral("colors"), config_.colours);
    state.insert(QStringLiteral("serialAddress"), address_);
    state.insert(QStringLiteral("params"), hex(params_));
    state.insert(QStringLiteral("pictures"), pictures_);
    state.insert(QStringLiteral("clockSets"), clockSets_);
    out_.writeState(state);
}

// Returns false only on refusal, and then nothing is saved. Every accepted command updates state_
// or params_, logs an event and then saveState runs once after the switch.
bool VirtualController::command(Link link, Op op, const QByteArray& data) {
    QJsonObject details{{QStringLiteral("data"), hex(data)}};
    switch (op) {
    case Op::Time: {
        // data: 00, 00 00 00 00, second minute hour day month year weekday (BCD)
        if (data.size() < 12) {
            // The weekday is at offset 11, so fewer than 12 bytes cannot be decoded.
            note(link, QStringLiteral("refused"),
                 QStringLiteral("time: %1 data bytes").arg(data.size()), details);
            return false;
        }
        // Bad BCD is only reported in the "validBcd" flag. The time is still stored and printed.
        bool valid = true;
        for (int i = 5; i <= 10; ++i)
            valid = valid && validBcd(u8(data, i));
        // Offsets 5 to 10 are second, minute, hour, day, month, year; e.g. 30 45 12 25 12 24 give
        // "2024-12-25 12:45:30".
        const QString when = QStringLiteral("20%1-%2-%3 %4:%5:%6")
                                 .arg(bcd(u8(data, 10)), bcd(u8(data, 9)), bcd(u8(data, 8)),
                                      bcd(u8(data, 7)), bcd(u8(data, 6)), bcd(u8(data, 5)));
        const int weekday = u8(data, 11);
        QJsonObject time{{QStringLiteral("time"), when},
                         {QStringLiteral("weekday"), weekday},
                         {QStringLiteral("validBcd"), valid}};
        state_.insert(QStringLiteral("time"), time);
        // The same fields go into the log details as well as the stored state.
        for (auto it = time.begin(); it != time.end(); ++it)
            details.insert(it.key(), it.value());
        note(link, QStringLiteral("time"),
             QStringLiteral("time %1 weekday %2").arg(when).arg(weekday), details);
        break;
    }
    case Op::Brightness: {
        const int level = u8(data, 0);
        state_.insert(QStringLiteral("brightness"), level);
        details.insert(QStringLiteral("level"), level);
        note(link, QStringLiteral("brightness"), QStringLiteral("brightness %1").arg(level),
             details);
        break;
    }
    case Op::PowerOrSchedule: {
        const int first = u8(data, 0);
        // The top bit chooses a schedule; without it the byte is a power state.
        if (first & 0x80) {
            // rule byte (80 / C0), on hour, on minute, off hour, off minute (BCD)
            const int rule = (first >> 6) & 1;
            const QString on = bcd(u8(data, 1)) + QLatin1Char(':') + bcd(u8(data, 2));
            const QString off = bcd(u8(data, 3)) + QLatin1Char(':') + bcd(u8(data, 4));
            const QJsonObject schedule{{QStringLiteral("rule"), rule},
                                       {QStringLiteral("on"), on},
                                       {QStringLiteral("off"), off}};
            state_.insert(QStringLiteral("schedule"), schedule);
            for (auto it = schedule.begin(); it != schedule.end(); ++it)
                details.insert(it.key(), it.value());
            note(link, QStringLiteral("schedule"),
                 QStringLiteral("schedule rule %1 on %2 off %3").arg(rule).arg(on, off), details);
        } else {
            // 0x40 is on and 0x00 is off. Any other value is kept as two-digit hex, e.g. "0x41".
            const QString power = first == 0x40 ? QStringLiteral("on")
                                  : first == 0x00
                                      ? QStringLiteral("off")
                                      : QStringLiteral("0x%1").arg(first, 2, 16, QLatin1Char('0'));
            state_.insert(QStringLiteral("power"), power);
            details.insert(QStringLiteral("power"), power);
            note(link, QStringLiteral("power"), QStringLiteral("power %1").arg(power), details);
        }
        break;
    }
    case Op::WriteParams:
        // Only an exact 18-byte block that starts with the guard is accepted. The refusal text
        // adds ", no write guard" only when the guard is what is missing.
        if (data.size() != 18 || !hasWriteGuard(data)) {
            note(link, QStringLiteral("refused"),
                 QStringLiteral("params write refused (%1 bytes%2)")
                     .arg(data.size())
                     .arg(hasWriteGuard(data) ? QString() : QStringLiteral(", no write guard")),
                 details);
            return false;
        }
        // Replaced whole; this is what paramsRead logs and params() returns from now on.
        params_ = data;
        note(link, QStringLiteral("params-write"), QStringLiteral("params write %1").arg(hex(data)),
             details);
        break;
    case Op::SerialNetwork: {
        // guard(4), 11 zeros, new address (16), baud code, IP (4)
        if (data.size() != 22 || !hasWriteGuard(data)) {
            note(link, QStringLiteral("refused"),
                 QStringLiteral("network refused (%1 bytes%2)")
                     .arg(data.size())
                     .arg(hasWriteGuard(data) ? QString() : QStringLiteral(", no write guard")),
                 details);
            return false;
        }
        // The address is at 15 to 16, the baud code at 17 and the IP at 18 to 21, hence 22 bytes.
        // The zeros at 4 to 14 are not checked.
        const int newAddress = u16(data, 15);
        const int baudCode = u8(data, 17);
        const QString ip = ipText(data, 18);
        const QJsonObject network{{QStringLiteral("address"), newAddress},
                                  {QStringLiteral("baudCode"), baudCode},
                                  {QStringLiteral("ip"), ip}};
        // The requested address is stored as sent, so state shows FFFF even when address_ keeps
        // its old value.
        state_.insert(QStringLiteral("serialNetwork"), network);
        for (auto it = network.begin(); it != network.end(); ++it)
            details.insert(it.key(), it.value());
        // The card answers on its new address from now on; FFFF is the
        // broadcast address and cannot become its own.
        if (newAddress != 0xFFFF)
            address_ = newAddress;
        note(link, QStringLiteral("network"),
             QStringLiteral("network address %1 baud-code %2 ip %3")
                 .arg(newAddress)
                 .arg(baudCode)
                 .arg(ip),
             details);
        break;
    }
    }
    saveState();
    return true;
}

// Logs the current block only; it changes no state and saves nothing.
void VirtualController::paramsRead(Link link) {
    note(link, QStringLiteral("params-read"), QStringLiteral("params read"),
         {{QStringLiteral("params"), hex(params_)}});
}

// The port is at 4 to 5 and the IP at 6 to 9, hence 10 bytes. The result is only recorded in state
// and logged; address_ and params_ are untouched.
bool VirtualController::udpNetwork(const QByteArray& datagram) {
    // guard(4), new port (16), IP (4)
    if (datagram.size() != 10 || !hasWriteGuard(datagram)) {
        note(Link::Udp, QStringLiteral("refused"),
             QStringLiteral("network refused (%1 bytes)").arg(datagram.size()),
             {{QStringLiteral("data"), hex(datagram)}});
        return false;
    }
    const QJsonObject network{{QStringLiteral("port"), u16(datagram, 4)},
                              {QStringLiteral("ip"), ipText(datagram, 6)}};
    state_.insert(QStringLiteral("udpNetwork"), network);
    QJsonObject details = network;
    details.insert(QStringLiteral("data"), hex(datagram));
    note(Link::Udp, QStringLiteral("network"),
         QStringLiteral("network port %1 ip %2").arg(u16(datagram, 4)).arg(ipText(datagram, 6)),
         details);
    saveState();
    return true;
}

void VirtualController::abandon(Link link, const QString& why) {
    Transfer& t = transfer(link);
    // Logs only an open transfer with frames still due, e.g. "frame 3 of 5" when frames 1 and 2
    // arrived. Finished or empty transfers are reset silently.
    if (t.kind != Transfer::Kind::None && t.next <= t.last)
        note(link, QStringLiteral("abandoned"),
             QStringLiteral("transfer abandoned at frame %1 of %2 (%3)")
                 .arg(t.next)
                 .arg(t.last)
                 .arg(why));
    t = Transfer{};
}

bool VirtualController::beginPicture(Link link, const PictureInfo& info, int headerCount) {
    // Runs before validation, so even a refused descriptor drops the link's earlier unfinished
    // transfer.
    abandon(link, QStringLiteral("new picture"));
    const QString what = QStringLiteral("picture %1/%2 %3x%4 K=%5")
                             .arg(info.number)
                             .arg(info.total)
                             .arg(info.width)
                             .arg(info.height)
                             .arg(info.chunks);
    // With 512 bytes a chunk, the cap allows at most 64 MiB / 512 = 131072 chunks.
    if (info.chunks < 1 || qint64(info.chunks) * 512 > kMaxPictureBytes) {
        note(link, QStringLiteral("refused"), what + QStringLiteral(" refused"));
        return false;
    }
    Transfer& t = transfer(link);
    t.kind = Transfer::Kind::Picture;
    t.picture = info;
    t.next = 1;
    t.last = info.chunks;
    // Sized for 512-byte chunks. frame() does not check each chunk's size, only the running total
    // against kMaxPictureBytes.
    t.data.reserve(qsizetype(info.chunks) * 512);
    QJsonObject details{{QStringLiteral("number"), info.number},
                        {QStringLiteral("total"), info.total},
                        {QStringLiteral("width"), info.width},
                        {QStringLiteral("height"), info.height},
                        {QStringLiteral("chunks"), info.chunks}};
    const qint64 expected =
        ledChunkCount(info.width, info.height, config_.modelCode, config_.colours);
    QStringList warnings;
    // A chunk count that differs from ledChunkCount only adds a warning; the upload still starts.
    if (expected != info.chunks)
        warnings << QStringLiteral("expected K=%1 for model 0x%2 with %3 colours")
                        .arg(expected)
                        .arg(config_.modelCode, 2, 16)
                        .arg(config_.colours);
    // The network passes -1, which skips this check.
    if (headerCount >= 0 && headerCount != info.chunks)
        warnings << QStringLiteral("header count %1").arg(headerCount);
    QString line = what + QStringLiteral(" started");
    if (!warnings.isEmpty()) {
        details.insert(QStringLiteral("warning"), warnings.join(QStringLiteral("; ")));
        line += QStringLiteral(" (warning: %1)").arg(warnings.join(QStringLiteral("; ")));
    }
    note(link, QStringLiteral("picture-start"), line, details);
    return true;
}

bool VirtualController::beginClock(Link link, const ClockInfo& info) {
    abandon(link, QStringLiteral("new clock set"));
    const QString what = QStringLiteral("clock set %1 count %2 total %3")
                             .arg(info.setNumber)
                             .arg(info.count)
                             .arg(info.total);
    // Count must be 1 to kMaxClockRecords.
    if (info.count < 1 || info.count > kMaxClockRecords) {
        note(link, QStringLiteral("refused"), what + QStringLiteral(" refused"));
        return false;
    }
    Transfer& t = transfer(link);
    t.kind = Transfer::Kind::Clock;
    t.clock = info;
    t.next = 1;
    t.last = info.count;
    // Recorded at the start, before any record arrives, and kept even if the upload is later
    // abandoned. finishList passes this set to programmeListToJson.
    clockSetNumbers_.insert(info.setNumber);
    note(link, QStringLiteral("clock-start"), what + QStringLiteral(" started"),
         {{QStringLiteral("set"), info.setNumber},
          {QStringLiteral("count"), info.count},
          {QStringLiteral("total"), info.total}});
    return true;
}

bool VirtualController::beginList(Link link, const ListInfo& info) {
    abandon(link, QStringLiteral("new list"));
    const QString what = QStringLiteral("list counts %1 %2 %3 frames %4")
                             .arg(info.c0)
                             .arg(info.c1)
                             .arg(info.c2)
                             .arg(info.count);
    if (info.count < 1 || info.count > kMaxListBlocks) {
        note(link, QStringLiteral("refused"), what + QStringLiteral(" refused"));
        return false;
    }
    Transfer& t = transfer(link);
    t.kind = Transfer::Kind::List;
    t.list = info;
    t.next = 1;
    t.last = info.count;
    QJsonObject details{{QStringLiteral("c0"), info.c0},
                        {QStringLiteral("c1"), info.c1},
                        {QStringLiteral("c2"), info.c2},
                        {QStringLiteral("frames"), info.count}};
    // A mismatch only adds a warning; the frame count alone decides when the list is complete.
    if (info.c0 + info.c1 + info.c2 != info.count)
        details.insert(QStringLiteral("warning"),
                       QStringLiteral("c0 + c1 + c2 differs from the frame count"));
    note(link, QStringLiteral("list-start"), what + QStringLiteral(" started"), details);
    return true;
}

bool VirtualController::expectsFrame(Link link, int number) const {
    const Transfer& t = transfer(link);
    // Only the exact next number is accepted. Duplicates, gaps and frames after the last all give
    // false; e.g. after frames 1 and 2 of 3, only 3 is taken.
    return t.kind != Transfer::Kind::None && number == t.next && t.next <= t.last;
}

bool VirtualController::clockPending(Link link) const {
    const Transfer& t = transfer(link);
    // After the last record the kind stays Clock but next is past last, so this turns false.
    return t.kind == Transfer::Kind::Clock && t.next <= t.last;
}

bool VirtualController::frame(Link link, int number, const QByteArray& data) {
    if (!expectsFrame(link, number))
        return false;
    Transfer& t = transfer(link);
    switch (t.kind) {
    case Transfer::Kind::Picture:
        // A block that would pass the cap is rejected with next unchanged, so the transfer stays
        // open at the same number.
        if (t.data.size() + data.size() > kMaxPictureBytes)
            return false;
        t.data.append(data);
        ++t.next;
        if (t.next > t.last)
            finishPicture(link, t);
        return true;
    case Transfer::Kind::Clock:
        // Clock uploads have no finishing step: next is advanced before the record is stored, and
        // the Transfer stays open but spent until the next begin or abandon.
        ++t.next;
        clockRecord(link, t, number, data);
        return true;
    case Transfer::Kind::List:
        // The list cap counts all blocks so far through blockBytes, not the size of this block
        // alone.
        if (t.blockBytes + data.size() > kMaxListBytes)
            return false;
        t.blocks.append(data);
        t.blockBytes += data.size();
        ++t.next;
        if (t.next > t.last)
            finishList(link, t);
        return true;
    case Transfer::Kind::None:
        break;
    }
    return false;
}

// Always writes the raw bytes. It decodes only when both sizes are positive and the pixel count
// fits kMaxDecodedPixels. It records the picture under its number, so a repeated number replaces
// the earlier entry, then resets the link's Transfer and saves state.
void VirtualController::finishPicture(Link link, Transfer& t) {
    const PictureInfo& info = t.picture;
    const QString base = QStringLiteral("picture-%1").arg(info.number);
    QJsonObject details{
        {QStringLiteral("number"), info.number}, {QStringLiteral("total"), info.total},
        {QStringLiteral("width"), info.width},   {QStringLiteral("height"), info.height},
        {QStringLiteral("chunks"), info.chunks}, {QStringLiteral("bytes"), t.data.size()}};
    QString saved;
    out_.writeFile(base + QStringLiteral(".bin"), t.data);
    details.insert(QStringLiteral("raw"), base + QStringLiteral(".bin"));
    if (info.width > 0 && info.height > 0 &&
        qint64(info.width) * info.height <= kMaxDecodedPixels) {
        const QImage image =
            decodeLedData(t.data, info.width, info.height, config_.modelCode, config_.colours);
        // Stored for playback and counted as a change even when decoding gives a null image.
        received_.pictures.insert(info.number, image);
        ++generation_;
        // A PNG is written only for a non-null image that saves without error; otherwise the log
        // says "not decoded".
        if (!image.isNull() && image.save(out_.path(base + QStringLiteral(".png")), "PNG")) {
            saved = base + QStringLiteral(".png");
            details.insert(QStringLiteral("file"), saved);
        }
    }
    pictures_.insert(QString::number(info.number), details);
    note(link, QStringLiteral("picture"),
         QStringLiteral("picture %1/%2 %3x%4 K=%5 %6")
             .arg(info.number)
             .arg(info.total)
             .arg(info.width)
             .arg(info.height)
             .arg(info.chunks)
             .arg(saved.isEmpty() ? QStringLiteral("not decoded")
                                  : QStringLiteral("saved ") + saved),
         details);
    t = Transfer{};
    saveState();
}

// Writes each record to its own file named by set and index. It records the decoded fields in the
// log, in clockSets_ and in received_ at slot index - 1, so resending an index overwrites it.
void VirtualController::clockRecord(Link link, const Transfer& t, int index,
                                    const QByteArray& record) {
    const ClockInfo& info = t.clock;
    const QString file = QStringLiteral("clock-%1-%2.bin").arg(info.setNumber).arg(index);
    out_.writeFile(file, record);
    QJsonObject details{{QStringLiteral("set"), info.setNumber},
                        {QStringLiteral("index"), index},
                        {QStringLiteral("count"), info.count},
                        {QStringLiteral("file"), file},
                        {QStringLiteral("hex"), hex(record)}};
    QString summary;
    // A first byte of 64 or more marks an analogue face; e.g. 0x43 gives 3 fields.
    if (u8(record, 0) >= 64) {
        // fields+64, X0, Y0, then length/width/colour of three hands, picture
        details.insert(QStringLiteral("kind"), QStringLiteral("analogue"));
        details.insert(QStringLiteral("fields"), u8(record, 0) - 64);
        details.insert(QStringLiteral("x0"), u16(record, 1));
        details.insert(QStringLiteral("y0"), u16(record, 3));
        details.insert(QStringLiteral("picture"), u16(record, 17));
        // The picture number at 17 to 18 makes 19 bytes the expected size; any other size only
        // warns.
        if (record.size() != 19)
            details.insert(QStringLiteral("warning"),
                           QStringLiteral("analogue record of %1 bytes").arg(record.size()));
        summary = QStringLiteral("analogue centre %1,%2 picture %3")
                      .arg(u16(record, 1))
                      .arg(u16(record, 3))
                      .arg(u16(record, 17));
    } else {
        // fields, left, top, size*4+8, colour, font, length, picture, text [, 8 time bytes]
        const int lengthField = u16(record, 8);
        // The format text starts at offset 12. A record of 12 bytes or fewer has none.
        QByteArray text = record.size() > 12 ? record.mid(12) : QByteArray();
        QByteArray time;
        // A format with "%e" or "%b" carries 8 trailing time bytes, split off here when there are
        // at least 8.
        const bool timed = text.contains("%e") || text.contains("%b");
        if (timed && text.size() >= 8) {
            time = text.right(8);
            text.chop(8);
        }
        // The serial line counts the record without the time bytes, the
        // network with them.
        const int expectedLength =
            int(text.size()) + 12 + (link == Link::Udp ? int(time.size()) : 0);
        details.insert(QStringLiteral("kind"), QStringLiteral("digital"));
        details.insert(QStringLiteral("fields"), u8(record, 0));
        details.insert(QStringLiteral("left"), u16(record, 1));
        details.insert(QStringLiteral("top"), u16(record, 3));
        details.insert(QStringLiteral("sizeByte"), u8(record, 5));
        details.insert(QStringLiteral("color"), u8(record, 6));
        details.insert(QStringLiteral("font"), u8(record, 7));
        details.insert(QStringLiteral("lengthField"), lengthField);
        details.insert(QStringLiteral("picture"), u16(record, 10));
        details.insert(QStringLiteral("format"), QString::fromLatin1(text));
        details.insert(QStringLiteral("formatHex"), hex(text));
        if (!time.isEmpty())
            details.insert(QStringLiteral("referenceTime"), hex(time));
        // A record shorter than its 12-byte header also warns, with its fields read from whatever
        // bytes are there.
        if (record.size() < 12 || lengthField != expectedLength)
            details.insert(QStringLiteral("warning"), QStringLiteral("length field %1, expected %2")
                                                          .arg(lengthField)
                                                          .arg(expectedLength));
        summary = QStringLiteral("digital at %1,%2 picture %3 format \"%4\"")
                      .arg(u16(record, 1))
                      .arg(u16(record, 3))
                      .arg(u16(record, 10))
                      .arg(QString::fromLatin1(text));
    }
    QList<QByteArray>& held = received_.clockSets[info.setNumber];
    // Sized to the larger of count and index, so an index past the count still has a slot. An
    // earlier, longer upload of the same set is cut down to this size.
    held.resize(std::max<qsizetype>(info.count, index));
    held[index - 1] = record;
    ++generation_;
    QJsonObject set = clockSets_.value(QString::number(info.setNumber)).toObject();
    QJsonArray records = set.value(QStringLiteral("records")).toArray();
    // The JSON list is padded with nulls up to this index. Unlike the playback list, it is never
    // shortened.
    while (records.size() < index)
        records.append(QJsonValue());
    records[index - 1] = details;
    set.insert(QStringLiteral("count"), info.count);
    set.insert(QStringLiteral("total"), info.total);
    set.insert(QStringLiteral("records"), records);
    clockSets_.insert(QString::number(info.setNumber), set);
    note(link, QStringLiteral("clock"),
         QStringLiteral("clock %1/%2 set %3 %4 saved %5")
             .arg(index)
             .arg(info.count)
             .arg(info.setNumber)
             .arg(summary, file),
         details);
    saveState();
}

// Joins the blocks into list.bin but keeps them separate for playback. It decodes the list with
// the pages and areas counts and the clock set numbers seen so far, so sets sent after the list
// are not among them.
void VirtualController::finishList(Link link, Transfer& t) {
    const ListInfo& info = t.list;
    QByteArray all;
    all.reserve(qsizetype(t.blockBytes));
    for (const QByteArray& block : std::as_const(t.blocks))
        all.append(block);
    out_.writeFile(QStringLiteral("list.bin"), all);
    received_.listBlocks = t.blocks;
    ++generation_;
    QJsonObject list = programmeListToJson(t.blocks, info.c1, info.c2, clockSetNumbers_);
    list.insert(QStringLiteral("counts"), QJsonArray{info.c0, info.c1, info.c2});
    list.insert(QStringLiteral("link"), linkName(link));
    out_.writeFile(QStringLiteral("list.json"), QJsonDocument(list).toJson());
    // The state keeps c1 as pages and c2 as areas; c0 appears only in the JSON file's "counts".
    state_.insert(QStringLiteral("list"), QJsonObject{{QStringLiteral("pages"), info.c1},
                                                      {QStringLiteral("areas"), info.c2},
                                                      {QStringLiteral("bytes"), all.size()}});
    QJsonObject details{{QStringLiteral("pages"), info.c1},
                        {QStringLiteral("areas"), info.c2},
                        {QStringLiteral("frames"), info.count},
                        {QStringLiteral("file"), QStringLiteral("list.bin")}};
    // Any "problems" found while decoding the list are passed on as this event's warning.
    if (list.contains(QStringLiteral("problems")))
        details.insert(QStringLiteral("warning"), list.value(QStringLiteral("problems")));
    note(link, QStringLiteral("list"),
         QStringLiteral("list pages %1 areas %2 frames %3 saved list.bin")
             .arg(info.c1)
             .arg(info.c2)
             .arg(info.count),
         details);
    t = Transfer{};
    saveState();
}

} // namespace quorlin
