#include "JackServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "JackTool.h"
#include "midi/JackOutput.h"

namespace corvan::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr auto kStopLimit = std::chrono::seconds(5);
// Other runs on a shared machine (another engineer's tests, the real binary's tests, a
// benchmark) each hold the turn for seconds to half a minute; several of them at once, each asking
// as often as this process, can keep it waiting for minutes without anything being stuck.
constexpr auto kTurnLimit = std::chrono::seconds(300);

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Asked from outside, so that no client of this process meets the server first.
bool TakesClients(const std::string& name) {
  // A try that did not end counts as a no; the caller asks again.
  const std::vector<std::string> answer = Lines(RunJackTool({"jack_wait", "--server", name, "--check"}).out);
  return std::find(answer.begin(), answer.end(), "running") != answer.end();
}

// What jackd said, less its banner.
std::string LastLines(const std::string& path, std::size_t count) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  const char* banner[] = {"jackdmp", "Copyright", "WARRANTY", "free software", "conditions", "message buffer overruns"};
  for (std::string line; std::getline(in, line);) {
    const bool isBanner = std::any_of(std::begin(banner), std::end(banner),
                                      [&](const char* word) { return line.find(word) != std::string::npos; });
    if (!line.empty() && !isBanner) lines.push_back(line);
  }
  std::string text;
  for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) text += " | " + lines[i];
  return text;
}

std::filesystem::path TurnFile() {
  return std::filesystem::temp_directory_path() / ("corvan-jackd-" + std::to_string(::getuid()) + ".lock");
}

std::string LogFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("corvan-jackd-" + name + "-" + std::to_string(::getpid()) + ".log"))
      .string();
}

std::atomic<std::chrono::steady_clock::rep> gTurnTaken{0};
std::atomic<bool> gWaitingForTurn{false};

// The log of the server holding the turn, for a watchdog's last words.
std::mutex gLogMutex;
std::string gRunningLog;

void SetRunningLog(const std::string& path) {
  const std::lock_guard<std::mutex> lock(gLogMutex);
  gRunningLog = path;
}

}  // namespace

std::chrono::steady_clock::time_point LastJackTurnTaken() {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(gTurnTaken.load()));
}

bool WaitingForJackTurn() { return gWaitingForTurn.load(); }

std::string RunningJackServerLog(std::size_t lines) {
  const std::lock_guard<std::mutex> lock(gLogMutex);
  return gRunningLog.empty() ? std::string() : LastLines(gRunningLog, lines);
}

JackServer::JackServer(std::string name, Timing timing) : timing_(timing) {
  // The lock goes with this process, however it ends.
  turnLock_ = ::open(TurnFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (turnLock_ < 0) throw std::runtime_error("cannot open " + TurnFile().string());
  // Within one ctest run the JACK tests never wait here (they share a resource lock); a test of
  // another run on the machine may hold the turn for a while, but not for ever.
  const auto turnDeadline = Clock::now() + kTurnLimit;
  gWaitingForTurn.store(true);
  while (::flock(turnLock_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > turnDeadline) {
      const bool busy = errno == EWOULDBLOCK;
      gWaitingForTurn.store(false);
      ::close(turnLock_);
      throw std::runtime_error(
          busy ? "another JACK test kept its server for " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kTurnLimit).count()) + " s (" +
                     TurnFile().string() + ")"
               : "cannot lock " + TurnFile().string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  gTurnTaken.store(Clock::now().time_since_epoch().count());
  gWaitingForTurn.store(false);
  std::vector<std::string> names;
  if (!name.empty())
    names.push_back(std::move(name));
  else
    for (int i = 0; i < kNames; ++i) names.push_back("corvan-test-" + std::to_string(i));

  std::string failures;
  for (const std::string& candidate : names) {
    name_ = candidate;
    log_ = LogFile(name_);
    try {
      Start();
      SetRunningLog(log_);
      return;
    } catch (const std::exception& e) {
      failures += std::string(failures.empty() ? "" : "; ") + e.what();
      std::error_code ec;
      std::filesystem::remove(log_, ec);
    }
  }
  ::close(turnLock_);
  throw std::runtime_error(failures);
}

JackServer::~JackServer() {
  SetRunningLog({});
  Stop();
  std::error_code ec;
  std::filesystem::remove(log_, ec);
  if (turnLock_ >= 0) ::close(turnLock_);
}

void JackServer::Start() {
  if (Running()) return;
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

  // Synchronous, with a generous client timeout: in jackd's default asynchronous mode a period
  // that a client finishes late is overwritten by the next one, so on a busy machine (the tests
  // beside a build, on two cores) MIDI between two clients was lost whenever jackd reported an
  // xrun (4 of 12 bursts of 5,000 messages lost 1,000 or more). Now each period waits until every
  // client has run, for up to ten client timeouts, and a loaded machine only slows the periods.
  // The price: a client killed in the middle of a period holds the server for those 20 s, so
  // test clients are ended cleanly (jackd2's tools by SIGINT). The tests of what an xrun does
  // ask for the asynchronous server.
  std::vector<std::string> args = {FindJackProgram("jackd"), "--no-realtime"};
  // On a synchronous server an xrun is a period late, not lost: the outputs this process makes
  // send each block once, as the tests count them (programs the tests start decide for
  // themselves).
  JackOutput::SendAgainAfterXrunsByDefault(timing_ == Timing::Asynchronous);
  if (timing_ == Timing::Synchronous) args.insert(args.end(), {"--sync", "--timeout", "2000"});
  args.insert(args.end(), {"--name", name_, "-d", "dummy", "-r", "48000", "-p", "256", "-C", "0", "-P", "0"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (log >= 0) ::close(log);
    throw std::runtime_error("cannot start jackd");
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (log >= 0) ::close(log);
  pid_ = pid;

  const auto deadline = Clock::now() + kStartLimit;
  while (!TakesClients(name_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("jackd " + name_ + " ended at start:" + LastLines(log_, 3));
    }
    if (Clock::now() > deadline) {
      Stop();
      throw std::runtime_error("jackd " + name_ + " did not take clients in time:" + LastLines(log_, 3));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void JackServer::Stop() {
  if (!Running()) return;
  const auto deadline = Clock::now() + kStopLimit;
  auto nextTerm = Clock::now();
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    if (Clock::now() >= nextTerm) {
      // A test may have stopped it (SIGSTOP); a stopped process takes no SIGTERM.
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGTERM);
      nextTerm = Clock::now() + std::chrono::milliseconds(100);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
}

std::vector<std::string> JackServer::Ports() const {
  if (!Running()) return {};
  return Lines(RunJackToolRetried({"jack_lsp", "--server", name_}).out);
}

bool JackServer::WaitForPort(const std::string& fullName, bool present, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::vector<std::string> ports = Ports();
    if ((std::find(ports.begin(), ports.end(), fullName) != ports.end()) == present) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace corvan::testing
