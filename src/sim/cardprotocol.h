#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// The protocol as the controller card reads it. The sender has its own copy
// of these numbers; the simulator keeps this one apart so that a wrong value
// on the sending side shows up as a refused frame instead of agreeing with
// itself.
namespace quorlin::card {

// Big-endian fields of a received message; a byte past its end reads as 0.
inline int u8(const QByteArray& b, qsizetype i) {
    return i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
}
inline int u16(const QByteArray& b, qsizetype i) {
    return u8(b, i) << 8 | u8(b, i + 1);
}

// Leads every parameter-block and network-settings write: "QNWG".
inline constexpr std::array<std::uint8_t, 4> kWriteGuard{0x51, 0x4E, 0x57, 0x47};
// Asks for the parameter block over the network: "QNRM".
inline constexpr std::array<std::uint8_t, 4> kReadMarker{0x51, 0x4E, 0x52, 0x4D};

// The card's UDP ports.
inline constexpr int kUdpCommandPort = 11026;
inline constexpr int kUdpParamPort = 11025;
inline constexpr int kUdpNetworkPort = 11024;

// Command codes in serial headers and UDP command datagrams.
enum Command : std::uint8_t {
    CmdParams = 0,
    CmdPower = 4, // also the schedule
    CmdList = 6,
    CmdBrightness = 7,
    CmdTime = 8,
    CmdPicture = 14, // also the clock records
    CmdNetwork = 15,
};

} // namespace quorlin::card
