#pragma once

#include "udpsocketunit.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace quorlin {

struct CommContext;

// Local UDP ports that the screens of one send use at the same time.
//
// Screens are usually given the same local port, and a port can be bound
// only once: the first operation on a port binds it, and it stays bound until
// the share goes away at the end of the send. Each network operation attaches
// to the port for the answers of its own controller, which are told apart by
// the sender's address, as a network search takes its answers. A datagram
// from an address nobody is attached for is dropped, as the operation's own
// socket would drop it with the socket, and every attachment starts with an
// empty mailbox, so that a late answer to an earlier operation is never taken
// for the answer of the next one.
//
// Two operations never wait for the same address at once: a send puts the
// screens of one address in one lane, one after another. A broadcast
// destination takes the answers of every address nobody else waits for.
class UdpPortShare {
public:
    UdpPortShare() = default;
    UdpPortShare(const UdpPortShare&) = delete;
    UdpPortShare& operator=(const UdpPortShare&) = delete;

    class Attachment;
    // Answers from `peerIp` on `localPort`; nullptr when the port cannot be
    // bound (another program holds it). The next attachment tries again.
    std::unique_ptr<Attachment> Attach(int localPort, const QString& peerIp);

    // Datagrams kept per address while nobody takes them; older ones go.
    static constexpr std::size_t kMailboxLimit = 64;

private:
    struct Port;
    std::mutex mutex_;
    std::map<int, std::shared_ptr<Port>> ports_;
};

class UdpPortShare::Attachment {
public:
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // The shared socket, for sending.
    int handle() const;
    // As UdpReceiveWait: the next datagram from the peer within
    // ctx.UdpWaitTime (raised to 100 ms and kept so when below), its length
    // with at most `capacity` bytes in `buffer`, or -1 when none came.
    int ReceiveWait(CommContext& ctx, QByteArray* buffer, int capacity);
    // The same within `waitMs` (at least 100 ms).
    int ReceiveWait(QByteArray* buffer, int capacity, int waitMs);

private:
    friend class UdpPortShare;
    Attachment(std::shared_ptr<Port> port, std::uint32_t peer);
    std::shared_ptr<Port> port_;
    std::uint32_t peer_;
};

} // namespace quorlin
