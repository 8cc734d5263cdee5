/*
 * Returns steady_clock milliseconds, which never go backwards, so deadline arithmetic is
 * unaffected by changes to the wall clock.
 */
#include "pollclient.h"

#include <chrono>

namespace quorlin {

qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace quorlin
