// A bound on each test of a GoogleTest program, below ctest's timeout: a test still running after
// it is named on standard error, and the program ends at once with a failure, instead of standing
// still until ctest kills it without a word. Each wait in the tests has a bound of its own; this
// one catches what they do not. A test's time stands still while it waits for its turn on a
// JACK server (a test or benchmark of another run on the machine may hold it), and starts again
// when it gets it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JackServer.h"
#include "ProcessStacks.h"

namespace corvan::testing {

class TestWatchdog : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    Watch().Start(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { Watch().Stop(); }

  // Appends the watchdog to the program's listeners; returns true so that it can start a
  // static's initialiser.
  static bool Install(std::chrono::seconds limit) {
    Watch().limit = limit;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog);
    return true;
  }

 private:
  // Made once and never destroyed: its thread outlives the listeners, which GoogleTest deletes
  // at the program's end.
  struct Watcher {
    std::chrono::seconds limit{60};
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    std::chrono::steady_clock::time_point deadline;
    bool running = false;

    Watcher() {
      std::thread([this] { Run(); }).detach();
    }
    void Start(std::string test) {
      const std::lock_guard<std::mutex> lock(mutex);
      name = std::move(test);
      deadline = std::chrono::steady_clock::now() + limit;
      running = true;
      changed.notify_all();
    }
    void Stop() {
      const std::lock_guard<std::mutex> lock(mutex);
      running = false;
      changed.notify_all();
    }
    [[noreturn]] void Run() {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return running; });
        if (changed.wait_until(lock, deadline, [&] { return !running; })) continue;
        // The time spent waiting for the turn on a JACK server is not the test's own: that wait
        // ends with a message of its own.
        if (WaitingForJackTurn()) {
          deadline = std::chrono::steady_clock::now() + limit;
          continue;
        }
        if (const auto taken = LastJackTurnTaken(); taken + limit > deadline) {
          deadline = taken + limit;
          continue;
        }
        std::fprintf(stderr, "\n[ WATCHDOG ] %s still running after %lld s: ended as a failure\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        if (const std::string log = RunningJackServerLog(12); !log.empty())
          std::fprintf(stderr, "[ WATCHDOG ] its JACK server's log:%s\n", log.c_str());
        std::fflush(stderr);
        // Within ctest's 120 s: this process and the first programs it started, 12 s each at most.
        std::vector<pid_t> processes = {::getpid()};
        for (const pid_t child : DescendantProcesses(::getpid())) processes.push_back(child);
        if (processes.size() > 4) processes.resize(4);
        PrintProcessStacks(processes, std::chrono::seconds(12));
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  };
  static Watcher& Watch() {
    static Watcher* watcher = new Watcher;
    return *watcher;
  }
};

// Far longer than any JACK test takes, well below ctest's 120 s.
inline const bool kJackTestWatchdog = TestWatchdog::Install(std::chrono::seconds(60));

}  // namespace corvan::testing
