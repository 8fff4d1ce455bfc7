#include "tools/corvan-patch/Commands.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "device/Decode.h"
#include "midi/SystemMidiBackend.h"
#include "midi/TMidiOutput.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/PatchCheck.h"
#include "tools/corvan-patch/PatchEdit.h"
#include "tools/corvan-patch/PatchExport.h"
#include "tools/corvan-patch/PatchFileIo.h"
#include "tools/corvan-patch/PatchMerge.h"
#include "tools/corvan-patch/PatchReport.h"
#include "tools/corvan-patch/TextOutput.h"

namespace corvan::patchtool {

namespace {

// Runs a command; a refusal of its input is reported once, as "corvan-patch: ...", with exit 2.
int Guarded(std::ostream& err, const std::function<int()>& command) {
  try {
    return command();
  } catch (const ToolError& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  } catch (const device::ValueError& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  } catch (const nlohmann::json::exception& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  }
  return kExitBadInput;
}

void WriteJson(std::ostream& out, const Json& json) { out << EscapedJson(json.dump(2)) << '\n'; }

// The file a writing command replaces: its own, or the one -o names (never an empty name).
std::string Target(const std::string& file, const std::optional<std::string>& output) {
  if (output && output->empty()) throw ToolError("-o names no file (an empty name); give a file name or leave -o out");
  return output ? *output : file;
}

struct Side {
  PatchImage image;
  bool json = false;
};

// A side of a merge: an export (JSON) or a patch file, told apart by their first byte.
Side ReadSide(const std::string& path) {
  const std::string text = LoadText(path);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '{') {
    try {
      return {ImportPatch(ParseJson(text)), true};
    } catch (const ToolError& e) {
      throw ToolError(path + ": " + e.what());
    } catch (const device::ValueError& e) {
      throw ToolError(path + ": " + e.what());
    }
  }
  return {LoadWholePatch(path).image, false};
}

std::shared_ptr<MidiBackend> BackendOr(std::shared_ptr<MidiBackend> backend) {
  return backend ? std::move(backend) : SystemMidiBackend();
}

}  // namespace

int Show(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const LoadedPatch patch = LoadPatch(file);
    if (json)
      WriteJson(out, ShowJson(patch));
    else
      WriteShow(out, patch);
    return kExitSuccess;
  });
}

int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  // As grep does: every file is checked; an unreadable one makes the status 2 at the end.
  int status = kExitSuccess;
  for (const std::string& file : files) {
    const int one = Guarded(err, [&] {
      const std::vector<Problem> problems = CheckPatch(LoadPatch(file));
      for (const Problem& p : problems) out << Printable(file) << ": byte " << p.index << ": " << p.text << '\n';
      return problems.empty() ? kExitSuccess : kExitNo;
    });
    status = std::max(status, one);
  }
  return status;
}

int Diff(const std::string& a, const std::string& b, bool json, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const LoadedPatch patchA = LoadPatch(a);
    const LoadedPatch patchB = LoadPatch(b);
    const std::vector<Difference> differences = Differences(patchA.image, patchB.image);
    if (json)
      WriteJson(out, DiffJson(differences));
    else
      WriteDiff(out, patchA.image, patchB.image, differences);
    return differences.empty() ? kExitSuccess : kExitNo;
  });
}

int Fix(const std::string& file, const std::optional<std::string>& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string target = Target(file, output);
    LoadedPatch patch = LoadWholePatch(file);
    RecomputeChecksums(patch.image);
    WritePatchOutput(target, patch.image);
    return kExitSuccess;
  });
}

int Set(const std::string& file, const std::vector<std::string>& pairs, bool shown,
        const std::optional<std::string>& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string target = Target(file, output);
    LoadedPatch patch = LoadWholePatch(file);
    const device::ValueForm form = shown ? device::ValueForm::Shown : device::ValueForm::Device;
    for (const std::string& pair : pairs) ApplyAssignment(patch.image, pair, form);
    RecomputeChecksums(patch.image);
    WritePatchOutput(target, patch.image);
    return kExitSuccess;
  });
}

int Export(const std::string& file, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    out << ExportText(LoadPatch(file).image);
    return kExitSuccess;
  });
}

int Import(const std::string& jsonFile, const std::string& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string target = Target(jsonFile, output);
    const std::string text = LoadText(jsonFile);
    PatchImage image;
    try {
      image = ImportPatch(ParseJson(text));
    } catch (const ToolError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    } catch (const device::ValueError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    }
    WritePatchOutput(target, image);
    return kExitSuccess;
  });
}

int Merge(const std::string& base, const std::string& ours, const std::string& theirs, std::ostream&,
          std::ostream& err) {
  return Guarded(err, [&] {
    const Side b = ReadSide(base);
    const Side o = ReadSide(ours);
    const Side t = ReadSide(theirs);
    const MergeResult result = MergePatches(b.image, o.image, t.image);
    if (!result.conflicts.empty()) {
      for (const Conflict& c : result.conflicts)
        err << kProgram << ": merge conflict in " << c.what << ": base " << c.base << ", ours " << c.ours << ", theirs "
            << c.theirs << '\n';
      err << kProgram << ": " << Printable(ours) << " is left as it was\n";
      return kExitNo;
    }
    if (o.json) {
      const std::string text = ExportText(result.merged);
      WriteOutput(ours, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    } else {
      WritePatchOutput(ours, result.merged);
    }
    return kExitSuccess;
  });
}

int ListPorts(std::ostream& out, std::ostream& err, std::shared_ptr<MidiBackend> backend) {
  TMidiOutput output(BackendOr(std::move(backend)));
  for (int id = 0; id < output.DeviceCount(); ++id) out << Printable(output.DeviceName(id)) << '\n';
  if (output.DeviceCount() == 0)
    err << kProgram << ": no MIDI output port (neither a JACK server nor the ALSA sequencer lists one)\n";
  return kExitSuccess;
}

int Send(const std::string& file, const std::string& port, std::ostream&, std::ostream& err,
         std::shared_ptr<MidiBackend> backend) {
  return Guarded(err, [&] {
    const LoadedPatch patch = LoadPatch(file);
    // As the editor's Open: nothing of a patch it refuses goes to the device.
    const std::int32_t algorithm = patch.image.GetParam(device::Row(device::ParamId::Algorithm).address);
    if (algorithm != 0)
      throw ToolError(file + ": algorithm field is " + std::to_string(algorithm) +
                      ", not 0: the editor sends only patches whose algorithm field is 0");
    TMidiOutput output(BackendOr(std::move(backend)));
    try {
      output.SetProductName(port);
    } catch (const EmidioutputError& e) {
      throw ToolError(std::string(e.what()) + " (corvan-patch --list-ports lists the ports)");
    }
    try {
      output.Open();
      SendPatch(patch.image, output);
      // Lets what is queued go out before the program ends.
      output.Close();
    } catch (const EmidioutputError& e) {
      err << kProgram << ": " << port << ": " << e.what() << "; the patch was not sent completely\n";
      return kExitNo;
    }
    return kExitSuccess;
  });
}

}  // namespace corvan::patchtool
