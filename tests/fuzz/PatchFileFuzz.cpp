// Fuzzes the road of a file's bytes to the window: read as a patch file, sent to a recording
// port as its three messages, and every control of an offscreen main window set from it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <string>

#include "editor/TForm1.h"
#include "protocol/ErrorGuard.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

struct Harness {
  Harness() {
    static int argc = 1;
    static char name[] = "patch_file_fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = new QApplication(argc, argv);
    session = new corvan::PatchSession(port);
    form = new corvan::TForm1(*session);
    corvan::SetErrorReporter([](const std::string&) {});
    char pattern[] = "/tmp/corvan-fuzz-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    path = pattern;
  }
  ~Harness() { unlink(path.c_str()); }

  QApplication* app;
  corvan::testing::RecordingPort port;
  corvan::PatchSession* session;
  corvan::TForm1* form;
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  FILE* file = std::fopen(harness.path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  corvan::ReadPatchFile(harness.path, harness.session->Image());
  corvan::SendPatch(harness.session->Image(), harness.port);
  harness.form->RefreshControls();
  harness.port.Clear();
  return 0;
}
