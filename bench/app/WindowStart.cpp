// The editor's start-up without its MIDI part: the application object, the error report, the
// main window with its file dialogs and about box, shown and run until it closes. bench/startup
// times it beside the bare window (--editor build/bin/window_start) to see what the window
// itself costs; with --quit-after-paint it ends once the window has painted, with
// --exit-after-show once it has been shown (the map request sent), for callgrind. With
// --dialogs-at-start it builds the two file dialogs at start, to see what that would cost.
#include <unistd.h>

#include <cstring>
#include <QApplication>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/ErrorReport.h"
#include "app/PatchDialogs.h"
#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace {

// Quits the event loop once the watched window has had its first paint.
class QuitAfterPaint : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool quitAfterPaint = argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0;
  const bool exitAfterShow = argc > 1 && std::strcmp(argv[1], "--exit-after-show") == 0;
  bool dialogsAtStart = false;
  for (int i = 1; i < argc; ++i) dialogsAtStart = dialogsAtStart || std::strcmp(argv[i], "--dialogs-at-start") == 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(corvan::kApplicationTitle);
  corvan::InstallErrorReport();

  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  corvan::FileDialogs dialogs(&form);
  if (dialogsAtStart) {
    dialogs.OpenDialog();
    dialogs.SaveDialog();
  }
  form.FormCreate();
  corvan::TAboutBox about(&form);
  QuitAfterPaint quit;
  if (quitAfterPaint) form.installEventFilter(&quit);
  form.show();
  if (exitAfterShow) _exit(0);
  return app.exec();
}
