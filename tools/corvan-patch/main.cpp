// corvan-patch: read, check, compare, fix, set, convert, merge, split, join and send Corvan patch files
// (.syx) from the command line. Options and help come from CLI11; the work is done in Commands.h.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "corvan/Version.h"
#include "tools/corvan-patch/Commands.h"
#include "tools/corvan-patch/PatchFileIo.h"
#include "tools/corvan-patch/TextOutput.h"

namespace {

using namespace corvan::patchtool;

// What each command's status says, for its own --help.
constexpr const char* kExitNote =
    "Exit status: 0 success; 1 the answer is no (check found problems, diff found differences,\n"
    "merge found conflicts, split left a broken patch out, send could not hand everything\n"
    "over); 2 bad usage, input that cannot be read or output that cannot be written (nothing\n"
    "is written then).\n";
constexpr const char* kShowExit =
    "Exit status: 0 shown; 2 bad usage, a file that cannot be read or output that\n"
    "cannot be written.\n";
constexpr const char* kCheckExit =
    "Exit status: 0 no problem in any file; 1 a problem found; 2 bad usage, a file\n"
    "that cannot be read (the others are still checked) or output that cannot be\n"
    "written.\n";
constexpr const char* kDiffExit =
    "Exit status: 0 the patches are the same; 1 they differ; 2 bad usage, a file that\n"
    "cannot be read or output that cannot be written.\n";
constexpr const char* kWriteExit =
    "Exit status: 0 written; 2 bad usage, input that cannot be read or a file that\n"
    "cannot be written (nothing is written then).\n";
constexpr const char* kExportExit =
    "Exit status: 0 exported; 2 bad usage, a file that cannot be read or output that\n"
    "cannot be written.\n";
// git takes 0 from a merge driver as a clean merge and a non-zero status as a conflict, so a
// conflict may not end with 0.
constexpr const char* kMergeExit =
    "Exit status: 0 merged into OURS; 1 a parameter was changed differently on both\n"
    "sides (listed on standard error, OURS left as it was); 2 bad usage or a file\n"
    "that cannot be read or written (OURS left as it was).\n";
constexpr const char* kSplitExit =
    "Exit status: 0 every patch written; 1 a broken patch left out (named on standard\n"
    "error); 2 bad usage, a bank that cannot be read, a file that would be replaced\n"
    "(nothing is written then) or one that cannot be written.\n";
constexpr const char* kJoinExit =
    "Exit status: 0 written; 2 bad usage, a file that cannot be read or holds a broken\n"
    "patch, or OUT cannot be written (nothing is written then).\n";
constexpr const char* kSendExit =
    "Exit status: 0 sent; 1 the system did not take everything; 2 bad usage, a file\n"
    "that cannot be read, a patch the editor refuses or no such port.\n";

// send takes FILE and --port, or --list-ports alone: CLI11 cannot say both, so its usage line is ours.
class SendFormatter : public CLI::Formatter {
 public:
  // Replaces just the usage line; CLI11 still writes the rest of the help. The App argument is
  // ignored, so a change to send's options has to be made in this text by hand.
  std::string make_usage(const CLI::App*, std::string name) const override {
    return "Usage: " + name + " [OPTIONS] FILE --port NAME\n   or: " + name + " --list-ports\n";
  }
};

// Declares the whole command line, parses it once, then calls the function of the chosen command
// with what the options left in the local variables. The commands share these variables, so their
// meaning follows from the command: fileB is B for diff, OURS for merge and the folder for split.
// A command's text goes to out and its complaints to err; the return value is the exit status.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Reads, checks, compares, fixes, sets, converts, merges, splits, joins and sends Corvan patch files (.syx).\n"
      "FILE@N names patch N of a bank file (many patches in one .syx), counted from 1.",
      kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + corvan::kVersion + "\n" + corvan::kLicenceNotice);
  bool listPorts = false;
  // send declares the same flag on the same variable, so that --list-ports works both with and
  // without the command's name.
  app.add_flag("--list-ports", listPorts, "List the system's MIDI output ports, one a line, and end");

  std::string file, fileB, fileC, output, port;
  std::vector<std::string> files, pairs;
  bool json = false, shown = false;

  CLI::App* show =
      app.add_subcommand("show",
                         "The patch's name, algorithm field, checksums (hex) and every parameter by block; "
                         "a bank's patches one a line");
  show->add_option("FILE", file, "Patch file")->required();
  show->add_flag("--json", json, "One JSON object: name, algorithm, checksums, length, params");
  show->footer(kShowExit);

  CLI::App* check = app.add_subcommand(
      "check", "Every problem of the files, one a line: FILE: byte N: problem (a bank's: FILE@N: ...)");
  check->add_option("FILE", files, "Patch files")->required();
  check->footer(kCheckExit);

  CLI::App* diff = app.add_subcommand("diff", "The parameters and name that differ between two patches");
  diff->add_option("A", file, "First patch file")->required();
  diff->add_option("B", fileB, "Second patch file")->required();
  diff->add_flag("--json", json, "One JSON object: {\"differences\": [...]}");
  diff->footer(kDiffExit);

  CLI::App* fix = app.add_subcommand("fix", "Recompute both checksums, as a save in the editor does");
  fix->add_option("FILE", file, "Patch file")->required();
  // The option itself is kept so that given can later ask whether it was on the command line;
  // output alone starts out empty and cannot tell.
  CLI::Option* fixOutput =
      fix->add_option("-o,--output", output, "Write to OUT instead of replacing FILE")->type_name("OUT");
  fix->footer(kWriteExit);

  CLI::App* set = app.add_subcommand("set", "Set parameters by name, left to right, and recompute both checksums");
  set->add_option("FILE", file, "Patch file")->required();
  // FILE takes the first plain argument and pairs the ones that follow, in the order typed, which
  // the promise of left to right relies on.
  set->add_option("NAME=VALUE", pairs,
                  "A whole number is the device value (AmpVol=80); any other value is a text the window shows "
                  "(RevType=\"HALL 1\", AmpOn=On, ChorusRate=1.0); Patchname=\"Lead\" sets the name")
      ->required();
  // A flag takes no value, so in "--shown CompTone=0" the CompTone=0 is still one of the pairs. It
  // is one switch for the whole command and cannot be given pair by pair.
  set->add_flag("--shown", shown,
                "A value is what the window and show print, unit optional (--shown CompTone=0 stores 50, "
                "HiMidf=1.0kHz, MainBMP=120)");
  CLI::Option* setOutput =
      set->add_option("-o,--output", output, "Write to OUT instead of replacing FILE")->type_name("OUT");
  set->footer(kWriteExit);

  CLI::App* exportCommand = app.add_subcommand(
      "export", "The patch as JSON for reading, editing and git: one line per parameter, the name as one string");
  exportCommand->add_option("FILE", file, "Patch file")->required();
  exportCommand->footer(kExportExit);

  CLI::App* import = app.add_subcommand(
      "import", "A patch file from JSON, as export writes it (or an earlier export, or a few parameters)");
  import->add_option("JSON", file, "JSON file, as export writes it")->required();
  import->add_option("-o,--output", output, "Patch file to write")->type_name("OUT")->required();
  import->footer(kWriteExit);

  CLI::App* merge = app.add_subcommand(
      "merge", "Three-way merge by parameter into OURS, as git's merge driver (patch files or exports)");
  merge->add_option("BASE", file, "The common ancestor (git's %O)")->required();
  // git looks for the merged result in the file it passed as %A, so OURS is both an input and the
  // output.
  merge->add_option("OURS", fileB, "Our version, replaced by the result (git's %A)")->required();
  merge->add_option("THEIRS", fileC, "Their version (git's %B)")->required();
  merge->footer(kMergeExit);

  CLI::App* split = app.add_subcommand("split", "One file per patch of a bank, named by number and name (03 Lead.syx)");
  split->add_option("BANK", file, "Bank file")->required();
  split->add_option("-d,--dir", fileB, "The folder to write into (made where missing)")->type_name("DIR")->required();
  split->footer(kSplitExit);

  CLI::App* join = app.add_subcommand("join", "A bank of the patches one after another");
  // OUT comes first because the list after it takes the rest: "join all.syx a.syx b.syx" puts
  // all.syx in file and the other two in files.
  join->add_option("OUT", file, "Bank file to write")->required();
  join->add_option("FILE", files, "Patch files, FILE@N for a bank's patch, or whole banks")->required();
  join->footer(kJoinExit);

  CLI::App* send = app.add_subcommand("send", "Send the patch's three messages to a MIDI output port");
  // FILE and --port are not marked required to the parser, which would then refuse "send
  // --list-ports". The check for both is made after parsing instead.
  send->add_option("FILE", file, "Patch file (required)");
  send->add_option("--port", port, "The port's name, as --list-ports lists it (required)")->type_name("NAME");
  send->add_flag("--list-ports", listPorts, "List the system's MIDI output ports, one a line, and end");
  send->formatter(std::make_shared<SendFormatter>());
  send->footer(kSendExit);

  app.footer(kExitNote);

  // CLI::Success is itself a ParseError, so it has to be caught first, or --help would be reported
  // as bad usage. exit is given out and err so that the help text passes through the same checked
  // buffer as other output.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e, out, err);  // --help and --version
  } catch (const CLI::ParseError& e) {
    err << kProgram << ": " << e.what() << "\nRun with --help for more information.\n";
    // CLI11 has exit codes of its own for parse errors; this one is returned instead, to keep to
    // the statuses the help texts list.
    return kExitBadInput;
  }

  const auto given = [&](const CLI::Option* option) {
    return option->count() ? std::optional<std::string>(output) : std::nullopt;
  };
  // Asked before the commands, so the listing wins over a command named on the same line and needs
  // no FILE.
  if (listPorts) return ListPorts(out, err);
  if (*show) return Show(file, json, out, err);
  if (*check) return Check(files, out, err);
  if (*diff) return Diff(file, fileB, json, out, err);
  if (*fix) return Fix(file, given(fixOutput), out, err);
  if (*set) return Set(file, pairs, shown, given(setOutput), out, err);
  if (*exportCommand) return Export(file, out, err);
  if (*import) return Import(file, output, out, err);
  if (*merge) return Merge(file, fileB, fileC, out, err);
  if (*split) return Split(file, fileB, out, err);
  if (*join) return Join(file, files, out, err);
  if (*send) {
    if (file.empty() || port.empty()) {
      err << kProgram << ": send needs FILE and --port NAME\nRun with --help for more information.\n";
      return kExitBadInput;
    }
    return Send(file, port, out, err);
  }
  // Reached when the line parsed but named no command, as with no arguments at all: the parser was
  // not told to require one.
  err << kProgram << ": a command is required\nRun with --help for more information.\n";
  return kExitBadInput;
}

}  // namespace

// Runs the command but settles the status only after the output has gone out: a failed write turns
// even a status of 0 or 1 into kExitBadInput.
int main(int argc, char** argv) {
  // Standard output through a buffer that remembers why a write failed: a full disk or a
  // closed pipe must not pass for success.
  DescriptorBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  int status = kExitBadInput;
  // What escapes the run (memory, the option parser's own set-up) is said on standard error,
  // with the status of input that could not be handled.
  try {
    status = Run(argc, argv, out, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << kProgram << ": " << WithoutControls(e.what()) << '\n';
    status = kExitBadInput;
  }
  // Up to 8192 bytes may still wait in the buffer, and an error shows only when they are written.
  // The buffer's destructor would write them too, but too late to change the status.
  out.flush();
  // Error gives the errno of the first failed write; the stream's own state is asked as well, for
  // a failure that left no errno.
  if (buffer.Error() != 0 || !out) {
    std::cerr << kProgram << ": cannot write to standard output: "
              << (buffer.Error() ? ErrnoText(buffer.Error()) : std::string("the write failed")) << '\n';
    return kExitBadInput;
  }
  return status;
}
