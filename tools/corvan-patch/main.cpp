// corvan-patch: read, check, compare, fix, set, convert and send Corvan patch files (.syx) from
// the command line. Options and help come from CLI11; the work is done in Commands.h.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "tools/corvan-patch/Commands.h"

namespace {

using namespace corvan::patchtool;

constexpr const char* kExitNote =
    "Exit status: 0 success; 1 the answer is no (check found problems, diff found differences,\n"
    "send could not hand everything over); 2 bad usage or input that cannot be read (nothing\n"
    "is written then).\n";

}  // namespace

static int Run(int argc, char** argv) {
  CLI::App app{"Reads, checks, compares, fixes, sets, converts and sends Corvan patch files (.syx).", kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + CORVAN_VERSION);
  app.footer(kExitNote);
  bool listPorts = false;
  app.add_flag("--list-ports", listPorts, "List the system's MIDI output ports, one a line, and end");

  std::string file, fileB, output, port;
  std::vector<std::string> files, pairs;
  bool json = false, shown = false;

  CLI::App* show =
      app.add_subcommand("show", "The patch's name, algorithm field, checksums and every parameter by block");
  show->add_option("FILE", file, "Patch file")->required();
  show->add_flag("--json", json, "One JSON object: name, algorithm, checksums, length, params");

  CLI::App* check = app.add_subcommand("check", "Every problem of the files, one a line: FILE: byte N: problem");
  check->add_option("FILE", files, "Patch files")->required();

  CLI::App* diff = app.add_subcommand("diff", "The parameters and name that differ between two patches");
  diff->add_option("A", file, "First patch file")->required();
  diff->add_option("B", fileB, "Second patch file")->required();
  diff->add_flag("--json", json, "One JSON object: {\"differences\": [...]}");

  CLI::App* fix = app.add_subcommand("fix", "Recompute both checksums, as a save in the editor does");
  fix->add_option("FILE", file, "Patch file")->required();
  fix->add_option("-o,--output", output, "Write to OUT instead of replacing FILE")->type_name("OUT");

  CLI::App* set = app.add_subcommand("set", "Set parameters by name, left to right, and recompute both checksums");
  set->add_option("FILE", file, "Patch file")->required();
  set->add_option("NAME=VALUE", pairs,
                  "A whole number is the device value (AmpVol=80); any other value is a text the window shows "
                  "(RevType=\"HALL 1\", AmpOn=On, ChorusRate=1.0); Patchname=\"Lead\" sets the name")
      ->required();
  set->add_flag("--shown", shown, "A number is the control's shown value (--shown CompTone=0 stores 50)");
  set->add_option("-o,--output", output, "Write to OUT instead of replacing FILE")->type_name("OUT");

  CLI::App* exportCommand = app.add_subcommand("export", "The patch as JSON: the show --json object and its 423 bytes");
  exportCommand->add_option("FILE", file, "Patch file")->required();

  CLI::App* import = app.add_subcommand(
      "import", "A patch file from JSON: its bytes (or the default patch), then each changed name or parameter");
  import->add_option("JSON", file, "JSON file, as export writes it")->required();
  import->add_option("-o,--output", output, "Patch file to write")->type_name("OUT")->required();

  CLI::App* send = app.add_subcommand("send", "Send the patch's three messages to a MIDI output port");
  send->add_option("FILE", file, "Patch file");
  send->add_option("--port", port, "The port's name, as --list-ports lists it")->type_name("NAME");
  send->add_flag("--list-ports", listPorts, "List the system's MIDI output ports, one a line, and end");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end with 0; every parse error is bad usage.
    const int code = app.exit(e, std::cout, std::cerr);
    return code == 0 ? kExitSuccess : kExitBadInput;
  }

  std::ostream& out = std::cout;
  std::ostream& err = std::cerr;
  if (listPorts) return ListPorts(out, err);
  if (*show) return Show(file, json, out, err);
  if (*check) return Check(files, out, err);
  if (*diff) return Diff(file, fileB, json, out, err);
  if (*fix) return Fix(file, output, out, err);
  if (*set) return Set(file, pairs, shown, output, out, err);
  if (*exportCommand) return Export(file, out, err);
  if (*import) return Import(file, output, out, err);
  if (*send) {
    if (file.empty() || port.empty()) {
      err << kProgram << " send: FILE and --port NAME are required\nRun with --help for more information.\n";
      return kExitBadInput;
    }
    return Send(file, port, out, err);
  }
  err << kProgram << ": a command is required\nRun with --help for more information.\n";
  return kExitBadInput;
}

int main(int argc, char** argv) {
  // What escapes the run (memory, the option parser's own set-up) is said on standard error,
  // with the status of input that could not be handled.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << kProgram << ": " << e.what() << '\n';
    return 2;
  }
}
