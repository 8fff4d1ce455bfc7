// The editor's own definition of MakeLibraryPanel: the window made by the module, loaded once a
// run. (Tests link the window in instead, with the definition beside it.)
#include "app/LibraryModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <QCoreApplication>
#include <utility>

#include "librarywindow/LibraryModuleEntry.h"
#include "librarywindow/LibraryPanel.h"

namespace corvan {

namespace {

LibraryPanelEntry LoadEntry() {
  // Kept for the run: the windows it makes live as long as the application.
  static LibraryPanelEntry entry = nullptr;
  if (entry) return entry;
  const std::string path = LibraryModulePath(QCoreApplication::applicationDirPath().toStdString());
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw ELibraryModule("The patch library could not be loaded: " + std::string(why ? why : path));
  }
  void* found = dlsym(handle, kLibraryPanelEntry);
  if (!found) {
    dlclose(handle);
    throw ELibraryModule("The patch library could not be loaded: " + path + " has no " + kLibraryPanelEntry);
  }
  entry = reinterpret_cast<LibraryPanelEntry>(found);
  return entry;
}

}  // namespace

std::string LibraryModulePath(const std::string& programDir) {
  return (std::filesystem::path(programDir) / CORVAN_LIBRARY_MODULE_FROM_PROGRAM).lexically_normal().string();
}

std::unique_ptr<LibraryPanel> MakeLibraryPanel(LibraryHooks hooks) {
  return std::unique_ptr<LibraryPanel>(LoadEntry()(&hooks));
}

}  // namespace corvan
