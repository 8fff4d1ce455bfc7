// Starts the Corvan Editor: the application object and title, the error report, the MIDI ports,
// the three windows in their order, then the event loop until the main window closes.
#include <fontconfig/fontconfig.h>

#include <csignal>
#include <QApplication>
#include <QLocale>
#include <thread>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ErrorReport.h"
#include "app/SimulatorBackend.h"
#include "corvan/Version.h"
#include "midi/Settings.h"
#include "midi/SystemMidiBackend.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The MIDI devices are listed while the application object and the windows are built; the
  // start-up selection takes the answer on this thread.
  corvan::ForgoJackGraphLock();
  // The output's connection is made once the window is on the screen (or at the first send),
  // not beside its building.
  corvan::HoldBackgroundConnects();
  std::shared_ptr<corvan::MidiBackend> systemMidi = corvan::StartSystemMidiScan();
  // The font configuration (its files and the lists of installed fonts) is read once a process,
  // by the first text the window measures; read on a thread of its own from the start, it
  // overlaps the application object's set-up. Joined before the window is built.
  std::jthread fontConfiguration([] { FcInit(); });
  // A save cut short by a file-size limit must fail with its error, not end the program and
  // take the unsaved patch with it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication::setApplicationName(corvan::kApplicationTitle);
  QApplication::setApplicationVersion(QString::fromLatin1(corvan::kVersion));
  // --help and --version answer before the toolkit looks for a display.
  if (const corvan::CommandLine early = corvan::ReadCommandLine(Arguments(argc, argv), false); early.exitCode)
    return *early.exitCode;
  QApplication app(argc, argv);
  const corvan::CommandLine options = corvan::ReadCommandLine(QApplication::arguments(), true);
  if (options.exitCode) return *options.exitCode;
  corvan::InstallErrorReport();

  // The editor's own device after the system's ports, unless the user wants only those.
  const corvan::EditorMidi midi = corvan::MakeEditorMidi(
      std::move(systemMidi), options.simulator, corvan::SettingsPath(), QLocale::system().decimalPoint().toStdString());

  // Declared before the windows, so that they outlive them: when the event loop ends the windows
  // go first, then the output lets what is queued go out and closes.
  fontConfiguration.join();
  corvan::TMidiInput midiInput(midi.backend);
  corvan::TMidiOutput midiOutput(midi.backend);
  corvan::CorvanApplication editor(midiInput, midiOutput);
  editor.SetSimulator(midi.simulator);
  editor.Create();
  editor.Show();
  // A patch file named on the command line is opened, as Open opens it, once the windows are up.
  editor.OpenAtStart(options.files);
  if (!options.library.isEmpty()) editor.OpenLibraryAtStart(options.library);
  return app.exec();
}
