// The library module's entry, as the editor's loader (app/LibraryModule.cpp) finds it: a window
// made on the hooks given (moved from), owned by the caller.
#pragma once

namespace corvan {
class LibraryPanel;
struct LibraryHooks;
}  // namespace corvan

// The name dlsym looks for.
inline constexpr const char* kLibraryPanelEntry = "corvan_library_panel";
extern "C" corvan::LibraryPanel* corvan_library_panel(corvan::LibraryHooks* hooks);
using LibraryPanelEntry = corvan::LibraryPanel* (*)(corvan::LibraryHooks*);
