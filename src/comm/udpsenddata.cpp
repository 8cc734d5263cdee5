#include "udpsenddata.h"

#include "commcontext.h"
#include "comsenddata.h"
#include "picturedata.h"
#include "protocolconstants.h"
#include "udpportshare.h"
#include "udpsocketunit.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorlin {

namespace {

constexpr int kCommandLength = 19;
constexpr int kParamLength = 18;
constexpr int kNetworkAnswerLength = 10;
constexpr int kAnswerCapacity = 4096;
constexpr int kPictureAnswerCapacity = 256;
constexpr char kFill = char(0xAA);

char UdpBcd(int value) {
    return char((value / 10) * 16 + value % 10);
}

void PutUdpWord(QByteArray& out, int value) {
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

int Get16(const QByteArray& in, int at) {
    return (std::uint8_t(in[at]) << 8) | std::uint8_t(in[at + 1]);
}

// The start of every command datagram; a data datagram starts with its frame
// number (1 or more) instead.
QByteArray Command(int code) {
    QByteArray d(2, '\0');
    d.append(char(code));
    return d;
}

QByteArray DataDatagram(int frameNumber, const QByteArray& data) {
    QByteArray d;
    PutUdpWord(d, frameNumber);
    PutUdpWord(d, int(data.size()));
    d.append(data);
    return d;
}

// The socket of one operation: its own, bound for it, or an attachment to a
// local port that the screens of one send share (ctx.UdpPorts).
class Endpoint {
public:
    Endpoint() = default;
    Endpoint(UdpSocket own, std::optional<int> waitMs) : own_(std::move(own)), waitMs_(waitMs) {}
    Endpoint(std::unique_ptr<UdpPortShare::Attachment> shared, std::optional<int> waitMs)
        : shared_(std::move(shared)), waitMs_(waitMs) {}
    bool IsOpen() const { return shared_ || own_.IsOpen(); }
    int handle() const { return shared_ ? shared_->handle() : own_.handle(); }
    // `alsoFrom`: a second sender whose answer counts; a shared port routes
    // by the screen's own address only (network changes never share one).
    int ReceiveWait(CommContext& ctx, const QString& ip, QByteArray* buffer, int capacity,
                    const QString& alsoFrom = QString()) const {
        if (waitMs_)
            return shared_ ? shared_->ReceiveWait(buffer, capacity, *waitMs_)
                           : UdpReceiveWait(own_.handle(), ip, buffer, capacity, *waitMs_, nullptr,
                                            alsoFrom);
        return shared_
                   ? shared_->ReceiveWait(ctx, buffer, capacity)
                   : UdpReceiveWait(ctx, own_.handle(), ip, buffer, capacity, nullptr, alsoFrom);
    }
    // The wait that ran out when no answer came.
    int WaitMs(const CommContext& ctx) const {
        return std::max(waitMs_ ? *waitMs_ : ctx.UdpWaitTime, kUdpMinimumWaitTime);
    }

private:
    UdpSocket own_;
    std::unique_ptr<UdpPortShare::Attachment> shared_;
    std::optional<int> waitMs_;
};

struct Answer {
    int send = 0;    // the code of UdpSend
    int length = -1; // of the answer, -1 when none came
};

QString Peer(const QString& ip, int port) {
    return ip + QLatin1Char(':') + QString::number(port);
}

// One datagram and its answer, checked against the length the controller
// acknowledges with; the failure is recorded in ctx. A cancelled operation
// sends nothing more and counts as a failed send.
Answer Exchange(CommContext& ctx, const Endpoint& sock, const QString& ip, int port,
                const QByteArray& datagram, int capacity, int expectedLength, int frame,
                QByteArray* reply = nullptr, const QString& alsoFrom = QString()) {
    Answer a;
    if (ctx.Cancelled()) {
        a.send = -2;
        ctx.Fail({FailureKind::Cancelled});
        return a;
    }
    a.send = UdpSend(sock.handle(), ip, port, datagram);
    if (a.send != 0) {
        ctx.Fail({FailureKind::SendFailed, Peer(ip, port), 0, 0, 0, frame});
        return a;
    }
    QByteArray buffer;
    a.length = sock.ReceiveWait(ctx, ip, &buffer, capacity, alsoFrom);
    if (a.length < 0)
        ctx.Fail({FailureKind::NoAnswer, Peer(ip, port), sock.WaitMs(ctx), 0, 0, frame});
    else if (a.length != expectedLength)
        ctx.Fail({FailureKind::AnswerLength, Peer(ip, port), 0, a.length, expectedLength, frame});
    if (reply)
        *reply = buffer;
    return a;
}

// The socket of one operation; a port that cannot be bound is recorded.
Endpoint OpenSocket(CommContext& ctx, const UdpTarget& target) {
    Endpoint sock = ctx.UdpPorts
                        ? Endpoint(ctx.UdpPorts->Attach(target.localPort, target.ip), target.waitMs)
                        : Endpoint(UdpSocket(UdpOpen(target.localPort)), target.waitMs);
    if (!sock.IsOpen())
        ctx.Fail({FailureKind::Bind, QString::number(target.localPort)});
    return sock;
}

// Open, one datagram, one answer of the expected length, close.
int SingleExchange(CommContext& ctx, const UdpTarget& target, int port, const QByteArray& datagram,
                   int expectedLength, QByteArray* reply = nullptr,
                   const QString& alsoFrom = QString()) {
    ctx.LastFailure = {};
    const Endpoint sock = OpenSocket(ctx, target);
    if (!sock.IsOpen())
        return -1;
    const Answer a = Exchange(ctx, sock, target.ip, port, datagram, kAnswerCapacity, expectedLength,
                              0, reply, alsoFrom);
    if (a.send != 0)
        return -2;
    if (a.length < 0)
        return -3;
    return a.length == expectedLength ? 0 : -4;
}

// The command datagram that opens a transfer: the code of UdpSend, -3 no
// answer, -4 wrong answer, 0 acknowledged.
int TransferCommand(CommContext& ctx, const Endpoint& sock, const UdpTarget& target,
                    const QByteArray& datagram, int capacity) {
    const Answer a =
        Exchange(ctx, sock, target.ip, kUdpCommandPort, datagram, capacity, kCommandLength, 0);
    if (a.send != 0)
        return a.send;
    if (a.length < 0)
        return -3;
    return a.length == kCommandLength ? 0 : -4;
}

} // namespace

int UdpSetTime(CommContext& ctx, const UdpTarget& target, int adjustSeconds) {
    const QDateTime t = ctx.Now().addSecs(adjustSeconds);
    const QDate d = t.date();
    const QTime c = t.time();
    // 00 00 08 | AA x5 | ss mm hh DD MM YY (BCD) | weekday 0=Mon | AA x4
    QByteArray g = Command(CmdTime);
    g.append(5, kFill);
    g.append(UdpBcd(c.second()));
    g.append(UdpBcd(c.minute()));
    g.append(UdpBcd(c.hour()));
    g.append(UdpBcd(d.day()));
    g.append(UdpBcd(d.month()));
    g.append(UdpBcd(((d.year() % 100) + 100) % 100));
    g.append(char(d.dayOfWeek() - 1));
    g.append(4, kFill);
    return SingleExchange(ctx, target, kUdpCommandPort, g, kCommandLength);
}

int UdpSetBrightness(CommContext& ctx, const UdpTarget& target, int level) {
    QByteArray g = Command(CmdBrightness);
    g.append(char(level & 0xFF));
    g.append(15, kFill);
    return SingleExchange(ctx, target, kUdpCommandPort, g, kCommandLength);
}

QByteArray UdpPowerDatagram(int on) {
    // On the network the power and schedule commands use code 0.
    QByteArray g = Command(0);
    g.append(char(on == 1 ? 0x40 : 0x00));
    g.append(4, '\0');
    g.append(11, kFill);
    return g;
}

int UdpScreenPower(CommContext& ctx, const UdpTarget& target, int on) {
    return SingleExchange(ctx, target, kUdpCommandPort, UdpPowerDatagram(on), kCommandLength);
}

int UdpSetSchedule(CommContext& ctx, const UdpTarget& target, int onHour, int onMinute, int offHour,
                   int offMinute, int rule) {
    // 00 00 00 | rule (80 every day, C0 not at weekends) | on hh mm, off hh mm (BCD) | AA x11
    QByteArray g = Command(0);
    g.append(char((rule * 64 + 128) & 0xFF));
    g.append(UdpBcd(onHour));
    g.append(UdpBcd(onMinute));
    g.append(UdpBcd(offHour));
    g.append(UdpBcd(offMinute));
    g.append(11, kFill);
    return SingleExchange(ctx, target, kUdpCommandPort, g, kCommandLength);
}

int UdpSetNetwork(CommContext& ctx, const UdpTarget& target, int newPort, const QString& newIp) {
    IpBytes ip{};
    if (ParseIp(newIp, ip) != 0)
        return -1;
    // write guard (4) | new port (16 bits) | new IP (4)
    QByteArray g(reinterpret_cast<const char*>(kWriteGuard.data()), int(kWriteGuard.size()));
    PutUdpWord(g, newPort);
    g.append(reinterpret_cast<const char*>(ip.data()), int(ip.size()));
    // The card takes its new address at once and may answer from it; what
    // tells the change was taken is the answer's length, not its sender.
    return SingleExchange(ctx, target, kUdpNetworkPort, g, kNetworkAnswerLength, nullptr, newIp);
}

int UdpReadParams(CommContext& ctx, const UdpTarget& target, QByteArray* block) {
    // read marker (4) | AA x14
    QByteArray g(reinterpret_cast<const char*>(kReadMarker.data()), int(kReadMarker.size()));
    g.append(14, kFill);
    QByteArray reply;
    const int r = SingleExchange(ctx, target, kUdpParamPort, g, kParamLength, &reply);
    if (r != 0)
        return r;
    if (block)
        *block = reply.left(kParamLength);
    return kParamLength;
}

int UdpWriteParams(CommContext& ctx, const UdpTarget& target, int destPort,
                   const QByteArray& bytes) {
    return SingleExchange(ctx, target, destPort, bytes, kParamLength);
}

int UdpSendList(CommContext& ctx, const UdpTarget& target, int c0, int c1, int c2,
                const QList<int>& blockLengths, const QByteArray& bytes) {
    const int n = c0 + c1 + c2;
    // Checked before anything goes out, so that a list the framing cannot
    // carry leaves the controller's programme untouched.
    if (n > blockLengths.size())
        return kUdpListBlocksInconsistent;
    qsizetype total = 0;
    for (int i = 0; i < n; ++i) {
        if (blockLengths[i] < 0)
            return kUdpListBlocksInconsistent;
        if (blockLengths[i] > kUdpMaxListBlock)
            return kUdpListBlockTooLong;
        total += blockLengths[i];
    }
    if (total > bytes.size())
        return kUdpListBlocksInconsistent;

    ctx.LastFailure = {};
    const Endpoint sock = OpenSocket(ctx, target);
    if (!sock.IsOpen())
        return -1;
    // 00 00 06 | c0 c1 c2 | 00 x9 | N (16 bits) | 00 00
    QByteArray g = Command(CmdList);
    g.append(char(c0 & 0xFF));
    g.append(char(c1 & 0xFF));
    g.append(char(c2 & 0xFF));
    g.append(9, '\0');
    PutUdpWord(g, n);
    g.append(2, '\0');
    const int r = TransferCommand(ctx, sock, target, g, kAnswerCapacity);
    if (r != 0)
        return r;

    qsizetype at = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray block = bytes.mid(at, blockLengths[i]);
        at += blockLengths[i];
        const Answer a = Exchange(ctx, sock, target.ip, kUdpCommandPort, DataDatagram(i + 1, block),
                                  kAnswerCapacity, kCommandLength, i + 1);
        if (a.send != 0)
            return -102 - 100 * i;
        if (a.length < 0)
            return -103 - 100 * i;
        if (a.length != kCommandLength)
            return -104 - 100 * i;
    }
    return 0;
}

