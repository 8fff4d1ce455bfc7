// A JACK server for tests: jackd with the dummy backend (no sound card), under a server name that
// no other running test uses, so that tests run in parallel; stopped by its process id when the
// object goes. It runs synchronously unless told otherwise: a period ends only when every client
// has run in it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace corvan::testing {

// When this process last got its turn on a JACK server (see JackServer): a test's own time
// starts there, not while it waited for a test of another run on the machine.
std::chrono::steady_clock::time_point LastJackTurnTaken();

// Whether this process waits for its turn now: that wait has a bound and a message of its own
// (kTurnLimit), and is no test's own time either.
bool WaitingForJackTurn();

// The last lines of the log of this process's running server, or "" when none runs.
std::string RunningJackServerLog(std::size_t lines);

class JackServer {
 public:
  // Asynchronous is jackd's own default, the one users mostly run: a period starts on time
  // whether or not every client finished the last one, and a client that did not is an xrun.
  // The JACK outputs this process makes from the start on send again after an xrun on an
  // asynchronous server only (JackOutput::SendAgainAfterXrunsByDefault).
  enum class Timing { Synchronous, Asynchronous };

  // jackd2 1.9.21 keeps every server of a user in one registry, and while one server starts or
  // stops, clients fail to connect to the others (measured: 12 of 93 connections). So the
  // servers of the tests take turns: each JackServer holds one lock file of the user for its
  // whole life, and a second one, in this or another process, waits for it. (In ctest, give
  // JACK tests the RESOURCE_LOCK "corvan_jackd" as well, so that a waiting test holds no job.)
  //
  // The registry has eight places and gives one back only when its server ends cleanly or a
  // server of the same name starts again, so the tests use the names "corvan-test-0" up to
  // "corvan-test-<kNames - 1>", the first one that starts: a killed server blocks nothing for long.
  static constexpr int kNames = 4;

  // Waits for its turn and starts the server (see Start), under the given name or the first of
  // the tests' names that starts.
  explicit JackServer(std::string name = {}, Timing timing = Timing::Synchronous);
  // Stops the server if it still runs and gives the turn to the next.
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Starts jackd, sets JACK_DEFAULT_SERVER so that every JACK client of this process and of the
  // programs it starts reaches this server, and waits until the server takes clients. Throws
  // std::runtime_error, with jackd's last words, when it cannot be started. jackd also ends when
  // the thread that started it ends, so a crashed test leaves no server behind.
  //
  // Restarting after Stop: while any client that this process opened on the stopped server is
  // still open, libjack keeps that server's state for the whole process, and a client opened
  // meanwhile on the new server is broken (it may crash when closed). So close this process's
  // clients of the old server first, or watch the new one only from outside (WaitForPort).
  void Start();
  // SIGTERM (repeated: jackd now and then misses one), SIGKILL after a few seconds; returns
  // when the process is gone.
  void Stop();
  bool Running() const { return pid_ > 0; }

  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }

  // The server's ports as a separate program (jack_lsp) lists them, so that watching opens no
  // client in this process.
  std::vector<std::string> Ports() const;
  bool WaitForPort(const std::string& fullName, bool present,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string name_;
  Timing timing_;
  int turnLock_ = -1;
  pid_t pid_ = -1;
  std::string log_;
};

}  // namespace corvan::testing
