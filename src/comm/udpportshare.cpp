/*
 * Shares one bound UDP socket per local port among a send's operations and sorts the datagrams
 * that arrive into mailboxes by sender. Attach binds the port on its first use, under the share's
 * mutex, then counts the attachment for its peer key and empties that peer's mailbox. The
 * Attachment's destructor drops the count, and removes the mailbox along with the last attachment.
 * ReceiveWait takes from its own mailbox. When that is empty, one waiter at a time polls and
 * drains the socket with the port mutex released, sorts what it read, and wakes every waiter.
 */
#include "udpportshare.h"

#include "commcontext.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

namespace quorlin {

namespace {

// The key of a broadcast destination: it takes what nobody else waits for.
constexpr std::uint32_t kAnyPeer = 0xFFFFFFFFu;

// Every broadcast destination maps to kAnyPeer, so such an attachment collects answers from any
// sender that has no key of its own.
std::uint32_t PeerKey(const QString& ip) {
    const std::uint32_t a = UdpAddressFromText(ip);
    return IsBroadcastDestination(a) ? kAnyPeer : a;
}

} // namespace

struct UdpPortShare::Port {
    explicit Port(int handle) : socket(handle) {}
    UdpSocket socket;
    std::mutex mutex;
    std::condition_variable arrived;
    // One waiting operation at a time reads the socket and sorts what it
    // takes into the mailboxes; the others sleep until something arrives.
    bool reading = false;
    std::map<std::uint32_t, int> attached;
    std::map<std::uint32_t, std::deque<QByteArray>> mail;

    // The sender's box comes first, then kAnyPeer's when someone holds it, otherwise the datagram
    // is dropped. Past kMailboxLimit (64) the oldest entry goes, so a box never holds more than
    // 64.
    void Sort(std::uint32_t from, QByteArray datagram) {
        std::uint32_t key = from;
        if (!attached.count(key)) {
            if (!attached.count(kAnyPeer))
                return;
            key = kAnyPeer;
        }
        std::deque<QByteArray>& box = mail[key];
        box.push_back(std::move(datagram));
        if (box.size() > kMailboxLimit)
            box.pop_front();
    }
};

std::unique_ptr<UdpPortShare::Attachment> UdpPortShare::Attach(int localPort,
                                                               const QString& peerIp) {
    std::shared_ptr<Port> port;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::shared_ptr<Port>& slot = ports_[localPort];
        if (!slot) {
            const int handle = UdpOpen(localPort);
            if (handle < 0) {
                // operator[] made an empty slot. Erasing it keeps no null Port in the map, and the
                // next Attach tries to bind again.
                ports_.erase(localPort);
                return nullptr;
            }
            slot = std::make_shared<Port>(handle);
        }
        // The attachment keeps its own reference, so the Port stays alive after the share's lock
        // is released.
        port = slot;
    }
    const std::uint32_t peer = PeerKey(peerIp);
    {
        const std::lock_guard<std::mutex> lock(port->mutex);
        ++port->attached[peer];
        // Clearing the box drops a late answer left by an earlier operation for the same peer.
        port->mail[peer].clear();
    }
    return std::unique_ptr<Attachment>(new Attachment(std::move(port), peer));
}

UdpPortShare::Attachment::Attachment(std::shared_ptr<Port> port, std::uint32_t peer)
    : port_(std::move(port)), peer_(peer) {}

UdpPortShare::Attachment::~Attachment() {
    const std::lock_guard<std::mutex> lock(port_->mutex);
    // The count lets two attachments with one key keep the mailbox until the last one goes.
    if (--port_->attached[peer_] <= 0) {
        port_->attached.erase(peer_);
        port_->mail.erase(peer_);
    }
}

int UdpPortShare::Attachment::handle() const {
    return port_->socket.handle();
}

int UdpPortShare::Attachment::ReceiveWait(CommContext& ctx, QByteArray* buffer, int capacity) {
    // The minimum is written into ctx, so later calls see it too.
    if (ctx.UdpWaitTime < kUdpMinimumWaitTime)
        ctx.UdpWaitTime = kUdpMinimumWaitTime;
    return ReceiveWait(buffer, capacity, ctx.UdpWaitTime);
}

int UdpPortShare::Attachment::ReceiveWait(QByteArray* buffer, int capacity, int waitMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so wake-ups and other waiters' reading rounds never extend it.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::max(waitMs, kUdpMinimumWaitTime));
    Port& p = *port_;
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
        std::deque<QByteArray>& box = p.mail[peer_];
        if (!box.empty()) {
            const QByteArray datagram = std::move(box.front());
            box.pop_front();
            if (buffer)
                *buffer = datagram.left(std::max(capacity, 0));
            // The full datagram length is returned even when `capacity` cuts the copy.
            return static_cast<int>(datagram.size());
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return -1;
        // Another waiter is reading. Sleep until it sorts and notifies, or until the deadline,
        // then check the mailbox again.
        if (p.reading) {
            p.arrived.wait_until(lock, deadline);
            continue;
        }
        p.reading = true;
        // The mutex is released while polling, so other waiters can take their mail and
        // attachments can come and go.
        lock.unlock();
        pollfd fd{p.socket.handle(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        // EINTR is not a failure: the loop checks the mailbox again and polls for the time left.
        const bool pollFailed = ready < 0 && errno != EINTR;
        std::vector<std::pair<std::uint32_t, QByteArray>> taken;
        if (ready > 0) {
            // The loop reads until UdpReceive returns a negative result, so one poll can sort
            // answers for several peers.
            for (;;) {
                QByteArray datagram;
                std::uint32_t from = 0;
                const int n =
                    UdpReceive(p.socket.handle(), &datagram, kUdpReceiveBufferSize, &from);
                if (n < 0)
                    break;
                // An empty datagram answers nothing.
                if (n > 0)
                    taken.emplace_back(from, std::move(datagram));
            }
        }
        lock.lock();
        // `reading` is cleared before the notify, so a woken waiter can become the next reader.
        p.reading = false;
        for (auto& [from, datagram] : taken)
            p.Sort(from, std::move(datagram));
        // Whoever waits looks at its mailbox, and one of them reads next.
        p.arrived.notify_all();
        // A poll error ends only this wait, and only after the other waiters have been woken.
        if (pollFailed)
            return -1;
    }
}

} // namespace quorlin
