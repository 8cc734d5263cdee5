/*
 * Implements the three links and the per-job choice between them. SerialLink forwards each
 * controller operation to the serial protocol functions with its SerialTarget. UdpLink forwards to
 * the network functions with two targets that differ only in their wait: one for pictures and one
 * for everything else. UsbFileLink keeps every serial operation and changes only how it names
 * itself. Each link also turns the framing constants below into wire sizes and time estimates.
 * OpenLink picks the link from the context and the screen, and PortSettingsOf keeps the port
 * settings in the context so the settings file is read once per job.
 */
#include "link.h"

#include "comsenddata.h"
#include "gencomm.h"
#include "picturedata.h"
#include "protocolconstants.h"
#include "sendestimate.h"
#include "sendjournal.h"
#include "udpsenddata.h"
#include "udpsocketunit.h"

#include "lang/inifile.h"

#include <algorithm>

namespace quorlin {
namespace {

// Wire sizes of the two framings.
constexpr int kWakeUpBytes = 4;
constexpr int kHeaderBytes = 7;
constexpr int kFrameOverhead = 5;           // number, length, check byte
constexpr int kPictureDescriptorBytes = 16; // also the clock descriptor
constexpr int kListDescriptorBytes = 10;
// The one command datagram that opens a network transfer; each UDP size estimate counts it once.
constexpr int kUdpCommandBytes = 19;
constexpr int kUdpFrameOverhead = 4; // number, length

// Estimated waits: a serial answer ends after about 20 ms of silence, and
// the line is drained (up to three 10 ms polls) before every wake-up.
constexpr int kSerialAnswerMs = 20;
constexpr int kSerialDrainMs = 30;
// On the network every datagram waits for its answer before the next one
// goes. A controller answers a command or list datagram in about 10 ms; a
// picture datagram it stores first, about 30 ms. The datagrams cross a
// 10 Mbit/s link (the controllers' own), about 1 ms per 1250 bytes.
constexpr int kUdpCommandAnswerMs = 10;
constexpr int kUdpPictureAnswerMs = 30;
constexpr int kUdpBytesPerMs = 1250;

// Used by EstimateTime when the target's baud is zero or negative, so the line time never divides
// by zero.
constexpr int kDefaultBaud = 38400;

// The parameter reply as both links leave it: the block at bytes 7..24 of a
// 255-byte buffer, so that one decoder serves both.
constexpr int kParamReplyBytes = 255;
constexpr int kParamBlockAt = 7;
constexpr int kParamBlockBytes = 18;

} // namespace

// ---- Serial line -------------------------------------------------------------

QString SerialLink::Describe() const {
    // The placeholder shows when no device was resolved for the port number.
    return QStringLiteral("%1 at %2 baud, address %3")
        .arg(target_.device.isEmpty() ? QStringLiteral("(no serial device)") : target_.device)
        .arg(target_.baud)
        .arg(target_.address);
}

QString SerialLink::Identity() const {
    return SerialIdentity(target_.device, target_.address);
}

QString SerialLink::Lane() const {
    // Several addresses on one RS-485 line take turns.
    return QStringLiteral("serial ") + target_.device;
}

int SerialLink::SendPicture(CommContext& ctx, const QImage& picture, int planes, int selector,
                            int number, int total) {
    // Width and height are taken from the image itself, not passed in separately.
    return ComSendPicture(ctx, target_, picture, picture.width(), picture.height(), planes,
                          selector, number, total);
}

int SerialLink::SendPreparedPicture(CommContext& ctx, const PictureData& data, int width,
                                    int height, int number, int total) {
    return ComSendPreparedPicture(ctx, target_, data, width, height, number, total);
}

int SerialLink::SendClockRecord(CommContext& ctx, const QByteArray& record, int frameNumber,
                                int clockCount, int total, int clockSet) {
    // The counts go in the order total, clock set, clock count, frame number, which differs from
    // this method's parameters; all are ints, so a swap would compile unnoticed.
    return ComSendClockRecord(ctx, target_, total, clockSet, clockCount, frameNumber, record);
}

int SerialLink::SendList(CommContext& ctx, const ProgrammeList& list) {
    // The list goes as its three header values c0, c1, c2 plus its blocks as separate frames.
    return ComSendList(ctx, target_, list.c0, list.c1, list.c2, list.blocks);
}

int SerialLink::Power(CommContext& ctx, bool on) {
    return ComScreenPower(ctx, target_, on);
}

int SerialLink::SetTime(CommContext& ctx, int adjustSeconds) {
    return ComSetTime(ctx, target_, adjustSeconds);
}

int SerialLink::SetBrightness(CommContext& ctx, int level) {
    return ComSetBrightness(ctx, target_, level);
}

int SerialLink::SetSchedule(CommContext& ctx, int onHour, int onMinute, int offHour, int offMinute,
                            int rule) {
    return ComSetSchedule(ctx, target_, onHour, onMinute, offHour, offMinute, rule);
}

int SerialLink::SetNetwork(CommContext& ctx, const NetworkChange& change) {
    // The serial change carries the new address, baud and IP; newPort is not used here.
    return ComSetNetwork(ctx, target_, change.newAddress, change.newBaud, change.newIp);
}

int SerialLink::ReadParams(CommContext& ctx, QByteArray* block) {
    QByteArray serialReply;
    // The block is filled only when the result is not negative and the caller passed a pointer.
    const int r = ComReadParams(ctx, target_, serialReply);
    if (r >= 0 && block) {
        // A zero-filled 255-byte buffer still yields a full 18-byte block from a short reply: a
        // 20-byte reply fills bytes 0..19, so bytes 20..24 of the block come out as zeros.
        QByteArray reply(kParamReplyBytes, '\0');
        reply.replace(0, std::min<qsizetype>(serialReply.size(), kParamReplyBytes),
                      serialReply.left(kParamReplyBytes));
        *block = reply.mid(kParamBlockAt, kParamBlockBytes);
    }
    return r;
}

int SerialLink::WriteParams(CommContext& ctx, const QByteArray& block) {
    // Longer blocks are cut to 18 bytes; shorter ones pass through as they are.
    return ComWriteParams(ctx, target_, block.left(kParamBlockBytes));
}

int SerialLink::MaxListBlock() const {
    return kSerialMaxListBlock;
}

qint64 SerialLink::PictureWireBytes(int chunks) const {
    // Wake-up, header and descriptor are 4 + 7 + 16 = 27 bytes; two chunks add 2 ×
    // (kPictureChunkSize + 5).
    return kWakeUpBytes + kHeaderBytes + kPictureDescriptorBytes +
           qint64(chunks) * (kPictureChunkSize + kFrameOverhead);
}

qint64 SerialLink::ClockSetWireBytes(const QList<QByteArray>& records) const {
    qint64 bytes = kWakeUpBytes + kHeaderBytes + kPictureDescriptorBytes;
    // Each record is one frame and pays the 5-byte frame overhead on top of its own size.
    for (const QByteArray& r : records)
        bytes += r.size() + kFrameOverhead;
    return bytes;
}

qint64 SerialLink::ListWireBytes(const ProgrammeList& list) const {
    qint64 bytes = kWakeUpBytes + kHeaderBytes + kListDescriptorBytes;
    for (const QByteArray& b : list.blocks)
        bytes += b.size() + kFrameOverhead;
    return bytes;
}

int SerialLink::AnswersFor(int frames) const {
    // Wake-up, header and descriptor are answered too.
    return 3 + frames;
}

void SerialLink::EstimateTime(SendEstimate& e, int transfers) const {
    e.network = false;
    e.baud = target_.baud > 0 ? target_.baud : kDefaultBaud;
    // Counts 10 bits per byte; 3840 bytes at 38400 baud gives 3840 × 10 × 1000 / 38400 = 1000 ms,
    // with integer division truncating.
    e.lineMs = e.bytes * 10 * 1000 / e.baud;
    // The typical case: 13 answers and 1 transfer give 13 × 20 + 30 = 290 ms.
    e.answerMs = qint64(e.answers) * kSerialAnswerMs + qint64(transfers) * kSerialDrainMs;
    // In the worst case every answer takes its full wait, raised to 100 ms as ComRead raises it,
    // so a 50 ms wait counts as 100 ms per answer.
    e.worstMs = e.lineMs + qint64(e.answers) * std::max(waitMs_, kComMinimumWaitTime) +
                qint64(transfers) * kSerialDrainMs;
}

// ---- Network -------------------------------------------------------------------

QString UdpLink::Describe() const {
    return QStringLiteral("%1 from local port %2").arg(target_.ip).arg(target_.localPort);
}

QString UdpLink::Identity() const {
    return NetworkIdentity(target_.ip);
}

QString UdpLink::Lane() const {
    // By the address the text stands for: "10.0.0.010" is 10.0.0.8. A
    // broadcast is answered by any controller, so it shares with no one.
    const std::uint32_t ip = UdpAddressFromText(target_.ip);
    // The lane key is the address as one decimal number, so differently written texts for the same
    // address fall into the same lane.
    return IsBroadcastDestination(ip) ? QString() : QStringLiteral("udp %1").arg(ip);
}

int UdpLink::SendPicture(CommContext& ctx, const QImage& picture, int planes, int selector,
                         int number, int total) {
    // Picture transfers use picture_, which has the picture wait; the other operations below use
    // target_ and the command wait.
    return UdpSendPicture(ctx, picture_, number, total, picture, picture.width(), picture.height(),
                          planes, selector);
}

int UdpLink::SendPreparedPicture(CommContext& ctx, const PictureData& data, int width, int height,
                                 int number, int total) {
    return UdpSendPreparedPicture(ctx, picture_, number, total, data, width, height);
}

int UdpLink::SendClockRecord(CommContext& ctx, const QByteArray& record, int frameNumber,
                             int clockCount, int total, int clockSet) {
    // Clock records go to the command port with the command wait, not the picture wait.
    return UdpSendClockRecord(ctx, target_, kUdpCommandPort, record, frameNumber, clockCount, total,
                              clockSet);
}

int UdpLink::SendList(CommContext& ctx, const ProgrammeList& list) {
    // On the network the list goes as its header values, its block lengths and all block bytes
    // together.
    return UdpSendList(ctx, target_, list.c0, list.c1, list.c2, list.BlockLengths(), list.Bytes());
}

int UdpLink::Power(CommContext& ctx, bool on) {
    return UdpScreenPower(ctx, target_, on ? 1 : 0);
}

int UdpLink::SetTime(CommContext& ctx, int adjustSeconds) {
    return UdpSetTime(ctx, target_, adjustSeconds);
}

int UdpLink::SetBrightness(CommContext& ctx, int level) {
    return UdpSetBrightness(ctx, target_, level);
}

int UdpLink::SetSchedule(CommContext& ctx, int onHour, int onMinute, int offHour, int offMinute,
                         int rule) {
    return UdpSetSchedule(ctx, target_, onHour, onMinute, offHour, offMinute, rule);
}

int UdpLink::SetNetwork(CommContext& ctx, const NetworkChange& change) {
    // The network change carries the new port and IP; address and baud are not used.
    return UdpSetNetwork(ctx, target_, change.newPort, change.newIp);
}

int UdpLink::ReadParams(CommContext& ctx, QByteArray* block) {
    QByteArray udpBlock;
    const int r = UdpReadParams(ctx, target_, &udpBlock);
    if (r >= 0 && block) {
        QByteArray reply(kParamReplyBytes, '\0');
        // Only a result of exactly 18 copies the block; any other non-negative result leaves the
        // caller 18 zero bytes.
        if (r == kParamBlockBytes)
            reply.replace(kParamBlockAt, kParamBlockBytes, udpBlock.left(kParamBlockBytes));
        *block = reply.mid(kParamBlockAt, kParamBlockBytes);
    }
    return r;
}

int UdpLink::WriteParams(CommContext& ctx, const QByteArray& block) {
    return UdpWriteParams(ctx, target_, kUdpParamPort, block.left(kParamBlockBytes));
}

int UdpLink::MaxListBlock() const {
    return kUdpMaxListBlock;
}

qint64 UdpLink::PictureWireBytes(int chunks) const {
    // Ten chunks give 19 + 10 × (kPictureChunkSize + 4) bytes.
    return kUdpCommandBytes + qint64(chunks) * (kPictureChunkSize + kUdpFrameOverhead);
}

qint64 UdpLink::ClockSetWireBytes(const QList<QByteArray>& records) const {
    qint64 bytes = kUdpCommandBytes;
    for (const QByteArray& r : records)
        bytes += UdpAdjustClockRecord(r).size() + kUdpFrameOverhead;
    return bytes;
}

qint64 UdpLink::ListWireBytes(const ProgrammeList& list) const {
    qint64 bytes = kUdpCommandBytes;
    for (const QByteArray& b : list.blocks)
        bytes += b.size() + kUdpFrameOverhead;
    return bytes;
}

int UdpLink::AnswersFor(int frames) const {
    // One answer for the command datagram plus one per data datagram.
    return 1 + frames;
}

void UdpLink::EstimateTime(SendEstimate& e, int) const {
    e.network = true;
    e.baud = 0;
    // The picture transfers wait with the picture wait, everything else with
    // the command wait; an answer cannot take longer than its wait.
    const int commandWait = std::max(waitMs_, kUdpMinimumWaitTime);
    const int pictureWait = std::max(PictureWaitMs(), kUdpMinimumWaitTime);
    const qint64 pictures = e.pictureAnswers;
    // Clamped at zero, so picture answers beyond the total never make the other count negative.
    const qint64 others = std::max(0, e.answers - e.pictureAnswers);
    // Rounds up to whole milliseconds: 1251 bytes gives 2 ms, and 0 bytes gives 0 ms.
    e.lineMs = (e.bytes + kUdpBytesPerMs - 1) / kUdpBytesPerMs;
    // An answer is never counted as longer than its wait: with a 20 ms picture wait, each picture
    // answer counts 20 ms, not 30.
    e.answerMs = pictures * std::min(kUdpPictureAnswerMs, pictureWait) +
                 others * std::min(kUdpCommandAnswerMs, commandWait);
    e.worstMs = e.lineMs + pictures * pictureWait + others * commandWait;
}

// ---- USB export files ------------------------------------------------------------

QString UsbFileLink::Describe() const {
    return QStringLiteral("USB files in %1").arg(folder_);
}

QString UsbFileLink::Identity() const {
    // Empty, so no send journal is kept for an export.
    return {};
}

QString UsbFileLink::Lane() const {
    // The screens of an export are written one after another into the same files.
    return QStringLiteral("usb ") + folder_;
}

// ---- Choosing ----------------------------------------------------------------------

const IniDocument& PortSettingsOf(CommContext& ctx) {
    // Read lazily on the first call; later calls of the same job return the kept document, and the
    // counter records each real read.
    if (!ctx.PortSettings) {
        ctx.PortSettings = std::make_shared<const IniDocument>(ReadPortSettings(ctx.SettingsFile));
        if (ctx.Counters)
            ++ctx.Counters->settingsReads;
    }
    return *ctx.PortSettings;
}

std::unique_ptr<Link> OpenLink(const TScrParam& screen, CommContext& ctx) {
    if (ctx.Counters)
        ++ctx.Counters->linksOpened;
    const TScrSendParam& send = screen.SendParam;
    SerialTarget serial;
    serial.baud = send.ScrBps;
    serial.address = send.ScrAddress;
    // The export files take the serial line's bytes whatever the screen's link.
    if (ctx.usb.IsOn()) {
        QString folder = ctx.usb.PictureFilePath();
        // Dropping the file name's length from the end leaves the folder when the path ends with
        // that name, e.g. "/media/stick/tuxiang.qnu" gives "/media/stick/".
        folder.chop(QStringLiteral("tuxiang.qnu").size());
        // The serial target keeps the screen's baud and address but no device; the serial
        // operations write into the export's files through this pointer.
        serial.files = &ctx.usb;
        return std::make_unique<UsbFileLink>(serial, folder);
    }
    // Any nonzero send mode selects the network.
    if (send.ScrSendMode != 0) {
        UdpTarget udp;
        udp.localPort = send.ScrPort;
        udp.ip = send.ScrIP;
        return std::make_unique<UdpLink>(udp, ctx.UdpWaitTime, ctx.PictureUdpWaitTime);
    }
    // A device set in the context overrides the port number's lookup for every screen of the job.
    serial.device = ctx.SerialDevice.isEmpty() ? ComPortDevice(send.ScrComPort, PortSettingsOf(ctx))
                                               : ctx.SerialDevice;
    return std::make_unique<SerialLink>(serial, ctx.ComWaitTime);
}

QStringList ControllerIdentities(const TScrParam& screen, CommContext& ctx) {
    const TScrSendParam& send = screen.SendParam;
    // The device is resolved as OpenLink does, but regardless of send mode, so both the serial and
    // the network identities are listed whichever link the screen uses now.
    const QString device = ctx.SerialDevice.isEmpty()
                               ? ComPortDevice(send.ScrComPort, PortSettingsOf(ctx))
                               : ctx.SerialDevice;
    QStringList ids;
    // Empty identities, such as one without an IP, are left out.
    for (const QString& id : {SerialIdentity(device, send.ScrAddress), NetworkIdentity(send.ScrIP)})
        if (!id.isEmpty())
            ids.append(id);
    return ids;
}

} // namespace quorlin
