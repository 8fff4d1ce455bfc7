// Fixtures for patch-file tests: a folder of their own, a correct sample patch, byte helpers,
// faults that bind root too (a file size limit, a child process with fewer rights) and a
// watchdog for what could hang.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchImage.h"
#include "tests/support/TempFolder.h"

namespace corvan::testing {

// A correct patch whose every data nibble differs from its neighbours': headers, address
// fields, end bytes, correct checksums, algorithm field 0, and as the third message a
// data-set message. seed varies the data.
inline PatchImage SamplePatch(int seed = 0) {
  PatchImage image;
  auto header = [&](int start, std::int32_t address) {
    int i = start;
    for (std::uint8_t b : kExclusiveHeader) image[i++] = b;
    for (std::uint8_t b : AddressField(address)) image[i++] = b;
  };
  header(kFirstMessage.first, 0);
  header(kSecondMessage.first, 244);
  for (int i = 10; i <= 253; ++i) image[i] = (i * 7 + seed) % 16;
  for (int i = 265; i <= 408; ++i) image[i] = (i * 5 + seed) % 16;
  image[12] = 0;
  image[13] = 0;
  image[kFirstMessage.last] = kEndOfExclusive;
  image[kSecondMessage.last] = kEndOfExclusive;
  const Bytes third = BuildDataSetMessage(AddressField(2), 0);
  for (int i = 0; i < 13; ++i) image[kThirdMessage.first + i] = third[static_cast<std::size_t>(i)];
  RecomputeChecksums(image);
  return image;
}

inline Bytes SamplePatchBytes(int seed = 0) { return SamplePatch(seed).Bytes(); }

// Runs work in a child process and returns its exit code (128 + the signal when killed).
// The child never returns into the test runner.
inline int RunInChild(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = 255;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// The exit code RunWithin gives for work that did not end in time.
inline constexpr int kTimedOut = 128 + SIGALRM;

// Runs work in a child process under a watchdog: work that hangs (a pipe that waits for a
// reader for ever) is killed after seconds and gives kTimedOut, so the test fails instead of
// stalling.
inline int RunWithin(unsigned seconds, const std::function<int()>& work) {
  return RunInChild([&] {
    struct sigaction fatal {};
    fatal.sa_handler = SIG_DFL;
    ::sigaction(SIGALRM, &fatal, nullptr);
    ::alarm(seconds);
    return work();
  });
}

// Limits the size of files this process writes, the way a full disk cuts a write short,
// and binds root too. SIGXFSZ is ignored meanwhile, so the write fails with EFBIG instead of
// ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &savedAction_);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &savedAction_, nullptr);
  }

 private:
  struct rlimit saved_ {};
  struct sigaction savedAction_ {};
};

// In a child process, gives up root's rights (to the user nobody) so that folder modes bind.
// Returns false where that is impossible.
inline bool DropRoot() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// In a child process run as root, becomes the user uid with primary group gid and the given
// supplementary groups. Returns false where that is impossible.
inline bool BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// The inode and link count of path, to see that a save kept the file itself.
struct FileIdentity {
  ino_t inode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

inline FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return {st.st_ino, st.st_nlink, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

}  // namespace corvan::testing