QByteArray UdpAdjustClockRecord(const QByteArray& record) {
    // A digital record (first byte below 64) whose length field counts 8
    // bytes fewer than it holds carries the reference time at its end.
    constexpr int kTimeBytes = 8;
    constexpr int kHeader = 12;
    if (record.size() < kHeader + kTimeBytes || std::uint8_t(record[0]) >= 64)
        return record;
    const int length = Get16(record, 8);
    if (length + kTimeBytes != record.size())
        return record;
    QByteArray adjusted = record;
    adjusted[8] = char(((length + kTimeBytes) >> 8) & 0xFF);
    adjusted[9] = char((length + kTimeBytes) & 0xFF);
    return adjusted;
}

int UdpSendClockRecord(CommContext& ctx, const UdpTarget& target, int destPort,
                       const QByteArray& record, int frameNumber, int clockCount, int pictureTotal,
                       int clockPictureNumber) {
    ctx.LastFailure = {};
    const Endpoint sock = OpenSocket(ctx, target);
    if (!sock.IsOpen())
        return -1;
    if (frameNumber == 1) {
        // 00 00 0E 01 | total (16) | clock picture number (16) | 00 x7 | clock count (16) | 00 00
        QByteArray g = Command(CmdPicture);
        g.append(char(1));
        PutUdpWord(g, pictureTotal);
        PutUdpWord(g, clockPictureNumber);
        g.append(7, '\0');
        PutUdpWord(g, clockCount);
        g.append(2, '\0');
        const int r = TransferCommand(ctx, sock, target, g, kAnswerCapacity);
        if (r != 0)
            return r;
    }
    const Answer a = Exchange(ctx, sock, target.ip, destPort,
                              DataDatagram(frameNumber, UdpAdjustClockRecord(record)),
                              kAnswerCapacity, kCommandLength, frameNumber);
    if (a.send != 0)
        return -1001;
    if (a.length < 0)
        return -2001;
    return a.length == kCommandLength ? 0 : -3001;
}

