// The one guard that every entry point from the toolkit (a key, wheel or mouse event, a click,
// a menu action, a dialog button, start-up) runs its work through: an error ends the work where
// it happened, is reported, and the program goes on. Change callbacks are never guarded, so an
// error inside a nested call (a refresh that moves a knob that sends) unwinds to the entry
// point and is reported once. Guards may sit inside modal dialogs, whose event loops run inside
// another guarded handler: each one reports what leaves its own work and never passes it on.
// Plain C++, so every layer can use it; the application installs the reporter that shows the
// message box.
#pragma once

#include <functional>
#include <string>

namespace corvan {

// Receives the error's text (without the full stop that the report adds).
using ErrorReporter = std::function<void(const std::string& text)>;

// Installs the reporter and returns the one it replaces. The default writes to stderr.
ErrorReporter SetErrorReporter(ErrorReporter reporter);
void ReportError(const std::string& text);

// Runs work; an exception that leaves it is reported and goes no further.
void Guarded(const std::function<void()>& work) noexcept;

}  // namespace corvan
