// The four patch commands of the File menu (New, Open, Save, Save as), over two small
// interfaces to the window and its dialogs so that they run without either.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "protocol/PatchSession.h"

namespace corvan {

// The caption after New; Open and Save as add a blank and the file's path.
inline const QString kPatchCaption = QStringLiteral("Corvan editor");
inline const QString kRejectedPatchText = QStringLiteral("Sorry, only DorireZE1 algorythm patches can be edited !");

// What the commands need of the main window.
class PatchWindow {
 public:
  virtual ~PatchWindow() = default;
  // Sets every control from the image; what moves is sent through the session.
  virtual void RefreshControls() = 0;
  virtual void EnableControls(bool enabled) = 0;
  virtual void SetCaption(const QString& caption) = 0;
};

// The window's file dialogs and the simple message box.
class PatchDialogs {
 public:
  virtual ~PatchDialogs() = default;
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<QString> AskOpenPath() = 0;
  virtual std::optional<QString> AskSavePath() = 0;
  // Returns when the user has closed the box.
  virtual void ShowMessage(const QString& text) = 0;
};

// The working directory followed by "/": the StartDir of a window made now. It is the system's
// own bytes (getcwd), kept so on the way to the system calls: a folder name that is not valid in
// the locale's encoding (a Latin-1 "café" under UTF-8) still names its folder.
std::string WorkingStartDir();

// A path as the system names it (bytes), shown as text: decoded as the toolkit decodes file
// names, for captions and messages only.
QString ShownPath(const std::string& systemPath);

// The commands raise what fails (EInOutError, EmidioutputError) and catch nothing: the menu
// runs each one under the guard, and the steps taken before the failure stay.
class PatchCommands {
 public:
  // startDir (the system's bytes) ends with the separator; New loads Default.syx from it,
  // whatever folder the dialogs have visited since.
  PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, std::string startDir);

  void NewClick();
  void Open1Click();
  void Save1Click();
  void Saveas1Click();

  const std::string& StartDir() const { return startDir_; }
  // The file last opened or saved as; empty at first and after New.
  const QString& CurrentFile() const { return currentFile_; }

 private:
  PatchSession& session_;
  PatchWindow& window_;
  PatchDialogs& dialogs_;
  std::string startDir_;
  QString currentFile_;
};

}  // namespace corvan
