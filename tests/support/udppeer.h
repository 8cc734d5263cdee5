#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quorlin::test {

// What the fake controller does with one datagram.
struct PeerReply {
    int length = 19; // bytes of the answer, all `fill`; < 0 answers nothing
    char fill = 0x55;
    int delayMs = 0;      // before answering
    bool foreign = false; // answer from a second socket on kForeignAddress instead
};

struct PeerDatagram {
    int port = 0; // the controller port it arrived on
    QByteArray bytes;
};

// A controller on a loopback address, listening on its command, parameter
// and network ports in a thread of its own. It records every datagram and
// answers each one as the policy says (by default 19 bytes).
//
// It takes the first of the addresses 127.0.0.41 .. 127.0.0.98 whose three
// ports are free. Holding them for its lifetime makes the slot a lock: tests
// running in parallel processes never share an address, nor a local port
// derived from the slot.
class UdpPeer {
public:
    static constexpr const char* kForeignAddress = "127.0.0.99";

    using Policy = std::function<PeerReply(int index, const PeerDatagram&)>;

    static constexpr int kSlots = 58;

    // Fails the running test when no address is free.
    explicit UdpPeer(Policy policy = {});
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool ok() const { return ok_; }
    QString address() const { return address_; }
    int slot() const { return slot_; }
    QList<PeerDatagram> Received() const;
    // Waits (up to timeoutMs) until `count` datagrams have arrived.
    bool WaitForCount(int count, int timeoutMs = 2000) const;

private:
    void Run();

    QString address_;
    Policy policy_;
    bool ok_ = false;
    int slot_ = -1;
    int sockets_[3] = {-1, -1, -1};
    int ports_[3] = {0, 0, 0};
    int foreign_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    QList<PeerDatagram> received_;
    std::thread thread_;
};

// Sends one datagram from fromAddress (any port) to 127.0.0.1:toPort.
bool SendFromLoopback(const char* fromAddress, int toPort, const QByteArray& bytes);

} // namespace quorlin::test
