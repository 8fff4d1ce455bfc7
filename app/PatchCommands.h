// The patch commands of the File menu (New, Open, Save, Save as, Send Patch), over two small
// interfaces to the window and its dialogs so that they run without either. They ask before
// unsaved changes are lost, and a file that is not a patch replaces nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <QString>
#include <string>
#include <vector>

#include "device/Bank.h"
#include "device/Parameters.h"
#include "protocol/PatchSession.h"

namespace corvan {

// The caption after New; Open and Save as add a blank and the file's path.
inline const QString kPatchCaption = QStringLiteral("Corvan editor");
// The original program's words, "algorythm" included (kept: docs/architecture.md).
inline const QString kRejectedPatchText = QStringLiteral("Sorry, only DorireZE1 algorythm patches can be edited !");
inline const QString kSaveChangesText = QStringLiteral("Save changes to the patch?");

// "FILE is not a Corvan patch file (byte N: problem)", the problem worded as corvan-patch check
// words it.
QString NotAPatchText(const QString& file, int index, const std::string& problem);
// Save's refusal to write a bank's patch into its place: "bank.syx@2 was not saved: why. ...".
QString NotSavedIntoBankText(const QString& patch, const QString& why);
// Save's question before a patch that holds blocks kept from the patch before it goes into a
// file: names the blocks (in the device table's order) and the file the patch came from.
QString SaveKeptBlocksText(const std::vector<device::Block>& blocks, const QString& patch);

// What the commands need of the main window.
class PatchWindow {
 public:
  virtual ~PatchWindow() = default;
  // Sets every control from the image; what moves is sent through the session.
  virtual void RefreshControls() = 0;
  virtual void EnableControls(bool enabled) = 0;
  virtual void SetCaption(const QString& caption) = 0;
  // Whether the patch holds edits that no file has yet.
  virtual bool HasUnsavedChanges() const = 0;
  // The image has just been written to a file: nothing is unsaved any more.
  virtual void PatchSaved() = 0;
  // Another patch has replaced the image (New, Open): its history starts afresh, unchanged.
  virtual void PatchReplaced() = 0;
  // Whether Save, Save as and Send Patch can be chosen: only once a patch has been loaded.
  virtual void EnablePatchCommands(bool enabled) = 0;
  // The three messages of the whole patch have gone to the output, and the window shows it.
  virtual void PatchSent() {}
  // The patch's file is gone: the image is now saved nowhere.
  virtual void PatchUnsaved() {}
  // The patch opened holds blocks kept from the one before it: the window shows it as changed
  // (while it is so), and what Compare compares with is the patch as its file holds it.
  virtual void PatchMixed(const PatchImage& asFileHolds) { (void)asFileHolds; }
};

// The answer to "Save changes to the patch?".
enum class SaveChangesAnswer { Save, Discard, Cancel };

// The window's file dialogs and the simple message box.
class PatchDialogs {
 public:
  virtual ~PatchDialogs() = default;
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<QString> AskOpenPath() = 0;
  virtual std::optional<QString> AskSavePath() = 0;
  // Returns when the user has closed the box.
  virtual void ShowMessage(const QString& text) = 0;
  // "Save changes to the patch?" with Save, Discard and Cancel; closing the box is Cancel.
  virtual SaveChangesAnswer AskSaveChanges() = 0;
  // Says why a save did not happen and offers Save as: true when the user takes it. Dialogs
  // that cannot ask (no window) say why and decline.
  virtual bool OfferSaveAs(const QString& why) {
    ShowMessage(why);
    return false;
  }
  // SaveKeptBlocksText with Save and Cancel: true for Save. Dialogs that cannot ask say it and
  // decline, so that another patch's block never goes into a file unasked.
  virtual bool AskSaveKeptBlocks(const QString& text) {
    ShowMessage(text);
    return false;
  }
};

// The working directory followed by "/": the StartDir of a window made now. It is the system's
// own bytes (getcwd), kept so on the way to the system calls: a folder name that is not valid in
// the locale's encoding (a Latin-1 "café" under UTF-8) still names its folder.
std::string WorkingStartDir();

// A path as the system names it (bytes), shown as text: decoded as the toolkit decodes file
// names, for captions and messages only.
QString ShownPath(const std::string& systemPath);
// A path as the toolkit gives it (a dialog, a drop, the command line) in the system's bytes.
std::string SystemPath(const QString& path);

// The folder beside the program's bin that the package installs Default.syx into
// ("<prefix>/share/corvan-editor/"), in the system's bytes; empty before the application object
// is made.
std::string InstalledDataDir();

// The commands raise what fails (EInOutError, naming the file, and EmidioutputError) and catch
// nothing: the menu runs each one under the guard, and the steps taken before the failure stay.
// A file is read and checked before anything is asked: one that is not a patch, or whose
// algorithm field is not 0, is told in the message box and changes nothing. Where the patch
// holds unsaved changes, every command that would replace it asks first; Save saves as Save
// does (Save as where there is no file yet), and a cancelled or failed save cancels the command.
// Until a patch has been loaded (New, an opened file) the image is the zero image of start-up,
// no patch the device plays: nothing can be saved or sent whole, and nothing asks.
class PatchCommands {
 public:
  // startDir (the system's bytes) ends with the separator; New loads Default.syx from it,
  // whatever folder the dialogs have visited since, else from the installed data folder, else
  // the default patch built into the program.
  PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, std::string startDir);

