// Starts the Corvan Editor: the application object and title, the error report, the MIDI ports,
// the three windows in their order, then the event loop until the main window closes.
#include <QApplication>
#include <csignal>

#include "app/Application.h"
#include "app/ErrorReport.h"

int main(int argc, char* argv[]) {
  // A save cut short by a file-size limit must fail with its error, not end the program and
  // take the unsaved patch with it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(corvan::kApplicationTitle);
  corvan::InstallErrorReport();

  // Declared before the windows, so that they outlive them: when the event loop ends the windows
  // go first, then the output lets what is queued go out and closes.
  corvan::TMidiInput midiInput;
  corvan::TMidiOutput midiOutput;
  corvan::CorvanApplication editor(midiInput, midiOutput);
  editor.Create();
  editor.Show();
  // A patch file named on the command line is opened, as Open opens it, once the windows are up.
  editor.OpenAtStart(QApplication::arguments().mid(1));
  return app.exec();
}
