#pragma once

#include <QtGlobal>

namespace quorlin {

// How much a send of one screen puts on the wire, with the stored frame
// counts (RecountFrames first for a full send). The time is the line time at
// the screen's baud rate plus the waits for the acknowledgements.
struct SendEstimate {
    bool network = false;
    int baud = 0;
    int pictures = 0;
    int clockSets = 0;
    int clockRecords = 0;
    int listBlocks = 0;
    qint64 bytes = 0;    // bytes written to the line, or datagram bytes sent
    int answers = 0;     // acknowledgements waited for
    qint64 lineMs = 0;   // bytes x 10 / baud (serial)
    qint64 answerMs = 0; // the acknowledgement waits
    qint64 Milliseconds() const { return lineMs + answerMs; }
};

} // namespace quorlin
