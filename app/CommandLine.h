// The editor's command line: --help, --version, --no-simulator, --library DIR and a patch file to
// open.
#pragma once

#include <optional>
#include <QStringList>

namespace corvan {

struct CommandLine {
  bool simulator = true;  // false with --no-simulator
  QStringList files;      // the patch file (or BANK@N) named, opened once the windows are up (at most one)
  QString library;        // --library DIR: a folder added to the library, whose window opens on it
  // Set when the program ends here: 0 after --help or --version, 2 for a bad command line
  // (the message is on standard error).
  std::optional<int> exitCode;
};

// Reads arguments (the program's name first). With reportErrors false, a command line it does
// not understand gives neither an exit code nor a message, so it can be read again once the
// toolkit has taken its own options (-platform, -style, ...) out: --help and --version then
// work before there is a display to connect to.
CommandLine ReadCommandLine(const QStringList& arguments, bool reportErrors);

}  // namespace corvan
