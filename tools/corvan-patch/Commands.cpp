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
#include "tools/corvan-patch/PatchFileIo.h"
#include "tools/corvan-patch/PatchReport.h"

namespace corvan::patchtool {

namespace {

// Runs a command; a refusal of its input is reported once, as "corvan-patch: ...", with exit 2.
int Guarded(std::ostream& err, const std::function<int()>& command) {
  try {
    return command();
  } catch (const ToolError& e) {
    err << kProgram << ": " << e.what() << '\n';
  } catch (const device::ValueError& e) {
    err << kProgram << ": " << e.what() << '\n';
  } catch (const nlohmann::json::exception& e) {
    err << kProgram << ": " << e.what() << '\n';
  }
  return kExitBadInput;
}

void WriteJson(std::ostream& out, const Json& json) { out << json.dump(2) << '\n'; }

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
      WriteShow(out, file, patch);
    return kExitSuccess;
  });
}

int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  // As grep does: every file is checked; an unreadable one makes the status 2 at the end.
  int status = kExitSuccess;
  for (const std::string& file : files) {
    const int one = Guarded(err, [&] {
      const std::vector<Problem> problems = CheckPatch(LoadPatch(file));
      for (const Problem& p : problems) out << file << ": byte " << p.index << ": " << p.text << '\n';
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

int Fix(const std::string& file, const std::string& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    LoadedPatch patch = LoadPatch(file);
    RecomputeChecksums(patch.image);
    WritePatchOutput(output.empty() ? file : output, patch.image);
    return kExitSuccess;
  });
}

int Set(const std::string& file, const std::vector<std::string>& pairs, bool shown, const std::string& output,
        std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    LoadedPatch patch = LoadPatch(file);
    const device::ValueForm form = shown ? device::ValueForm::Shown : device::ValueForm::Device;
    for (const std::string& pair : pairs) ApplyAssignment(patch.image, pair, form);
    RecomputeChecksums(patch.image);
    WritePatchOutput(output.empty() ? file : output, patch.image);
    return kExitSuccess;
  });
}

int Export(const std::string& file, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    WriteJson(out, ExportJson(LoadPatch(file)));
    return kExitSuccess;
  });
}

int Import(const std::string& jsonFile, const std::string& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string text = LoadText(jsonFile);
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
      throw ToolError(jsonFile + ": is no JSON: " + e.what());
    }
    PatchImage image;
    try {
      image = ImportPatch(object);
    } catch (const ToolError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    } catch (const device::ValueError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    }
    WritePatchOutput(output, image);
    return kExitSuccess;
  });
}

int ListPorts(std::ostream& out, std::ostream&, std::shared_ptr<MidiBackend> backend) {
  TMidiOutput output(BackendOr(std::move(backend)));
  for (int id = 0; id < output.DeviceCount(); ++id) out << output.DeviceName(id) << '\n';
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
