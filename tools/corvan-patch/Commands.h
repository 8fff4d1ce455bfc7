// The subcommands of corvan-patch, each run on its arguments with its own output and error
// streams, returning the exit status: 0 success, 1 "no" (problems found, patches differ,
// not everything sent), 2 bad usage or input that cannot be read (nothing written then).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "midi/MidiBackend.h"

namespace corvan::patchtool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNo = 1;
inline constexpr int kExitBadInput = 2;

// Every error line begins so.
inline constexpr const char* kProgram = "corvan-patch";

int Show(const std::string& file, bool json, std::ostream& out, std::ostream& err);
int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);
int Diff(const std::string& a, const std::string& b, bool json, std::ostream& out, std::ostream& err);
// Without output the file itself is replaced; an empty output name is bad usage.
int Fix(const std::string& file, const std::optional<std::string>& output, std::ostream& out, std::ostream& err);
int Set(const std::string& file, const std::vector<std::string>& pairs, bool shown,
        const std::optional<std::string>& output, std::ostream& out, std::ostream& err);
int Export(const std::string& file, std::ostream& out, std::ostream& err);
int Import(const std::string& jsonFile, const std::string& output, std::ostream& out, std::ostream& err);
// git's merge driver: the three-way merge of base, ours and theirs (patch files or exports)
// written into ours in its own form, 0; a conflict lists each conflicting parameter on err,
// leaves ours unchanged and gives 1.
int Merge(const std::string& base, const std::string& ours, const std::string& theirs, std::ostream& out,
          std::ostream& err);

// One file per whole patch of the bank into folder (made where missing), named by number and
// name; a file that would be replaced ends the command with 2 before anything is written. A
// broken group is named on err and left out, giving 1.
int Split(const std::string& bank, const std::string& folder, std::ostream& out, std::ostream& err);
// The patches of files (each FILE@N, a patch file or a whole bank) one after another into
// output; a file holding a broken group is refused, with 2, before anything is written.
int Join(const std::string& output, const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

// The system's MIDI output ports, one a line, as the editor names them; none is said on err.
int ListPorts(std::ostream& out, std::ostream& err, std::shared_ptr<MidiBackend> backend = nullptr);
// The patch's three messages to the port of that name, through the editor's MIDI output.
int Send(const std::string& file, const std::string& port, std::ostream& out, std::ostream& err,
         std::shared_ptr<MidiBackend> backend = nullptr);

}  // namespace corvan::patchtool
