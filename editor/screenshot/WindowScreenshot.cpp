// Renders the main window, as it stands at start-up, into a PNG: corvan-window-screenshot OUT.png
// (run with QT_QPA_PLATFORM=offscreen to need no display). Nothing is sent anywhere.
#include <cstdio>
#include <QApplication>
#include <QPixmap>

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  NoOutput output;
  corvan::PatchSession session(output);
  corvan::TForm1 form(session);
  form.FormCreate();
  form.show();
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
