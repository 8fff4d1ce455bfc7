/*
 * Finds the descendants of a process from one pass over /proc, and runs gdb on each process it is
 * given, one after another. The helpers read what /proc says of a process and give default or
 * empty values when it has ended meanwhile, so a process that vanishes midway is no error. Each
 * gdb run is polled until it ends or its time is up, and is then reaped before the next one
 * starts. Headings and gdb's output share standard error, which keeps them in order.
 */
#include "ProcessStacks.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "JackTool.h"

extern "C" char** environ;

namespace corvan::testing {
namespace {

struct ProcessInfo {
  pid_t parent = -1;
  char state = '?';
};

// /proc/PID/stat: "pid (comm) state ppid ...", where comm may hold spaces and parentheses.
ProcessInfo ReadInfo(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ProcessInfo info;
  const auto close = stat.rfind(')');
  // For "7 (a) b) S 42 ..." the last parenthesis is the one that closes the name: the state stands
  // 2 after it and the parent's number starts 4 after it. An empty or short file leaves parent -1
  // and state '?'.
  if (close == std::string::npos || close + 4 >= stat.size()) return info;
  info.state = stat[close + 2];
  info.parent = static_cast<pid_t>(std::strtol(stat.c_str() + close + 4, nullptr, 10));
  return info;
}

std::string CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The kernel ends each argument with a zero byte, which would end the text at the program's name
  // when printed with %s.
  for (char& c : line)
    if (c == '\0') c = ' ';
  return line;
}

}  // namespace

std::vector<pid_t> DescendantProcesses(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> all;  // process, parent
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      const pid_t p = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      // Names that are not numbers, such as "self", give 0 and are passed over.
      if (p > 0) all.emplace_back(p, ReadInfo(p).parent);
    }
    ::closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> parents = {pid};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    for (const auto& [p, pp] : all)
      if (pp == parent) {
        found.push_back(p);
        parents.push_back(p);
      }
  }
  return found;
}

void PrintProcessStacks(const std::vector<pid_t>& processes, std::chrono::seconds limit) {
  std::string gdb;
  try {
    gdb = FindJackProgram("gdb");
  } catch (const std::exception&) {
    std::fprintf(stderr, "[ STACKS ] gdb is not on PATH: no stacks\n");
    return;
  }
  // Under Yama's ptrace scope a child may attach to its parent only when asked to.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  for (const pid_t pid : processes) {
    std::fprintf(stderr, "[ STACKS ] process %d (%c): %s\n", static_cast<int>(pid), ReadInfo(pid).state,
                 CommandLine(pid).c_str());
    std::fflush(stderr);
    std::string target = std::to_string(pid);
    std::vector<std::string> args = {
        gdb, "-p", target, "-batch", "-nx", "-ex", "info threads", "-ex", "thread apply all bt"};
    // These pointers lead into args, which must stay unchanged until posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Sends gdb's standard output to standard error.
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) continue;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // 0 means still running; the child's number or an error ends the loop.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::fprintf(stderr, "[ STACKS ] gdb did not end within %lld s\n", static_cast<long long>(limit.count()));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

}  // namespace corvan::testing
