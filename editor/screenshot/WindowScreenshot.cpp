// Renders the main window into a PNG (run with QT_QPA_PLATFORM=offscreen to need no display):
// corvan-window-screenshot OUT.png, as it stands at start-up; corvan-window-screenshot
// --differences OUT.png, the default patch with a few edits marked by Show Differences. Nothing
// is sent anywhere.
#include <cstdio>
#include <QApplication>
#include <QPixmap>
#include <string_view>
#include <utility>

#include "device/Memory.h"
#include "editor/TForm1.h"
#include "protocol/MidiSender.h"
#include "protocol/PatchSession.h"

namespace {
class NoOutput : public corvan::MidiSender {
 public:
  void SendLong(const std::uint8_t*, std::uint16_t) override {}
};
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool differences = argc == 3 && std::string_view(argv[1]) == "--differences";
  if (argc != 2 && !differences) {
    std::fprintf(stderr, "usage: %s [--differences] OUT.png\n", argv[0]);
    return 2;
  }
  const char* out = argv[argc - 1];
  NoOutput output;
  corvan::PatchSession session(output);
  corvan::TForm1 form(session);
  form.FormCreate();
  if (differences) {
    // The default patch, then a louder, grittier amp with a longer delay and another reverb.
    session.Image() = corvan::device::ImageFromMemory(corvan::device::DefaultMemory());
    form.RefreshControls();
    form.ShowPatchLoaded(true);
    form.SetReference();
    using corvan::device::ParamId;
    for (const auto& [id, value] : {std::pair{ParamId::AmpVol, 72},
                                    {ParamId::AmpGain, 2},
                                    {ParamId::DelayFeedback, 55},
                                    {ParamId::RevType, 4},
                                    {ParamId::RevFXLev, 45}})
      session.SendParam(corvan::device::Row(id).address, static_cast<float>(value));
    form.RefreshControls();
    form.SetShowDifferences(true);
  }
  form.show();
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(out))) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  return 0;
}
