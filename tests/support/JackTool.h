// jackd2's command-line tools (jack_lsp, jack_wait, jack_connect, ...) run from tests, each
// within a bound. A tool is a JACK client of its own, and jackd2 1.9.21's libjack can leave one
// waiting for ever in jack_client_close after its work is done (see midi/JackClientClose.h), so
// no test waits for a tool without end: one that has not ended in time is killed, and is tried
// again where its work can be done twice.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace corvan::testing {

struct JackToolRun {
  bool ended = false;  // false: killed after the bound
  int exitCode = -1;   // when it ended: its exit status, or -1 when a signal ended it
  std::string out;     // what it printed on standard output (standard error goes nowhere)
};

// The program is looked up on PATH; throws std::runtime_error when it is not there.
JackToolRun RunJackTool(std::vector<std::string> args, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs a tool whose work may be done again until it ends, up to three times; throws
// std::runtime_error naming the tool when no try ended in time.
JackToolRun RunJackToolRetried(const std::vector<std::string>& args,
                               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Full path of a program on PATH; throws std::runtime_error naming jackd2's package when missing.
std::string FindJackProgram(const std::string& name);

}  // namespace corvan::testing
