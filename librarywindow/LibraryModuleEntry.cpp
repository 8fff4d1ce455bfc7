// The one symbol the library's module exports (its version script keeps everything else local):
// the editor finds it with dlsym once it has loaded the module. It owns the window it returns.
#include "librarywindow/LibraryModuleEntry.h"

#include <utility>

#include "librarywindow/LibraryPanel.h"

extern "C" corvan::LibraryPanel* corvan_library_panel(corvan::LibraryHooks* hooks) {
  return corvan::MakeLibraryPanel(std::move(*hooks)).release();
}