int UdpSendPicture(CommContext& ctx, const UdpTarget& target, int pictureNumber, int pictureTotal,
                   const QImage& bitmap, int width, int height, int planes, int selector) {
    const PictureData data =
        PreparePicture(bitmap, width, height, planes, selector, ctx.ColorSetValue);
    return UdpSendPreparedPicture(ctx, target, pictureNumber, pictureTotal, data, width, height);
}

int UdpSendPreparedPicture(CommContext& ctx, const UdpTarget& target, int pictureNumber,
                           int pictureTotal, const PictureData& data, int width, int height) {
    if (data.buffer.isEmpty())
        return kUdpPictureNotConverted;

    ctx.LastFailure = {};
    const Endpoint sock = OpenSocket(ctx, target);
    if (!sock.IsOpen())
        return -1;
    // 00 00 0E 00 | total | number | width | height (16 bits each) | 00 00 00 | K (16) | 00 00
    QByteArray g = Command(CmdPicture);
    g.append('\0');
    PutUdpWord(g, pictureTotal);
    PutUdpWord(g, pictureNumber);
    PutUdpWord(g, width);
    PutUdpWord(g, height);
    g.append(3, '\0');
    PutUdpWord(g, data.chunks);
    g.append(2, '\0');
    const int r = TransferCommand(ctx, sock, target, g, kPictureAnswerCapacity);
    if (r != 0)
        return r;

    for (int i = 0; i < data.chunks; ++i) {
        const Answer a = Exchange(ctx, sock, target.ip, kUdpCommandPort,
                                  DataDatagram(i + 1, PictureChunk(data, i)),
                                  kPictureAnswerCapacity, kCommandLength, i + 1);
        if (a.send != 0)
            return -1001 - i;
        if (a.length < 0)
            return -2001 - i;
        if (a.length != kCommandLength)
            return -3001 - i;
    }
    return 0;
}

} // namespace quorlin
