// corvan-device: the simulated Corvan on a MIDI port of its own. It prints one line for each
// exclusive message it receives and, when asked, saves its memory as a patch file at the end.
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction and sigset_t are POSIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "AlsaDeviceInput.h"
#include "corvan/Version.h"
#include "device/SimulatedDevice.h"
#include "DeviceInput.h"
#include "JackDeviceInput.h"
#include "protocol/FileError.h"
#include "tools/corvan-device/MessageLines.h"

namespace corvan::tools {
namespace {

constexpr int kExitFailed = 1;  // the run went wrong: the server stopped, output or save failed
constexpr int kExitUsage = 2;   // bad usage, or nothing to listen on

constexpr const char* kDescription =
    "Runs a simulated Corvan on a MIDI port of its own and prints what it receives.\n"
    "\n"
    "On JACK it is the client corvan-device with the MIDI input port in (corvan-device:in); it\n"
    "never starts a JACK server. Without a JACK server it uses the ALSA sequencer, where there\n"
    "is one: the client corvan-device with the port in. With neither it ends with exit status 2.\n"
    "\n"
    "The device takes exactly what a Corvan is sent: exclusive messages with its header, a\n"
    "well-formed address (0 to 387), data nibbles 0 to 15 and a right checksum. It prints one\n"
    "line for each exclusive message received, flushed at once:\n"
    "  accepted   the parameters the message wrote, \"Pre-Amp Volume = 50\"\n"
    "  rejected   \"rejected: REASON (detail)\", REASON one of truncated, header, address,\n"
    "             length, data, checksum\n"
    "With --json each line is one JSON object instead:\n"
    "  {\"ok\": true, \"address\": A, \"nibbles\": N, \"params\": [{\"name\": ..., \"address\": a,\n"
    "   \"value\": v, \"text\": ..., \"label\": ...}, ...]}\n"
    "  {\"ok\": false, \"error\": REASON, \"bytes\": LENGTH, \"detail\": ...}\n"
    "where A is the first address written, N the count of data bytes, v a device value, and\n"
    "params lists in address order the parameters the message wrote completely (both nibbles).\n"
    "Notices (the port it listens on, lost input, errors) go to standard error.\n"
    "\n"
    "The device's memory starts all zero. Ctrl+C (SIGINT), SIGTERM or SIGHUP ends the program.";

constexpr const char* kFooter =
    "Exit status: 0 when ended by a signal (with the memory saved, given --save); 1 when the\n"
    "JACK server stopped, standard output could not be written or the save failed; 2 for bad\n"
    "usage, a --save FILE that cannot be a patch file, or no JACK server and no ALSA sequencer.";

volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

void Notice(const std::string& text) { std::fprintf(stderr, "corvan-device: %s\n", text.c_str()); }

// Refuses at the start what can never be saved, so a session is not lost at its end.
std::string SaveTargetProblem(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return "the file name is empty";
  std::error_code ec;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ELOOP) return "too many levels of symbolic links";
  } else if (S_ISDIR(st.st_mode)) {
    return "it is a folder";
  } else if (S_ISFIFO(st.st_mode)) {
    return "it is a FIFO, not a regular file";
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    return "it is a device, not a regular file";
  } else if (!S_ISREG(st.st_mode)) {
    return "it is not a regular file";
  }
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  return {};
}

// The one place the memory is written as a patch file; the device library writes it safely.
std::string SaveMemory(const device::SimulatedDevice& device, const std::string& path) {
  try {
    device.SavePatch(path);
  } catch (const EInOutError& e) {
    return e.what();
  }
  return {};
}

enum class System { Any, Jack, Alsa };

std::unique_ptr<DeviceInput> OpenInput(System system) {
  if (system != System::Alsa) {
    if (auto input = JackDeviceInput::Open()) return input;
    if (system == System::Jack) {
      Notice("no JACK server is running (corvan-device never starts one; start one with jackd or qjackctl)");
      return nullptr;
    }
  }
  if (auto input = AlsaDeviceInput::Open()) return input;
  Notice(system == System::Alsa ? "there is no ALSA sequencer (no /dev/snd/seq, or libasound cannot open it)"
                                : "nothing to listen on: no JACK server is running and there is no ALSA sequencer");
  return nullptr;
}

