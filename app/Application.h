// The editor's windows and commands: creates the main window, the MIDI devices dialog and the
// about box in their fixed order, selects the MIDI ports, and connects the window's menu (declared
// with the window) to the commands. main() (app/main.cpp) holds the background MIDI connects,
// starts the MIDI listing and the font set-up on threads of their own, answers --help and
// --version, installs the error report, makes the ports (the system's and the simulator's), then
// calls Create, Show and OpenAtStart and runs the event loop.
#pragma once

#include <memory>
#include <QString>
#include <QStringList>

#include "app/AboutBox.h"
#include "app/PatchCommands.h"
#include "app/RecentFiles.h"
#include "editor/TForm1.h"
#include "midi/dialog/TMididevs.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/PatchSession.h"

class QObject;

namespace corvan {

class Form1Window;
class LibraryPanel;
namespace library {
struct PatchRef;
}
class Simulator;
class TDeviceMonitor;

class CorvanApplication {
 public:
  // The ports are the caller's (the real ones, or ports on a test backend); dialogs may be
  // replaced by tests, null gives the real file dialogs and message box.
  CorvanApplication(TMidiInput& midiInput, TMidiOutput& midiOutput, std::unique_ptr<PatchDialogs> dialogs = nullptr);
  ~CorvanApplication();

  // Creates the three windows in order and runs their creation handlers, each under the guard:
  // a failed one is reported and start-up goes on. Shows nothing.
  void Create();
  // Shows the main window, centred on the screen; with no system MIDI device and the output on
  // the simulator, the device monitor beside it. Background MIDI connects held for the start-up
  // go on once the main window is on the screen.
  void Show();
  // Opens the first of files (named on the command line) as Open does, once the event loop has
  // shown the windows; nothing when files is empty. A relative path is taken from the working
  // folder.
  void OpenAtStart(const QStringList& files);

  // The editor's own device, when the ports list it (null when it is switched off); set before
  // Create.
  void SetSimulator(std::shared_ptr<Simulator> simulator) { simulator_ = std::move(simulator); }
  // Options > Device Monitor: made on first use, then kept; shown beside the main window.
  void OpenDeviceMonitor();
  // Null until first opened.
  TDeviceMonitor* Monitor() { return deviceMonitor_.get(); }
  // File > Patch Library: made on first use (which loads the library's module, opens its database
  // and scans), then kept; shown beside the main window, or where it was last time.
  void OpenLibrary();
  // --library DIR: adds the folder (relative to the working folder) and opens the window on it,
  // once the event loop has shown the main window.
  void OpenLibraryAtStart(const QString& folder);
  // Null until first opened.
  LibraryPanel* Library() { return library_.get(); }
  QAction* PatchLibrary1() const { return form1_->PatchLibrary1; }

  TForm1& Form1() { return *form1_; }
  TMididevs& Mididevs() { return *mididevs_; }
  TAboutBox& AboutBox() { return *aboutBox_; }
  PatchCommands& Commands() { return *commands_; }
  PatchSession& Session() { return session_; }
  RecentFiles& Recent() { return *recent_; }
  // The folder New loads Default.syx from, as shown (decoded); the commands keep its bytes.
  QString StartDir() const { return ShownPath(startDir_); }

  // Names of the windows in the order they were created, for the start-up rules.
  const QStringList& CreationOrder() const { return creationOrder_; }

 private:
  void FormCreate();
  void WireMenu();
  // The port sent to, whether it is open and what did not arrive, on the window's status line.
  void ShowPortStatus();
  void ShowRecentFiles();
  // At start: the zoom last picked, lowered to the largest step at which the window fits the
  // screen's free area (said in the window's notice line).
  void FitZoom();
  // Options > Zoom: kept for the next run; the window kept on the screen.
  void ZoomPicked(int percent);
  // Writes the monitor's place while it is shown (when it closes, and when the main window does).
  void KeepMonitorPlace();
  void OpenRecentFile(const std::string& systemPath);
  // The library window's sort, columns, place and whether it is open, for the next run.
  void KeepLibraryPlace(bool open);
  void NameSetInLibrary(const library::PatchRef& patch, const QString& name);
  // Opens a dropped or named file after the event that brought it has ended.
  void OpenLater(const std::string& systemPath);

  TMidiInput& midiInput_;
  TMidiOutput& midiOutput_;
  PatchSession session_;
  std::unique_ptr<PatchDialogs> dialogs_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TMididevs> mididevs_;
  std::unique_ptr<TAboutBox> aboutBox_;
  std::unique_ptr<Form1Window> windowAdapter_;
  std::unique_ptr<PatchCommands> commands_;
  std::unique_ptr<RecentFiles> recent_;
  std::unique_ptr<QObject> windowEvents_;
  bool recentWriteReported_ = false;
  bool placeWriteReported_ = false;
  std::string startDir_;
  QStringList creationOrder_;
  std::shared_ptr<Simulator> simulator_;
  std::unique_ptr<TDeviceMonitor> deviceMonitor_;
  std::unique_ptr<LibraryPanel> library_;
};

}  // namespace corvan
