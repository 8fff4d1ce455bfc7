// The device monitor: a window beside the main one with a live log of what Corvan Simulator
// received, decoded, and its memory as a table of every parameter, the rows the last message
// wrote marked. It can save that memory as a patch file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <QMainWindow>
#include <string>
#include <vector>

#include "device/Parameters.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;

namespace corvan {

class MemoryTable;
class PatchDialogs;
class Simulator;
class TMidiOutput;

class TDeviceMonitor : public QMainWindow {
  Q_OBJECT
 public:
  enum Column { AddressColumn, ParameterColumn, ValueColumn, TextColumn, NameColumn, ColumnCount };
  // True in the cells of a row that the last message wrote.
  static constexpr int kMarkedRole = Qt::UserRole + 1;

  // simulator is null when it is switched off; the window then says so. output is the port the
  // editor sends to; dialogs ask for the file to save to.
  TDeviceMonitor(std::shared_ptr<Simulator> simulator, const TMidiOutput& output, PatchDialogs& dialogs,
                 QWidget* parent = nullptr);
  ~TDeviceMonitor() override;

  // Brings the status line, the log and the table up to date with the device and the port.
  void UpdateView();
  // Asks for a file and writes the device's memory to it as a patch. Raises EInOutError.
  void SaveMemoryClick();

  QAction* SaveMemory = nullptr;
  QAction* CloseMonitor = nullptr;
  // View > Control Names: the column of the window's own control names (AmpVol, ...), which
  // mean nothing to a guitarist; hidden until asked for.
  QAction* ShowControlNames = nullptr;
  QLabel* Status = nullptr;
  QPlainTextEdit* Log = nullptr;
  QTableView* Memory = nullptr;  // its model holds a row a parameter, the columns above
  // What the edit changed from its reference, by label, one a line (the editor's
  // DifferenceLines): a list of its own rather than lines in the log, since it is what differs
  // now, whatever device the editor sends to, where the log is what the simulator received.
  QPlainTextEdit* Differences = nullptr;
  void ShowDifferences(const std::vector<std::string>& lines, bool hasReference);

  // Runs when the user closes the monitor, while it is still on the screen.
  std::function<void()> OnClose;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Notes that the view is out of date; the update runs once, from the event loop. Called
  // inside the editor's send, so it only posts.
  void ScheduleUpdate();
  void UpdateStatus();
  void UpdateLog();
  void UpdateTable();

  std::shared_ptr<Simulator> simulator_;
  const TMidiOutput& output_;
  PatchDialogs& dialogs_;
  bool updatePending_ = false;
  std::uint64_t linesShown_ = 0;
  MemoryTable* table_ = nullptr;  // Memory's model, owned by the monitor
};

}  // namespace corvan
