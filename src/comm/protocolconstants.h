#pragma once

#include <array>
#include <cstdint>

namespace quorlin {

// Four bytes the controller requires at the start of every parameter-block
// and network-settings write ("QNWG").
inline constexpr std::array<std::uint8_t, 4> kWriteGuard{0x51, 0x4E, 0x57, 0x47};
// Four bytes that ask a controller for its parameter block over the network ("QNRM").
inline constexpr std::array<std::uint8_t, 4> kReadMarker{0x51, 0x4E, 0x52, 0x4D};

// Controller ports of the network protocol.
inline constexpr int kUdpCommandPort = 11026;
inline constexpr int kUdpParamPort = 11025;
inline constexpr int kUdpNetworkPort = 11024;

// Serial command codes.
enum ComCommand : std::uint8_t {
    CmdParams = 0,
    CmdPower = 4, // also the schedule
    CmdList = 6,
    CmdBrightness = 7,
    CmdTime = 8,
    CmdPicture = 14, // also the clock records
    CmdNetwork = 15,
};

} // namespace quorlin
