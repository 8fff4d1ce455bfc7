// Where a stuck test stands: every thread's stack of this process and of the programs it
// started, printed on standard error by gdb when gdb is on PATH. A hang seen once in a long
// run is then a set of stacks to read, not a test name to guess from.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace corvan::testing {

// The processes whose parent is pid, and theirs, in the order /proc lists them.
std::vector<pid_t> DescendantProcesses(pid_t pid);

// Prints each process's command line and state, then every thread's stack, each gdb run
// killed after limit; prints one line and nothing else when gdb is not there.
void PrintProcessStacks(const std::vector<pid_t>& processes, std::chrono::seconds limit);

}  // namespace corvan::testing
