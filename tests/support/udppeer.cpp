#include "udppeer.h"

#include "comm/protocolconstants.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace quorlin::test {

namespace {

// Returns a UDP socket bound to address:port, or -1 on failure; port 0 lets the system pick a
// port. Close-on-exec keeps the descriptor out of programs the tests start.
int BoundSocket(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsLoopback(const sockaddr_in& a) {
    // Looks at the top byte of the address in host order, so every 127.x.y.z counts as loopback.
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

UdpPeer::UdpPeer(Policy policy) : policy_(std::move(policy)) {
    const int ports[3] = {kUdpCommandPort, kUdpParamPort, kUdpNetworkPort};
    // The loop ends at the first slot whose three ports all bind, because setting slot_ makes the
    // condition false.
    for (int slot = 0; slot < kSlots && slot_ < 0; ++slot) {
        const QByteArray a = QByteArray("127.0.0.") + QByteArray::number(41 + slot);
        int fds[3] = {-1, -1, -1};
        bool all = true;
        for (int i = 0; i < 3 && all; ++i) {
            fds[i] = BoundSocket(a.constData(), ports[i]);
            all = fds[i] >= 0;
        }
        if (!all) {
            // Releases the ports this address did bind, so a partly taken address is not held.
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            continue;
        }
        slot_ = slot;
        address_ = QString::fromLatin1(a);
        for (int i = 0; i < 3; ++i) {
            sockets_[i] = fds[i];
            ports_[i] = ports[i];
        }
    }
    foreign_ = BoundSocket(kForeignAddress, 0);
    // pipe2 is called only when both socket steps succeeded, since && stops at the first false
    // operand.
    ok_ = slot_ >= 0 && foreign_ >= 0 && ::pipe2(wake_, O_CLOEXEC) == 0;
    EXPECT_TRUE(ok_) << "no loopback address free for the fake controller";
    if (ok_)
        thread_ = std::thread([this] { Run(); });
}

UdpPeer::~UdpPeer() {
    if (thread_.joinable()) {
        const char stop = 1;
        // A byte on the pipe makes the wake end readable, so poll in Run returns and Run exits.
        // The result of write is not needed.
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    // The sockets are closed only after the join, so Run never polls a closed descriptor.
    for (int fd : sockets_)
        if (fd >= 0)
            ::close(fd);
    for (int fd : {foreign_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

QList<PeerDatagram> UdpPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Checks every 5 ms. The final check after the deadline catches a datagram that arrived during the
// last sleep.
bool UdpPeer::WaitForCount(int count, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Received().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Received().size() >= count;
}

void UdpPeer::Run() {
    for (int index = 0;;) {
        pollfd p[4] = {{sockets_[0], POLLIN, 0},
                       {sockets_[1], POLLIN, 0},
                       {sockets_[2], POLLIN, 0},
                       {wake_[0], POLLIN, 0}};
        // Blocks with no timeout, so only a datagram or the wake pipe ends the wait. A failed
        // poll, such as an interrupted one, simply tries again.
        if (::poll(p, 4, -1) < 0)
            continue;
        if (p[3].revents)
            return;
        for (int s = 0; s < 3; ++s) {
            if (!(p[s].revents & POLLIN))
                continue;
            // 70000 bytes is more than the largest UDP payload, so no datagram is cut short.
            char data[70000];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(sockets_[s], data, sizeof data, 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0)
                continue;
            // The datagram is recorded before the policy runs, so Received() also lists datagrams
            // that get no answer.
            PeerDatagram d{ports_[s], QByteArray(data, static_cast<int>(n))};
            {
                std::lock_guard lock(mutex_);
                received_.append(d);
            }
            // Without a policy every datagram gets the default reply. index counts every datagram
            // from 0, across all three ports, whether or not it is answered.
            const PeerReply r = policy_ ? policy_(index, d) : PeerReply{};
            ++index;
            // Answers only ever go back to a loopback sender.
            if (r.length < 0 || !IsLoopback(from))
                continue;
            if (r.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
            // The answer is length copies of fill, for example the default 19 bytes of 0x55.
            const QByteArray answer(r.length, r.fill);
            ::sendto(r.foreign ? foreign_ : sockets_[s], answer.constData(),
                     static_cast<size_t>(answer.size()), 0,
                     reinterpret_cast<const sockaddr*>(&from), sizeof from);
        }
    }
}

// Binds fromAddress on a port the system picks, so the receiver sees that address as the source.
bool SendFromLoopback(const char* fromAddress, int toPort, const QByteArray& bytes) {
    const int fd = BoundSocket(fromAddress, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(toPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t n = ::sendto(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
    // Returns true only when the whole datagram went out.
    return n == bytes.size();
}

} // namespace quorlin::test
