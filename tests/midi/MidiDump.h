// jack_midi_dump (from jackd2) as an independent receiver: started on the test's server, its
// printed lines parsed back into messages.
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

namespace corvan::testing {

class MidiDump {
 public:
  // Its port; the dump registers it under this name.
  static constexpr const char* kPort = "midi-monitor:input";

  MidiDump() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvan-midi-dump-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("no temporary file for jack_midi_dump");
    output_ = pattern;
    // Line-buffered, so each message is in the file as soon as it is printed.
    std::vector<std::string> args = {"/usr/bin/stdbuf", "-oL", "jack_midi_dump"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start jack_midi_dump");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(fd, 1);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fd);
  }

  ~MidiDump() {
    Stop();
    std::error_code ec;
    std::filesystem::remove(output_, ec);
  }

  // Ends the dump as a device that is unplugged: its port goes away.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Every message printed so far: each line "  time: xx xx xx ..." gives one.
  std::vector<std::vector<std::uint8_t>> Messages() const {
    std::vector<std::vector<std::uint8_t>> messages;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::istringstream words(line.substr(colon + 1));
      std::vector<std::uint8_t> message;
      std::string word;
      while (words >> word && word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
             std::isxdigit(static_cast<unsigned char>(word[1])))
        message.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
      if (!message.empty()) messages.push_back(std::move(message));
    }
    return messages;
  }

  std::vector<std::vector<std::uint8_t>> WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto messages = Messages();
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      messages = Messages();
    }
    return messages;
  }

 private:
  pid_t pid_ = -1;
  std::string output_;
};

}  // namespace corvan::testing
