/*
 * Runs a JACK command line program as a child process, collects its standard output and gives up
 * on it after a time limit. A run finds the program on PATH, spawns it with a pipe, reads until
 * the output ends and then waits for the exit; a child that overruns is killed and reaped. The
 * retrying variant repeats only runs that did not end.
 */
#include "JackTool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

// POSIX leaves this declaration to the program. Passing it on gives the child the
// JACK_DEFAULT_SERVER set in this process.
extern "C" char** environ;

namespace corvan::testing {

std::string FindJackProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current folder: ":/usr/bin" tries "./name" first.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " not found on PATH (Debian package jackd2)");
}

// args needs at least the program's name, which is replaced by its full path.
JackToolRun RunJackTool(std::vector<std::string> args, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  args[0] = FindJackProgram(args[0]);
  std::vector<char*> argv;
  // These point into args, which must stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps the pipe's own ends out of the child; the copy made as descriptor 1 loses
  // that flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + args[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot run " + args[0]);
  }
  JackToolRun run;
  const auto deadline = Clock::now() + limit;
  bool open = true;
  int status = 0;
  for (;;) {
    // Asked only after the output has ended, so nothing still in the pipe is missed.
    if (!open && ::waitpid(pid, &status, WNOHANG) == pid) {
      run.ended = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (!open) {
      // Output closed, process not gone yet.
      ::usleep(2000);
      continue;
    }
    pollfd fd{out[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the output; a read error is treated the same way.
    if (n <= 0)
      open = false;
    else
      run.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (!run.ended) {
    // It had no period to finish: a tool stuck in its close has left the graph already.
    ::kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie stays. The result keeps the output read so far.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return run;
  }
  // -1 stands for an end by a signal.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A non-zero exit code still counts as ended and is returned at once. With a limit of 1000 ms the
// tries take about 3 s before it throws.
JackToolRun RunJackToolRetried(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    JackToolRun run = RunJackTool(args, limit);
    if (run.ended) return run;
  }
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
  throw std::runtime_error(line + " did not end within " + std::to_string(limit.count()) + " ms, three times");
}

}  // namespace corvan::testing
