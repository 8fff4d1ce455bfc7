// What the application holds of the "Patch Library" window. The window and the library under it
// are a module of their own (libcorvan-library.so in the package's private folder), loaded at the
// library's first use: the editor's start maps none of their code. The application reaches the
// window through this class alone, so that it calls nothing the module defines but by its
// virtual functions; tests link the window in and make it directly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "device/Parameters.h"
#include "library/Store.h"
#include "midi/Settings.h"
#include "protocol/PatchImage.h"

namespace corvan {

// What the window needs of the application.
struct LibraryHooks {
  // Whether the MIDI output has let go of what was sent (TMidiOutput::Drained).
  std::function<bool()> outputFree;
  // Opens the patch in the main window and sends it; runs under the application's guard.
  std::function<void(const library::PatchRef& patch)> open;
  // The folder the user picks for Add Folder, or nothing when cancelled; null gives the
  // desktop's folder dialog.
  std::function<std::optional<QString>()> askFolder;
  // A message for the user, once (the database's, a folder that cannot be read).
  std::function<void(const QString& text)> tell;
  // The window was closed by the user (its place and columns are kept then).
  std::function<void()> closed;
  // A file of the library renamed or moved (to: its new path) or moved to the trash (to
  // empty), the system's bytes: the main window's file follows it.
  std::function<void(const std::string& from, const std::string& to)> fileMoved;
  // The name written into patch's place in its file: where the main window holds that patch,
  // it takes the name as typed into its name field.
  std::function<void(const library::PatchRef& patch, const QString& name)> nameSet;
  // Whether the main window holds a patch (before one is loaded, nothing compares or pastes).
  std::function<bool()> patchLoaded;
  // A row's patch as Open takes it, or nothing where Open would refuse it; it may raise the
  // file's read error.
  std::function<std::optional<PatchImage>(const library::PatchRef& patch)> readPatch;
  // The patch becomes the reference of the main window's (Compare then switches to it).
  std::function<void(const PatchImage& reference)> compareWith;
  // The block of source goes into the main window's patch, as Paste Block puts it.
  std::function<void(device::Block block, const PatchImage& source)> pasteBlock;
  // The Keep choice changed (it is kept across runs).
  std::function<void()> keepChanged;
};

class LibraryPanel : public QWidget {
 public:
  using QWidget::QWidget;

  // Adds a folder (the system's bytes) to the library and scans again.
  virtual void AddFolder(const std::string& systemPath) = 0;
  // Scans the library's folders again, with the cache; the first call opens the database.
  virtual void Rescan() = 0;
  // An edit in the main window: a selection still waiting is dropped, and choosing that row
  // again auditions it.
  virtual void EditMade() = 0;
  // Keep: the blocks whose parameters a patch opened from the library takes from the current
  // patch, in the device table's order.
  virtual std::vector<device::Block> KeptBlocks() const = 0;
  // The sort, the column widths, the place and Keep, for the settings file.
  virtual LibraryWindowSettings Kept() const = 0;
  virtual void Restore(const LibraryWindowSettings& settings) = 0;
};

// The window on the library's database at its usual place ($XDG_DATA_HOME/corvan-editor),
// opened on its first scan. Defined twice: by the window's own library (tests and the module),
// and by the editor's loader of the module (app/LibraryModule.cpp), which raises
// ELibraryModule when the module cannot be loaded.
std::unique_ptr<LibraryPanel> MakeLibraryPanel(LibraryHooks hooks);

}  // namespace corvan
