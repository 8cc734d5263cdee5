#pragma once

#include <sys/types.h>

namespace quorlin::test {

// Processes of process group `group` still running. A zombie has ended:
// whoever reaps it is not the test's to wait for.
int RunningInGroup(pid_t group);

// Waits up to `waitMs` for the group to have no running process; true then.
bool GroupEnds(pid_t group, int waitMs = 10000);

} // namespace quorlin::test
