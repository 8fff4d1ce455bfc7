// The editor's start-up without its MIDI part: the application object, the error report, the
// main window with its file dialogs and about box, shown and run until it closes. bench/startup
// times it beside the bare window (--editor build/bin/window_start) to see what the window
// itself costs; with --quit-after-paint it ends once the window has painted, with
// --exit-after-show once it has been shown (the map request sent), for callgrind. With
// --dialogs-at-start it builds the two file dialogs at start, to see what that would cost.
#include <QApplication>

#include "app/AboutBox.h"
#include "app/ErrorReport.h"
#include "app/PatchDialogs.h"
#include "bench/app/ShowAndRun.h"
#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(corvan::kApplicationTitle);
  corvan::InstallErrorReport();

  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  corvan::TForm1 form(session);
  corvan::FileDialogs dialogs(&form);
  if (corvan::bench::HasFlag(argc, argv, "--dialogs-at-start")) {
    dialogs.OpenDialog();
    dialogs.SaveDialog();
  }
  form.FormCreate();
  corvan::TAboutBox about(&form);
  return corvan::bench::ShowAndRun(form, argc, argv);
}