int Run(System system, bool json, const std::optional<std::string>& savePath) {
  if (savePath) {
    if (const std::string problem = SaveTargetProblem(*savePath); !problem.empty()) {
      Notice("cannot save to " + *savePath + ": " + problem);
      return kExitUsage;
    }
  }

  // The stop signals are taken only while the main thread waits, so none is missed between a
  // check and the wait; the threads libjack starts inherit the block and never take them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
  sigset_t waitMask;
  pthread_sigmask(SIG_BLOCK, &stopSignals, &waitMask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, s);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  // A reader that goes away must not end the device before it has saved.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<DeviceInput> input;
  try {
    input = OpenInput(system);
  } catch (const InputError& e) {
    Notice(e.what());
    return kExitUsage;
  }
  if (!input) return kExitUsage;

  device::SimulatedDevice device;
  bool outputFailed = false;
  device.SetListener([&](const device::Received& received) {
    if (outputFailed) return;
    std::string line = json ? JsonLine(received) : PlainLine(received);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
      outputFailed = true;
  });
  const InputSink sink{
      [&](std::span<const std::uint8_t> bytes) { device.Receive(bytes); },
      [&](std::uint64_t count) {
        // What was lost may have been inside a message: that one ends here, cut short.
        device.Flush();
        Notice(count ? std::to_string(count) + " bytes of input lost (the input queue was full)"
                     : "input lost (the input queue was full)");
      },
  };

  Notice("listening on " + input->Description() + (savePath ? "; saves to " + *savePath + " at the end" : ""));
  std::vector<pollfd> fds = input->Descriptors();
  int status = 0;
  while (stopSignal == 0) {
    // Woken at least this often, so that an input can tell a MIDI system gone without notice.
    const timespec check{0, 250'000'000};
    const int ready = ::ppoll(fds.data(), fds.size(), &check, &waitMask);
    if (ready < 0 && errno != EINTR) {
      Notice(std::string("cannot wait for input: ") + std::strerror(errno));
      status = kExitFailed;
      break;
    }
    input->Take(sink);
    if (outputFailed) {
      Notice(std::string("cannot write to standard output: ") + std::strerror(errno));
      status = kExitFailed;
      break;
    }
    if (const std::string gone = input->Gone(); !gone.empty()) {
      Notice(gone);
      status = kExitFailed;
      break;
    }
  }
  input->Stop();
  input->Take(sink);
  device.Flush();
  input.reset();

  if (savePath) {
    if (const std::string error = SaveMemory(device, *savePath); !error.empty()) {
      Notice("cannot save to " + *savePath + ": " + error);
      return kExitFailed;
    }
  }
  return status;
}

}  // namespace
}  // namespace corvan::tools

namespace {

int Run(int argc, char** argv) {
  using namespace corvan::tools;
  CLI::App app{kDescription, "corvan-device"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("corvan-device ") + corvan::kVersion + "\n" + corvan::kLicenceNotice);
  bool jack = false;
  bool alsa = false;
  bool json = false;
  std::string save;
  auto* jackFlag = app.add_flag("--jack", jack, "Use JACK only: fail when no JACK server runs");
  auto* alsaFlag = app.add_flag("--alsa", alsa, "Use the ALSA sequencer only, even when a JACK server runs");
  jackFlag->excludes(alsaFlag);
  app.add_flag("--json", json, "Print each line as one JSON object");
  auto* saveOption =
      app.add_option("--save", save, "At the end, write the device's memory to FILE as a patch file (.syx), safely")
          ->type_name("FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help and --version
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  return Run(jack   ? System::Jack
             : alsa ? System::Alsa
                    : System::Any,
             json, saveOption->count() ? std::optional<std::string>(save) : std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing may end the program unexplained: what escapes the run (memory, the option parser's
  // own set-up) is said as every other failure is, with the status of a start that failed.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    corvan::tools::Notice(e.what());
    return 2;
  }
}
