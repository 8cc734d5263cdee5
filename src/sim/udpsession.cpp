/*
 * The card's network side: three non-blocking UDP sockets bound on one IPv4 address and driven by
 * an outer poll loop through the PollClient calls. onPoll hands a readable socket to receive,
 * which drains its datagrams and builds each reply with the answer builder for that port. answer
 * then puts the reply through the shared FaultPlan and queues it with the configured delay, and
 * nextDeadline and onTime send the queue in arrival order. A network-settings datagram the
 * controller accepts rebinds all three sockets to the address it names before its echo is sent.
 */
#include "udpsession.h"

#include "cardprotocol.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {

using namespace card;

namespace {

// The order matches fds_ and the index that receive dispatches on: 0 command port, 1 parameter
// port, 2 network port.
constexpr std::array<int, 3> kPorts{kUdpCommandPort, kUdpParamPort, kUdpNetworkPort};
// The largest datagram of the protocol: a 4093-byte block after the 4-byte
// frame number and length.
constexpr int kMaxDatagram = 4097;
// The answer to a datagram the card cannot use: one byte, a length no host
// step accepts.
const QByteArray kRefusal(1, '\x15');

// Fewer than 4 bytes never match. Bytes are compared as unsigned, so marker values above 0x7F
// match despite a signed char.
bool startsWith(const QByteArray& bytes, const std::array<std::uint8_t, 4>& marker) {
    if (bytes.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (static_cast<unsigned char>(bytes[qsizetype(i)]) != marker[i])
            return false;
    return true;
}

} // namespace

UdpSession::UdpSession(const SimConfig& config, VirtualController& controller, FaultPlan& faults)
    : config_(config), controller_(controller), faults_(faults) {}

// Only real descriptors are closed. Slots still at -1 were never opened, and a partly failed open
// leaves its descriptors here to be closed too.
UdpSession::~UdpSession() {
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

// Stops at the first failure and leaves already created descriptors in `fds`, including the one
// whose bind failed, because each is stored before binding. The caller closes them.
bool UdpSession::bindPorts(const QString& text, std::array<int, 3>& fds, QString& error) {
    in_addr address{};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1) {
        error = QStringLiteral("bad UDP address %1").arg(text);
        return false;
    }
    for (size_t i = 0; i < kPorts.size(); ++i) {
        // Non-blocking, so recvfrom returns -1 once a socket is drained, which ends the receive
        // loop.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        fds[i] = fd;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(std::uint16_t(kPorts[i]));
        local.sin_addr = address;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            error = QStringLiteral("cannot bind %1:%2: %3")
                        .arg(text)
                        .arg(kPorts[i])
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

bool UdpSession::open(QString& error) {
    address_ = config_.udpAddress;
    return bindPorts(address_, fds_, error);
}

// The new sockets are bound before the old ones close, so a failed move leaves the old address
// fully working and only logs the reason.
void UdpSession::moveTo(const QString& address) {
    if (address == address_)
        return;
    std::array<int, 3> moved{-1, -1, -1};
    QString error;
    if (!bindPorts(address, moved, error)) {
        for (int fd : moved)
            if (fd >= 0)
                ::close(fd);
        controller_.note(Link::Udp, QStringLiteral("network"),
                         QStringLiteral("network stays at %1: %2").arg(address_, error));
        return;
    }
    // Answers still waiting go out from the old address before it closes.
    for (const Pending& p : pending_)
        ::sendto(p.fd, p.bytes.constData(), size_t(p.bytes.size()), 0,
                 reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
    // These waiting answers are sent at once, before their due time, because their sockets are
    // about to close.
    pending_.clear();
    for (int fd : fds_)
        ::close(fd);
    fds_ = moved;
    controller_.note(Link::Udp, QStringLiteral("network"),
                     QStringLiteral("network moved from %1 to %2").arg(address_, address));
    address_ = address;
}

void UdpSession::addPollFds(std::vector<pollfd>& fds, qint64) {
    for (int fd : fds_)
        fds.push_back(pollfd{fd, POLLIN, 0});
}

// POLLERR also leads to receive, where a failing recvfrom simply returns.
void UdpSession::onPoll(const pollfd& p, qint64 now) {
    for (size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i] == p.fd && (p.revents & (POLLIN | POLLERR)))
            receive(int(i), now);
}

// -1 means nothing is waiting. The front entry is the earliest because entries are queued in
// arrival order and all get the same delay.
qint64 UdpSession::nextDeadline() const {
    return pending_.empty() ? -1 : pending_.front().due;
}

// Sends every answer whose time has come. The sendto result is not checked, so a failed send is
// lost.
void UdpSession::onTime(qint64 now) {
    while (!pending_.empty() && pending_.front().due <= now) {
        const Pending& p = pending_.front();
        ::sendto(p.fd, p.bytes.constData(), size_t(p.bytes.size()), 0,
                 reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        pending_.pop_front();
    }
}

void UdpSession::receive(int index, qint64 now) {
    // Drain everything queued so a burst cannot starve the other sockets of
    // more than one loop turn.
    for (int round = 0; round < 64; ++round) {
        // 65536 bytes hold any UDP payload, so an oversized datagram is read whole and can be
        // measured rather than truncated.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fds_[size_t(index)], buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0)
            return;
        const QByteArray datagram(buffer, qsizetype(n));
        // Ignored without any answer. Because answer is never called, the datagram does not use up
        // a fault message number.
        if (n > kMaxDatagram) {
            controller_.note(Link::Udp, QStringLiteral("ignored"),
                             QStringLiteral("ignored datagram of %1 bytes on port %2")
                                 .arg(n)
                                 .arg(kPorts[size_t(index)]));
            continue;
        }
        QByteArray reply;
        if (index == 0)
            reply = commandPortAnswer(datagram);
        else if (index == 1)
            reply = paramPortAnswer(datagram);
        else if (controller_.udpNetwork(datagram)) {
            // guard(4), new port (16), IP (4): the answer comes from the new address.
            reply = datagram;
            moveTo(QStringLiteral("%1.%2.%3.%4")
                       .arg(u8(datagram, 6))
                       .arg(u8(datagram, 7))
                       .arg(u8(datagram, 8))
                       .arg(u8(datagram, 9)));
        } else {
            reply = kRefusal;
        }
        // After a successful move, fds_[index] is the new socket, so the echo of the network
        // command leaves from the new address. After a failed move it leaves from the old one.
        answer(fds_[size_t(index)], from, reply, now);
    }
}

// Builds the reply for port 11026, either the echoed command or a 19-byte data acknowledgement, or
// kRefusal when the controller does not take it.
QByteArray UdpSession::commandPortAnswer(const QByteArray& d) {
    // A data datagram starts with its frame number (1 or more); 00 00 marks
    // a command datagram: 00 00 cmd p0..p15.
    if (d.size() >= 2 && d[0] == 0 && d[1] == 0) {
        // Exactly 19 bytes: two zero bytes, the command code and 16 parameter bytes, so `p` below
        // is always 16 bytes long.
        if (d.size() != 19) {
            controller_.note(Link::Udp, QStringLiteral("refused"),
                             QStringLiteral("command datagram of %1 bytes").arg(d.size()),
                             {{QStringLiteral("data"), QString::fromLatin1(d.toHex(' '))}});
            return kRefusal;
        }
        const int code = u8(d, 2);
        const QByteArray p = d.mid(3);
        bool ok = false;
        switch (code) {
        case CmdTime:
            ok = controller_.command(Link::Udp, VirtualController::Op::Time, p);
            break;
        case CmdBrightness:
            ok = controller_.command(Link::Udp, VirtualController::Op::Brightness, p);
            break;
        case CmdParams:
        case CmdPower:
            ok = controller_.command(Link::Udp, VirtualController::Op::PowerOrSchedule, p);
            break;
        case CmdPicture:
            // picture: 00, total, number, width, height, 00 00 00, K, 00 00
            // clock:   01, total, clock picture, 7 x 00, count, 00 00
            if (u8(p, 0) == 0)
                ok = controller_.beginPicture(
                    Link::Udp, PictureInfo{u16(p, 1), u16(p, 3), u16(p, 5), u16(p, 7), u16(p, 12)},
                    -1);
            else if (u8(p, 0) == 1)
                ok = controller_.beginClock(Link::Udp, ClockInfo{u16(p, 1), u16(p, 3), u16(p, 12)});
            else
                controller_.note(Link::Udp, QStringLiteral("refused"),
                                 QStringLiteral("transfer kind %1").arg(u8(p, 0)));
            break;
        case CmdList:
            // c0 c1 c2, 9 x 00, N, 00 00
            ok = controller_.beginList(Link::Udp,
                                       ListInfo{u8(p, 0), u8(p, 1), u8(p, 2), u16(p, 12)});
            break;
        default:
            controller_.note(Link::Udp, QStringLiteral("refused"),
                             QStringLiteral("unknown command %1").arg(code),
                             {{QStringLiteral("data"), QString::fromLatin1(d.toHex(' '))}});
            break;
        }
        // An accepted command is echoed whole. An unknown command, an unknown transfer kind or a
        // refusal from the controller all get the single refusal byte.
        return ok ? d : kRefusal;
    }

    // frame number, length N, N bytes
    const int number = u16(d, 0);
    // The length field must equal the bytes that follow: a 10-byte datagram needs length 6.
    if (d.size() < 4 || u16(d, 2) != d.size() - 4) {
        controller_.note(Link::Udp, QStringLiteral("refused"),
                         QStringLiteral("malformed data datagram of %1 bytes").arg(d.size()));
        return kRefusal;
    }
    if (!controller_.frame(Link::Udp, number, d.mid(4))) {
        controller_.note(Link::Udp, QStringLiteral("unexpected"),
                         QStringLiteral("data frame %1 not expected").arg(number));
        return kRefusal;
    }
    // The acknowledgement is 19 bytes: the datagram's frame number and length, then 15 zero bytes.
    QByteArray reply(19, '\0');
    reply.replace(0, 4, d.first(4));
    return reply;
}

// A read request must be exactly 18 bytes starting with the read marker, and it is answered with
// the controller's parameter block. A write of any length starting with the guard goes whole to
// the controller and is echoed if taken.
QByteArray UdpSession::paramPortAnswer(const QByteArray& d) {
    if (d.size() == 18 && startsWith(d, kReadMarker)) {
        controller_.paramsRead(Link::Udp);
        return controller_.params();
    }
    if (startsWith(d, kWriteGuard))
        return controller_.command(Link::Udp, VirtualController::Op::WriteParams, d) ? d : kRefusal;
    controller_.note(Link::Udp, QStringLiteral("refused"),
                     QStringLiteral("parameter datagram of %1 bytes without marker").arg(d.size()),
                     {{QStringLiteral("data"), QString::fromLatin1(d.toHex(' '))}});
    return kRefusal;
}

// Each reply uses up one FaultPlan message number, shared with the serial side. Wrong drops the
// last byte, so 19 becomes 18 and a refusal becomes 0 bytes. Garbage sends 64 random bytes, and
// Silent returns before anything is queued.
void UdpSession::answer(int fd, const sockaddr_in& to, QByteArray bytes, qint64 now) {
    const FaultPlan::Action action = faults_.next();
    switch (action) {
    case FaultPlan::Action::Answer:
        break;
    case FaultPlan::Action::Silent:
        controller_.note(Link::Udp, QStringLiteral("fault"),
                         QStringLiteral("fault silent at message %1").arg(faults_.count()));
        return;
    case FaultPlan::Action::Wrong:
        bytes.chop(1);
        break;
    case FaultPlan::Action::Garbage:
        bytes = faults_.garbage(64);
        break;
    }
    if (action != FaultPlan::Action::Answer)
        controller_.note(Link::Udp, QStringLiteral("fault"),
                         QStringLiteral("fault %1 at message %2 (%3 bytes)")
                             .arg(FaultPlan::actionName(action))
                             .arg(faults_.count())
                             .arg(bytes.size()));
    // With no delay the onTime call sends the reply at once. Otherwise it waits for the deadline
    // that the loop gets from nextDeadline.
    pending_.push_back(Pending{now + config_.delayMs, fd, to, bytes});
    onTime(now);
}

} // namespace quorlin
