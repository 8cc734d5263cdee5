#pragma once

#include <QtGlobal>

#include <poll.h>

#include <vector>

namespace quorlin {

qint64 monotonicMs();

// One link of the virtual controller, driven by the single poll() loop.
class PollClient {
public:
    virtual ~PollClient() = default;
    virtual void addPollFds(std::vector<pollfd>& fds, qint64 now) = 0;
    // Called for every descriptor that this client added and that has events.
    virtual void onPoll(const pollfd& fd, qint64 now) = 0;
    // Earliest monotonic time at which onTime must run, or -1.
    virtual qint64 nextDeadline() const = 0;
    virtual void onTime(qint64 now) = 0;
};

} // namespace quorlin
