#pragma once

#include <QtGlobal>

#include <algorithm>

namespace quorlin {

// How much a send of one screen puts on the wire, with the stored frame
// counts (RecountFrames first for a full send). The time is the line time at
// the screen's baud rate plus the waits for the acknowledgements; on the
// network every datagram is answered before the next one goes, so the time
// is the datagrams' exchanges.
struct SendEstimate {
    bool network = false;
    int baud = 0;
    int pictures = 0;
    int clockSets = 0;
    int clockRecords = 0;
    int listBlocks = 0;
    qint64 bytes = 0;       // bytes written to the line, or datagram bytes sent
    int answers = 0;        // acknowledgements waited for (network: datagrams sent)
    int pictureAnswers = 0; // of them, those of the picture transfers
    qint64 lineMs = 0;      // bytes x 10 / baud (serial), the datagrams' bytes (network)
    qint64 answerMs = 0;    // the acknowledgement waits
    qint64 worstMs = 0;     // every answer taking its whole reply wait
    qint64 Milliseconds() const { return lineMs + answerMs; }
};

// What a send has measured so far, for its time left.
struct SendPace {
    qint64 bytesDone = 0;   // bytes of the transfers answered so far
    qint64 bytesTotal = 0;  // every byte the send puts on the wire
    qint64 elapsedMs = 0;   // since the send started
    int answered = 0;       // transfers answered so far
    qint64 estimateMs = -1; // the estimate's time for the whole send, -1 without one
};

// The time left in ms. Once a transfer has been answered it is the bytes
// still to go at the rate this send measured (bytes answered per elapsed
// ms): a nominal rate is far off for a controller that stores every
// datagram before it answers. Before that the estimate's time, or -1
// (unknown).
inline qint64 MeasuredMsLeft(const SendPace& p) {
    if (p.answered > 0 && p.bytesDone > 0) {
        const qint64 left = std::max<qint64>(0, p.bytesTotal - p.bytesDone);
        return left * std::max<qint64>(p.elapsedMs, 1) / p.bytesDone;
    }
    return p.estimateMs >= 0 ? p.estimateMs : -1;
}

} // namespace quorlin
