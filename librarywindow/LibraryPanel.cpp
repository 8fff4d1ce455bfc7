// The window made directly: what the module's entry calls, and what tests link in.
#include "librarywindow/LibraryPanel.h"

#include <utility>

#include "library/Store.h"
#include "librarywindow/LibraryWindow.h"

namespace corvan {

std::unique_ptr<LibraryPanel> MakeLibraryPanel(LibraryHooks hooks) {
  return std::make_unique<LibraryWindow>(library::DefaultStorePath(), std::move(hooks));
}

}  // namespace corvan
