// Fixtures for the corvan-patch tests: a folder of their own, the small patches the cases need
// (made here from the device table's default patch), and the real program run as a child
// process under a time limit, its output and status kept.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/Memory.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchImage.h"
#include "tests/support/TempFolder.h"

namespace corvan::testing {

inline void WriteBytes(const std::string& path, const Bytes& bytes) { WriteFileBytes(path, bytes); }
inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}
inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The default patch: correct in every respect.
inline PatchImage CorrectPatch() { return device::ImageFromMemory(device::DefaultMemory()); }

// The default patch with one change, the checksums made right again (so that the change is the
// patch's only fault).
template <class Change>
PatchImage Changed(Change change) {
  PatchImage image = CorrectPatch();
  change(image);
  RecomputeChecksums(image);
  return image;
}

inline PatchImage WrongChecksumPatch() {
  PatchImage image = CorrectPatch();
  image[kFirstChecksumIndex] = (image[kFirstChecksumIndex] + 5) & 0x7F;
  return image;
}

// The image as the editor reads a file of these bytes: a short one filled with 26.
inline PatchImage ReadAsEditor(const Bytes& bytes) {
  PatchImage image;
  for (int i = 1; i <= kPatchSize; ++i)
    image[i] = static_cast<std::size_t>(i) <= bytes.size() ? bytes[static_cast<std::size_t>(i - 1)] : kShortFileFill;
  return image;
}

struct RunResult {
  int status = -1;  // the exit status; -1 when killed (also by the time limit)
  std::string out;
  std::string err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program with args, standard input from /dev/null; killed after the time limit so
// that a hang fails instead of stalling. Standard output goes to stdoutPath where one is given
// (a full device, a full file system), and is then not kept.
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::seconds limit = std::chrono::seconds(30), const std::string& stdoutPath = "") {
  TempFolder folder;
  const std::string outPath = stdoutPath.empty() ? folder.Path("out") : stdoutPath, errPath = folder.Path("err");
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdoutPath.empty()) result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  return result;
}

// A command of corvan-patch run in-process: its status and what it wrote on each stream.
struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

template <class Command>
Output Capture(Command command) {
  std::ostringstream out, err;
  Output o;
  o.status = command(out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace corvan::testing