  void NewClick();
  void Open1Click();
  void Save1Click();
  void Saveas1Click();
  // Sends the patch's three messages again, as New and Open do; the window stays as it is.
  // Every whole-patch send carries the first two messages' checksums computed over what is
  // sent; the image keeps its own until a save.
  void SendPatchClick();

  // Open without the dialog, of an argument in the system's bytes (a recent file, a dropped
  // one, one named on the command line): a path, or BANK@N for patch N of a bank file
  // (device::ParsePatchAddress: the @N only where no file has the whole name).
  void OpenFile(const std::string& systemArgument);
  // Opens patch number (from 1) of the bank file at systemPath, or with number 0 the file as
  // File > Open takes it: a file of one patch as it is, a longer one (a bank) at its first
  // whole patch. A file that cannot be read is reported before anything is asked; a number
  // the bank has no whole patch for is told, and nothing changes. Save then writes the patch
  // back into its place in the bank, every other byte unchanged.
  void OpenPatch(const std::string& systemPath, int number);

  // How an audition from the library ended.
  enum class Audition { Sent, Refused, Cancelled };
  // Opens a library row's patch (number 1 for a file of one patch, a bank's group number
  // otherwise) as OpenPatch opens it (a bank's as BANK@N, which Save writes back into its
  // place), asking first where the patch has unsaved changes, except that the file-used
  // listener is not told (Open Recent is the user's own list) and a patch Open would refuse is
  // passed over without a box. started runs once the patch is to replace the window's, before
  // its send begins.
  // Each block of keep (Keep, in the library) holds the current patch's parameters in place of
  // the file's before anything is sent, so the device never plays the file's block; that mix is
  // no change of the user's own (nothing asks to save it), but Save asks before writing it.
  Audition OpenLibraryPatch(const std::string& systemPath, int number, const std::vector<device::Block>& keep = {},
                            const std::function<void()>& started = {});
  // A library row's patch as OpenLibraryPatch would take it, or nothing where it would pass the
  // row over (nothing is told). A file that cannot be read raises EInOutError naming it.
  std::optional<PatchImage> ReadLibraryPatch(const std::string& systemPath, int number);
  // The blocks the patch holds from the patch before it (Keep), and differ from its file's;
  // empty once it is saved or another patch replaces it.
  const std::vector<device::Block>& KeptBlocks() const { return keptBlocks_; }

  // The library renamed or moved the file at from to to, or moved it to the trash (to empty).
  // Where it is the window's file, the caption and Save follow it to its new name; a file gone
  // leaves the window with no file (Save acts as Save as) and its patch marked changed, so
  // that nothing is lost at exit. Open Recent is left alone. Paths in the system's bytes.
  void FollowFile(const std::string& from, const std::string& to);
  // Whether patch number (from 1) of the file at systemPath is the one the window holds.
  bool IsCurrentPatch(const std::string& systemPath, int number) const;

