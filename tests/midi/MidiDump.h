// jack_midi_dump (from jackd2) as an independent receiver: started on the test's server, its
// printed lines parsed back into messages. It is watched and stopped from outside this process
// only, so that it may be started again after the test restarted its server (see JackServer).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "JackTool.h"

namespace corvan::testing {

class MidiDump {
 public:
  // Its port; the dump registers it under this name.
  static constexpr const char* kPort = "midi-monitor:input";

  // Returns once the dump listens. It registers its port before it activates its client, and the
  // port of a client that is not active yet takes no connection (an output opening on it stays
  // closed); so the port must first take one from outside.
  // With frameTimes, each line starts with the event's frame time since the dump started
  // (jack_midi_dump -a) instead of its offset in the period.
  explicit MidiDump(bool frameTimes = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvan-midi-dump-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("no temporary file for jack_midi_dump");
    output_ = pattern;
    // Line-buffered, so each message is in the file as soon as it is printed.
    std::vector<std::string> args = {"stdbuf", "-oL", "jack_midi_dump"};
    if (frameTimes) args.push_back("-a");
    pid_ = Start(args, fd);
    ::close(fd);
    if (pid_ < 0) throw std::runtime_error("cannot start jack_midi_dump");
    if (!WaitUntilListening()) {
      Stop();
      throw std::runtime_error("jack_midi_dump did not start listening");
    }
  }

  ~MidiDump() {
    Stop();
    std::error_code ec;
    std::filesystem::remove(output_, ec);
  }

  // Ends the dump as a device that is unplugged: its port goes away.
  void Stop() {
    End(pid_);
    pid_ = -1;
  }

  // A message with the time printed before it.
  struct Timed {
    std::uint64_t time = 0;
    std::vector<std::uint8_t> bytes;
  };

  // Every message printed so far: each line "  time: xx xx xx ..." gives one.
  std::vector<Timed> TimedMessages() const {
    std::vector<Timed> messages;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      Timed message;
      try {
        message.time = std::stoull(line.substr(0, colon));
      } catch (const std::exception&) {
        continue;
      }
      std::istringstream words(line.substr(colon + 1));
      std::string word;
      while (words >> word && word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
             std::isxdigit(static_cast<unsigned char>(word[1])))
        message.bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
      if (!message.bytes.empty()) messages.push_back(std::move(message));
    }
    return messages;
  }

  std::vector<std::vector<std::uint8_t>> Messages() const {
    std::vector<std::vector<std::uint8_t>> messages;
    for (Timed& message : TimedMessages()) messages.push_back(std::move(message.bytes));
    return messages;
  }

  std::vector<Timed> WaitForTimed(std::size_t count,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto messages = TimedMessages();
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      messages = TimedMessages();
    }
    return messages;
  }

  std::vector<std::vector<std::uint8_t>> WaitFor(std::size_t count,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto messages = Messages();
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      messages = Messages();
    }
    return messages;
  }

 private:
  // Starts a program with its output going to out (or nowhere) and nothing else open to it; it
  // ends with this process.
  static pid_t Start(std::vector<std::string> args, int out = -1) {
    args[0] = FindJackProgram(args[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(out >= 0 ? out : null, 1);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // SIGINT, which jackd2's tools take to close their client cleanly: killed by SIGTERM while a
  // period runs, a client leaves a synchronous server waiting ten client timeouts for it. Only
  // one: a second one could break into libjack's exchange with the server while the client
  // closes, which leaves the server waiting just the same. SIGKILL after ten seconds.
  static void End(pid_t pid) {
    if (pid <= 0) return;
    WaitUntilCatching(pid, SIGINT);
    ::kill(pid, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // jackd2's tools install their handler for SIGINT only once their client is active, and the
  // port they register before that already takes a connection. A SIGINT before the handler ends
  // the tool where it stands, its client active and in the middle of a period, and a
  // synchronous server then waits ten client timeouts (20 s) for that period, answering no
  // client meanwhile. So a tool is ended, or used, only once it catches SIGINT (its SigCgt in
  // /proc); false when it ended or did not get there in time.
  static bool WaitUntilCatching(pid_t pid, int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const unsigned long long bit = 1ull << (signal - 1);
    for (;;) {
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      if (!status) return false;
      for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The connection comes from a sequencer whose one note lies beyond its loop, so it sends
  // nothing; its port, and with it the connection, goes when it ends. A sequencer that could not
  // reach the server ends at once, and another one is started.
  bool WaitUntilListening() const {
    const std::string source = "corvan-dump-check-" + std::to_string(::getpid());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t sequencer = -1;
    bool listening = false;
    while (!listening && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (sequencer > 0 && ::waitpid(sequencer, &status, WNOHANG) == sequencer) sequencer = -1;
      if (sequencer <= 0) sequencer = Start({"jack_midiseq", source, "48000", "48000", "60", "1"});
      // Only a sequencer that is wholly there is connected, and ended: see WaitUntilCatching.
      listening =
          sequencer > 0 && WaitUntilCatching(sequencer, SIGINT, std::chrono::seconds(2)) && Connected(source + ":out");
      if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    End(sequencer);
    return listening;
  }

  // Whether jack_connect connected the port to the dump's. A jack_connect that does not end has
  // done its work and waits in its close (libjack's, see JackTool.h): the graph tells then.
  static bool Connected(const std::string& from) {
    const JackToolRun run = RunJackTool({"jack_connect", from, kPort}, std::chrono::seconds(10));
    if (run.ended) return run.exitCode == 0;
    const JackToolRun listed = RunJackToolRetried({"jack_lsp", "--connections", from});
    return listed.out.find(std::string("   ") + kPort) != std::string::npos;
  }

  pid_t pid_ = -1;
  std::string output_;
};

}  // namespace corvan::testing
