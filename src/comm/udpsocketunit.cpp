/*
 * Wraps POSIX IPv4 datagram sockets for the controller commands. UdpOpen creates and binds a
 * socket, and UdpSocket owns the handle and closes it. UdpSend addresses one datagram by its
 * dotted text. UdpReceiveWait loops over the non-blocking TakeDatagram and poll until a datagram
 * comes from the expected address, from the optional second address or, for a broadcast
 * destination, from any address, or until a steady-clock deadline passes. The context overload
 * first writes a raised minimum wait back into ctx.UdpWaitTime and then hands over to the overload
 * that takes an explicit wait.
 */
#include "udpsocketunit.h"

#include "commcontext.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace quorlin {

UdpSocket::~UdpSocket() {
    if (handle_ >= 0)
        UdpClose(handle_);
}

// The source is left at -1, so its destructor will not close the handle that this object now owns.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

int UdpSocket::release() {
    const int h = handle_;
    handle_ = -1;
    return h;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // The self check keeps a self-move from closing the very handle it would then keep.
    if (this != &other) {
        if (handle_ >= 0)
            UdpClose(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

int UdpOpen(int localPort) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    // From here each early return closes fd through the guard; release at the end hands it to the
    // caller still open.
    UdpSocket guard(fd);
    // The port is checked only after the socket exists, so a port outside the range returns -3,
    // like a failed bind, with the socket closed.
    if (localPort < 0 || localPort > 65535)
        return -3;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(localPort));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return -3;
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return -4;
    return guard.release();
}

int UdpClose(int sock) {
    if (sock >= 0)
        ::close(sock);
    return 0;
}

std::uint32_t UdpAddressFromText(const QString& ipText) {
    return ntohl(::inet_addr(ipText.toLatin1().constData()));
}

bool IsBroadcastDestination(std::uint32_t address) {
    return address == 0xFFFFFFFFu || (address & 0xFFu) == 0xFFu;
}

bool IsBroadcastDestination(const QString& ipText) {
    return IsBroadcastDestination(UdpAddressFromText(ipText));
}

int UdpSend(int sock, const QString& ipText, int port, const QByteArray& bytes) {
    if (sock < 0 || port < 0 || port > 65535)
        return -1;
    // The sockets interface reads a mistyped address as 255.255.255.255, which
    // would switch every sign on the network; only the broadcast address
    // written out reaches them all.
    if (::inet_addr(ipText.toLatin1().constData()) == INADDR_NONE &&
        ipText.trimmed() != QLatin1String("255.255.255.255"))
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // htonl undoes the ntohl in UdpAddressFromText.
    to.sin_addr.s_addr = htonl(UdpAddressFromText(ipText));
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const ssize_t sent = ::sendto(sock, bytes.constData(), static_cast<size_t>(bytes.size()),
                                  MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0)
        return -2;
    // A datagram that went out short is reported as -3 rather than counted as sent.
    if (sent != bytes.size())
        return -3;
    return 0;
}

namespace {

// One non-blocking receive: the length (0 for an empty datagram), or -1 when
// nothing was waiting or the receive failed.
int TakeDatagram(int sock, QByteArray* buffer, int capacity, std::uint32_t* sender) {
    std::array<char, kUdpReceiveBufferSize> data;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t n;
    // A receive interrupted by a signal is retried instead of being reported as empty.
    do {
        n = ::recvfrom(sock, data.data(), data.size(), MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (sender)
        *sender = ntohl(from.sin_addr.s_addr);
    if (buffer && n > 0) {
        // The full length n is returned but only min(capacity, n) bytes are stored: with capacity
        // 256, a 300-byte datagram returns 300 and stores 256. An empty datagram leaves buffer
        // untouched.
        const int stored = std::clamp(capacity, 0, static_cast<int>(n));
        *buffer = QByteArray(data.data(), stored);
    }
    return static_cast<int>(n);
}

} // namespace

int UdpReceive(int sock, QByteArray* buffer, int capacity, std::uint32_t* sender) {
    if (sock < 0)
        return -1;
    return TakeDatagram(sock, buffer, capacity, sender);
}

int UdpReceiveWait(CommContext& ctx, int sock, const QString& expectedPeer, QByteArray* buffer,
                   int capacity, std::uint32_t* sender, const QString& otherPeer) {
    // The raised value is written back, so later waits on this context start from at least 100 ms.
    if (ctx.UdpWaitTime < kUdpMinimumWaitTime)
        ctx.UdpWaitTime = kUdpMinimumWaitTime;
    return UdpReceiveWait(sock, expectedPeer, buffer, capacity, ctx.UdpWaitTime, sender, otherPeer);
}

int UdpReceiveWait(int sock, const QString& expectedPeer, QByteArray* buffer, int capacity,
                   int waitMs, std::uint32_t* sender, const QString& otherPeer) {
    if (sock < 0)
        return -1;
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so dropped foreign datagrams never lengthen the total wait.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::max(waitMs, kUdpMinimumWaitTime));
    const std::uint32_t peer = UdpAddressFromText(expectedPeer);
    const bool anySender = IsBroadcastDestination(peer);
    const std::optional<std::uint32_t> other =
        otherPeer.isEmpty() ? std::nullopt : std::optional(UdpAddressFromText(otherPeer));

    for (;;) {
        // Drain what is already waiting before sleeping, so a queued answer
        // comes back at once and foreign datagrams do not block the wait.
        QByteArray taken;
        std::uint32_t from = 0;
        const int n = TakeDatagram(sock, &taken, capacity, &from);
        // An empty datagram (n == 0) never matches and is dropped like a foreign one.
        if (n > 0 && (anySender || from == peer || (other && from == *other))) {
            if (buffer)
                *buffer = taken;
            if (sender)
                *sender = from;
            return n;
        }
        // Rounding up turns a remainder of 0.3 ms into a 1 ms poll instead of ending the wait
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return -1;
        // Something was taken, so more may be queued; the loop drains it without polling.
        if (n >= 0)
            continue;
        pollfd p{sock, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A poll interrupted by a signal goes round the loop again with the time left recomputed.
        if (ready < 0 && errno != EINTR)
            return -1;
    }
}

} // namespace quorlin
