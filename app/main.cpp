// Starts the Corvan Editor: the application object and title, the error report, the MIDI ports,
// the three windows in their order, then the event loop until the main window closes.
#include <QApplication>
#include <csignal>

#include "app/Application.h"
#include "app/ErrorReport.h"
#include "midi/SystemMidiBackend.h"

int main(int argc, char* argv[]) {
  // The MIDI devices are listed while the application object and the windows are built; the
  // start-up selection takes the answer on this thread.
  std::shared_ptr<corvan::MidiBackend> midi = corvan::StartSystemMidiScan();
  // A save cut short by a file-size limit must fail with its error, not end the program and
  // take the unsaved patch with it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(corvan::kApplicationTitle);
  corvan::InstallErrorReport();

  // Declared before the windows, so that they outlive them: when the event loop ends the windows
  // go first, then the output lets what is queued go out and closes.
  corvan::TMidiInput midiInput(midi);
  corvan::TMidiOutput midiOutput(midi);
  corvan::CorvanApplication editor(midiInput, midiOutput);
  editor.Create();
  editor.Show();
  return app.exec();
}
