#pragma once

namespace quorlin::test {

// A UDP port on no address that nobody holds just now, from the system's
// ephemeral range: tests that run side by side never pick the same one
// while it is held.
int FreeUdpPort();

} // namespace quorlin::test