  // Before the window closes: true when it may (no unsaved changes, or the user saved or
  // discarded them).
  bool MayClose() { return MayReplacePatch(); }

  // Told of every file opened (accepted) or saved, by its system path. It must not raise.
  void SetFileUsedListener(std::function<void(const std::string& systemPath)> listener) {
    fileUsed_ = std::move(listener);
  }

  const std::string& StartDir() const { return startDir_; }
  // The second place New looks for Default.syx (ends with the separator; empty for none);
  // InstalledDataDir() unless set.
  void SetDataDir(std::string dataDir) { dataDir_ = std::move(dataDir); }
  // Whether a patch has been loaded since start-up.
  bool PatchLoaded() const { return patchLoaded_; }
  // The file last opened or saved as; empty at first and after New.
  QString CurrentFile() const { return ShownPath(currentFile_); }
  const std::string& CurrentSystemPath() const { return currentFile_; }
  // The bank's patch number of the current file, from 1; 0 where the file is the patch.
  int CurrentPatchNumber() const { return currentPlace_ ? currentPlace_->number : 0; }
  // "bank.syx@2", or the path alone: what Open Recent records and the caption names.
  std::string CurrentSystemAddress() const { return device::PatchAddress{currentFile_, CurrentPatchNumber()}.Text(); }

 private:
  // A file read and checked, not yet in the image.
  struct ReadFile {
    PatchImage image;
    std::size_t length = 0;
    std::optional<device::BankPlace> place;  // where in a bank the patch was read
  };
  // Reads the file (patch number of a bank, 0 as Open takes it); a read error names it.
  // Nothing when the file is no patch, the bank has no such whole patch (or, where
  // algorithmMatters, a patch the editor does not edit): that is told, and nothing changes.
  // Without tell, nothing is told: a refused patch gives nothing (a library row passed over).
  std::optional<ReadFile> ReadChecked(const std::string& systemPath, int number, bool algorithmMatters,
                                      bool tell = true);
  // OpenPatch, and a library row's audition (fromLibrary).
  Audition Open(const std::string& systemPath, int number, bool fromLibrary, const std::function<void()>& started,
                const std::vector<device::Block>& keep);
  // Reads group number of the bank, or the first whole one with number 0 (nothing where the
  // bank has none).
  std::optional<ReadFile> ReadFromBank(const std::string& systemPath, int number);
  std::optional<ReadFile> ReadDefault(std::string& path);
  bool MayReplacePatch();
  void Replace(const ReadFile& file);
  // The number a library row's patch is read by: 0 for a file of one patch (nothing where it
  // is no bank nor patch).
  std::optional<int> LibraryNumber(const std::string& systemPath, int number);
  // Save and Save as ask first where the patch holds kept blocks; the routines after the
  // question write without it.
  bool MayWriteKeptBlocks();
  bool Save();
  bool SaveUnasked();
  bool SaveIntoBank();
  bool SaveAs();
  bool SaveAsUnasked();
  void Saved();
  void FileUsed(const std::string& path) {
    if (fileUsed_) fileUsed_(path);
  }

  PatchSession& session_;
  PatchWindow& window_;
  PatchDialogs& dialogs_;
  std::string startDir_;
  std::string dataDir_;
  std::string currentFile_;                        // the system's bytes
  bool currentFileLonger_ = false;                 // read from a file longer than a patch: Save keeps the rest
  std::optional<device::BankPlace> currentPlace_;  // read from a bank: Save writes it there
  bool patchLoaded_ = false;
  std::vector<device::Block> keptBlocks_;  // Keep's blocks of the patch before, in the image
  PatchImage asFileHolds_;                 // the patch as its file holds it, while keptBlocks_ has any
  std::function<void(const std::string&)> fileUsed_;
};

}  // namespace corvan
