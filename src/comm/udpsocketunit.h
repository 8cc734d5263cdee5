#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorlin {

struct CommContext;

// One datagram is taken at a time into a buffer of this size.
inline constexpr int kUdpReceiveBufferSize = 4097;
// The shortest answer wait; a smaller working wait time is raised to it.
inline constexpr int kUdpMinimumWaitTime = 100;

// Owns one socket handle and closes it when it goes out of scope, so that
// every path of a network command gives its local port back. A negative
// handle is the failure code of the open and is never closed.
class UdpSocket {
public:
    UdpSocket() = default;
    explicit UdpSocket(int handle) : handle_(handle) {}
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    int handle() const { return handle_; }
    bool IsOpen() const { return handle_ >= 0; }
    // Gives the handle up without closing it.
    int release();

private:
    int handle_ = -1;
};

// An IPv4 datagram socket bound to 0.0.0.0:localPort with broadcast sending
// enabled. The handle (>= 0), or -2 no socket, -3 bind failed (also for a port
// outside 0..65535), -4 broadcast could not be enabled.
int UdpOpen(int localPort);
// Closes a handle from UdpOpen; 0.
int UdpClose(int sock);

// The dotted text as the sockets interface converts it (host byte order):
// a text that is no address gives 255.255.255.255.
std::uint32_t UdpAddressFromText(const QString& ipText);
// True for the limited broadcast 255.255.255.255 and for addresses ending in
// .255; answers to datagrams sent there may come from any device.
bool IsBroadcastDestination(std::uint32_t address);
bool IsBroadcastDestination(const QString& ipText);

// Sends the bytes as one datagram. 0; -1 invalid handle, a destination that is
// not an IPv4 address, or destination port outside 0..65535; -2 the send failed; -3 fewer bytes
// went out than given.
int UdpSend(int sock, const QString& ipText, int port, const QByteArray& bytes);

// Takes one waiting datagram without blocking. Its length as received (> 0;
// at most kUdpReceiveBufferSize), with at most `capacity` bytes stored in
// `buffer`; <= 0 when none was waiting or the receive failed. `sender`, when
// given, receives the sender's address (host byte order).
int UdpReceive(int sock, QByteArray* buffer, int capacity, std::uint32_t* sender = nullptr);

// Waits up to ctx.UdpWaitTime ms (raised to 100 and kept so when below) for
// the first datagram from `expectedPeer`; datagrams from other addresses are
// dropped and the wait goes on, except that any sender counts when
// `expectedPeer` is a broadcast destination. The datagram's length (> 0) with
// at most `capacity` bytes in `buffer`, or -1 when none came in time.
// `otherPeer`, when given, is a second address whose datagrams count (a
// controller that answers from the address it was just given).
int UdpReceiveWait(CommContext& ctx, int sock, const QString& expectedPeer, QByteArray* buffer,
                   int capacity, std::uint32_t* sender = nullptr,
                   const QString& otherPeer = QString());
// The same within `waitMs` (at least 100), leaving every context alone.
int UdpReceiveWait(int sock, const QString& expectedPeer, QByteArray* buffer, int capacity,
                   int waitMs, std::uint32_t* sender = nullptr,
                   const QString& otherPeer = QString());

} // namespace quorlin
