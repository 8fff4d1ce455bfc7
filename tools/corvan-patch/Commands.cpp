/*
 * Carries out the commands of corvan-patch: each takes its arguments as given, writes results to
 * out and messages to err, and returns the exit status. Nearly all the work runs inside Guarded,
 * which turns a refused input into one message and a status, so the helpers simply throw. Commands
 * that change a patch load it, settle the target, alter the image in memory and write last, so
 * that a refusal on the way leaves the files alone. No state is kept between calls.
 */
#include "tools/corvan-patch/Commands.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>

#include "device/Decode.h"
#include "device/ParamInput.h"
#include "midi/SystemMidiBackend.h"
#include "midi/TMidiOutput.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/BankFiles.h"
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
  // Four kinds of exception count as refused input; others, EmidioutputError among them, pass
  // through, which is why Send handles that one itself.
  try {
    return command();
  } catch (const ToolError& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  } catch (const device::ValueError& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  } catch (const nlohmann::json::exception& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  } catch (const device::BankError& e) {
    err << kProgram << ": " << WithoutControls(e.what()) << '\n';
  }
  return kExitBadInput;
}

void WriteJson(std::ostream& out, const Json& json) { out << EscapedJson(json.dump(2)) << '\n'; }

void RefuseEmptyOutput(const std::optional<std::string>& output) {
  // An absent -o is fine and means writing in place; only one given with an empty name is refused.
  if (output && output->empty()) throw ToolError("-o names no file (an empty name); give a file name or leave -o out");
}

// Where a writing command writes: the patch's own place, or the one -o names.
PatchTarget Target(const NamedPatch& source, const std::optional<std::string>& output) {
  RefuseEmptyOutput(output);
  // TargetOf keeps the place the source was read from, so without -o a patch of a bank goes back
  // into its own group.
  return output ? TargetNamed(*output) : TargetOf(source);
}

// A file longer than one patch named without @N is shown and checked as a bank.
bool IsBank(const device::PatchAddress& address, const LoadedPatch& patch) {
  // A file of exactly one patch, 423 bytes, is no bank; one of 424 bytes is, even if it turns out
  // to hold no whole group.
  return !address.number && patch.length > static_cast<std::size_t>(kPatchSize);
}

struct Side {
  PatchImage image;
  // Remembered so that Merge can write its result in the form ours had.
  bool json = false;
};

// A side of a merge: an export (JSON) or a patch file (or a bank's patch, FILE@N), told apart
// by their first byte.
Side ReadSide(const std::string& path) {
  // A number settles it before any text is read: FILE@N can only be a bank's patch, and the
  // argument as it stands is not the path of the file.
  if (device::ParsePatchAddress(path).number) return {LoadNamedForWriting(path).patch.image, false};
  const std::string text = LoadText(path);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // An empty or all-blank file has no first character and falls through to the patch loader, as
  // does one that starts with anything but a brace.
  if (first != std::string::npos && text[first] == '{') {
    try {
      return {ImportPatch(ParseJson(text)), true};
    } catch (const ToolError& e) {
      // The name is added here because a merge reads three files, and the message alone would not
      // tell which one is wrong.
      throw ToolError(path + ": " + e.what());
    } catch (const device::ValueError& e) {
      throw ToolError(path + ": " + e.what());
    }
  }
  // The strict loader serves all three sides, even the two that are only read: a bank of several
  // groups must be named with @N, rather than its first patch being merged unasked.
  return {LoadNamedForWriting(path).patch.image, false};
}

std::shared_ptr<MidiBackend> BackendOr(std::shared_ptr<MidiBackend> backend) {
  // A null backend selects the system's own.
  return backend ? std::move(backend) : SystemMidiBackend();
}

}  // namespace

int Show(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const device::PatchAddress address = device::ParsePatchAddress(file);
    // With a number the bank view is skipped and LoadNamed below picks out the one group. Without
    // one, the file is loaded here for its length, and read again by whichever branch follows.
    if (!address.number) {
      const LoadedPatch whole = LoadPatch(address.path);
      if (IsBank(address, whole)) {
        const device::Bank bank = LoadBank(address.path);
        if (json)
          WriteJson(out, BankJson(bank));
        else
          WriteBankShow(out, bank);
        return kExitSuccess;
      }
    }
    const LoadedPatch patch = LoadNamed(file).patch;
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
    // Each file has a guard of its own, so a refusal ends the check of that file and the loop goes
    // on.
    const int one = Guarded(err, [&] {
      const device::PatchAddress address = device::ParsePatchAddress(file);
      const LoadedPatch patch = LoadPatch(address.path);
      if (!address.number && !IsBank(address, patch)) {
        const std::vector<Problem> problems = CheckPatch(patch);
        for (const Problem& p : problems) out << Printable(file) << ": byte " << p.index << ": " << p.text << '\n';
        return problems.empty() ? kExitSuccess : kExitNo;
      }
      // A bank group by group, each said as FILE@N with its bytes counted in the file; check
      // of FILE@N reports a broken group as problems too.
      const device::Bank bank = LoadBank(address.path);
      // The result is not used; the call is here for its refusal. A number that the bank does not
      // hold would match no group in the loop below, leave correct true and count as success.
      if (address.number) device::AddressedGroup(bank, address);
      if (bank.groups.empty()) {
        out << Printable(file) << ": byte 1: holds no patch (" << bank.size << " bytes, none of them a patch)\n";
        return kExitNo;
      }
      bool correct = true;
      for (const device::BankGroup& group : bank.groups) {
        if (address.number && group.number != address.number) continue;
        const std::string name = Printable(device::PatchAddress{address.path, group.number}.Text());
        for (const device::BankProblem& p : group.problems)
          out << name << ": byte " << p.byte << ": " << p.text << '\n';
        // One bad group makes the whole file fail, but the loop goes on so that the problems of
        // later groups are printed too.
        correct = correct && group.whole && group.problems.empty();
      }
      return correct ? kExitSuccess : kExitNo;
    });
    // The highest status wins: a later correct file does not hide an earlier failure.
    status = std::max(status, one);
  }
  return status;
}

int Diff(const std::string& a, const std::string& b, bool json, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const LoadedPatch patchA = LoadNamed(a).patch;
    const LoadedPatch patchB = LoadNamed(b).patch;
    // Only the images are compared, not the lengths, so a short file that was filled up equals a
    // full one with the same bytes.
    const std::vector<Difference> differences = Differences(patchA.image, patchB.image);
    if (json)
      WriteJson(out, DiffJson(differences));
    else
      WriteDiff(out, patchA.image, patchB.image, differences);
    // As with diff, finding differences is an answer and not an error, but it has its own status.
    return differences.empty() ? kExitSuccess : kExitNo;
  });
}

int Fix(const std::string& file, const std::optional<std::string>& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    // Checked before the source is read, so that an empty -o is reported first; Target checks it
    // again.
    RefuseEmptyOutput(output);
    NamedPatch source = LoadNamedForWriting(file);
    const PatchTarget target = Target(source, output);
    // The image is written even where its checksums were right already.
    RecomputeChecksums(source.patch.image);
    WritePatchTo(target, source.patch.image);
    return kExitSuccess;
  });
}

int Set(const std::string& file, const std::vector<std::string>& pairs, bool shown,
        const std::optional<std::string>& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    RefuseEmptyOutput(output);
    NamedPatch source = LoadNamedForWriting(file);
    const PatchTarget target = Target(source, output);
    PatchImage& image = source.patch.image;
    const device::ValueForm form = shown ? device::ValueForm::Shown : device::ValueForm::Device;
    // The pairs are applied in the order given, to the image in memory alone. If one is refused,
    // the exception skips the write and none of them reaches the file.
    for (const std::string& pair : pairs) device::ApplyAssignment(image, pair, form);
    // After the last assignment, since each may change data that a checksum covers.
    RecomputeChecksums(image);
    WritePatchTo(target, image);
    return kExitSuccess;
  });
}

int Export(const std::string& file, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    // The patch is loaded and turned into text before anything is printed, so a refusal leaves out
    // empty.
    out << ExportText(LoadNamed(file).patch.image);
    return kExitSuccess;
  });
}

int Import(const std::string& jsonFile, const std::string& output, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    RefuseEmptyOutput(std::optional<std::string>(output));
    // The target is settled before the JSON is read: an OUT@N that names no whole group is refused
    // first.
    const PatchTarget target = TargetNamed(output);
    const std::string text = LoadText(jsonFile);
    PatchImage image;
    try {
      image = ImportPatch(ParseJson(text));
    } catch (const ToolError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    } catch (const device::ValueError& e) {
      throw ToolError(jsonFile + ": " + e.what());
    }
    WritePatchTo(target, image);
    return kExitSuccess;
  });
}

int Merge(const std::string& base, const std::string& ours, const std::string& theirs, std::ostream&,
          std::ostream& err) {
  return Guarded(err, [&] {
    const Side b = ReadSide(base);
    const Side o = ReadSide(ours);
    const Side t = ReadSide(theirs);
    // An export must not go through TargetNamed, which would take a JSON text longer than 423
    // bytes for a bank. Its target here is only a filler, since the JSON branch below writes to
    // ours directly.
    const PatchTarget target = o.json ? PatchTarget{ours, std::nullopt, ours} : TargetNamed(ours);
    const MergeResult result = MergePatches(b.image, o.image, t.image);
    // All conflicts are listed before giving up, and nothing is written, not even the parts that
    // merged.
    if (!result.conflicts.empty()) {
      for (const Conflict& c : result.conflicts)
        err << kProgram << ": merge conflict in " << c.what << ": base " << c.base << ", ours " << c.ours << ", theirs "
            << c.theirs << '\n';
      err << kProgram << ": " << Printable(ours) << " is left as it was\n";
      return kExitNo;
    }
    if (o.json) {
      // The text is kept in a variable because the bytes handed to WriteOutput point into it.
      const std::string text = ExportText(result.merged);
      WriteOutput(ours, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    } else {
      WritePatchTo(target, result.merged);
    }
    return kExitSuccess;
  });
}

int Split(const std::string& bank, const std::string& folder, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    if (folder.empty()) throw ToolError("-d names no folder (an empty name); give the folder to write into");
    const device::Bank split = LoadBank(bank);
    if (split.groups.empty()) throw ToolError(bank + ": holds no patch (" + std::to_string(split.size) + " bytes)");
    struct Written {
      std::string path;
      // Points into split.groups, which stays unchanged until the command ends.
      const device::BankGroup* group;
    };
    std::vector<Written> files;
    for (const device::BankGroup& group : split.groups) {
      if (!group.whole) continue;
      // Numbers and width come from all groups, broken ones included, so a file keeps its patch's
      // number in the bank: with the second of three groups broken, the files start with 01 and
      // 03.
      const std::string name = SplitFileName(group.number, split.groups.size(), PatchName(group.image));
      files.push_back({(std::filesystem::path(folder) / name).string(), &group});
    }
    // Every name first: a split that would replace a file writes none.
    for (const Written& file : files) {
      std::error_code ec;
      // symlink_status looks at the link itself, so a dangling symbolic link counts as a name
      // already taken.
      if (std::filesystem::exists(std::filesystem::symlink_status(file.path, ec)))
        throw ToolError(file.path + ": exists already; split replaces no file, and nothing was written");
    }
    std::error_code ec;
    // Only the last folder of the path is made; a missing parent is an error. This comes after the
    // check of the names, so a split refused there makes no folder. The final test of ec lets a
    // create_directory that returned false without an error pass.
    if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directory(folder, ec) && ec)
      throw ToolError(folder + ": cannot be made a folder: " + ErrnoText(ec.value()));
    for (const Written& file : files) {
      // The names were free a moment ago; one taken since (by another program) is still not replaced.
      if (!WriteNewOutput(file.path, file.group->image.Bytes()))
        throw ToolError(file.path + ": was made by another program while split ran; it is not replaced, and the " +
                        "patches after it were not written");
      out << Printable(file.path) << '\n';
    }
    // Broken groups do not stop the whole ones from being written; they are reported afterwards
    // and change the status.
    int status = kExitSuccess;
    for (const device::BankGroup& group : split.groups) {
      if (group.whole) continue;
      err << kProgram << ": " << Printable(device::PatchAddress{bank, group.number}.Text()) << ": "
          << device::NotWholeText(group) << ", not written\n";
      status = kExitNo;
    }
    return status;
  });
}

int Join(const std::string& output, const std::vector<std::string>& files, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    if (output.empty()) throw ToolError("OUT names no file (an empty name); give the bank file to write");
    std::vector<PatchImage> patches;
    for (const std::string& file : files) {
      const device::PatchAddress address = device::ParsePatchAddress(file);
      if (address.number) {
        // The image is copied out, so the bank it came from need not stay loaded.
        patches.push_back(LoadNamed(file).patch.image);
        continue;
      }
      // Without a number each file is split as a bank, whatever its length, and adds all its
      // groups in order: joining a bank of two patches with other.syx@2 gives three, the last from
      // other.syx. A short file is not filled up here as LoadNamed would do.
      const device::Bank bank = LoadBank(address.path);
      if (bank.groups.empty()) throw ToolError(file + ": holds no patch (" + std::to_string(bank.size) + " bytes)");
      for (const device::BankGroup& group : bank.groups) {
        if (!group.whole)
          throw ToolError(device::PatchAddress{address.path, group.number}.Text() + ": " + device::NotWholeText(group) +
                          "; nothing was written");
        patches.push_back(group.image);
      }
    }
    // Written only after every input has been read and accepted, so the output may also be one of
    // the inputs. The name is used as it stands, with no @N taken from it.
    WriteOutput(output, device::JoinPatches(patches));
    return kExitSuccess;
  });
}

int ListPorts(std::ostream& out, std::ostream& err, std::shared_ptr<MidiBackend> backend) {
  TMidiOutput output(BackendOr(std::move(backend)));
  // Printed one name to a line on out; the notice about an empty list goes to err, so a program
  // reading the names is not misled by it.
  for (int id = 0; id < output.DeviceCount(); ++id) out << Printable(output.DeviceName(id)) << '\n';
  if (output.DeviceCount() == 0)
    err << kProgram << ": no MIDI output port (neither a JACK server nor the ALSA sequencer lists one)\n";
  // Having no port is still an answer, so the status is success.
  return kExitSuccess;
}

int Send(const std::string& file, const std::string& port, std::ostream&, std::ostream& err,
         std::shared_ptr<MidiBackend> backend) {
  return Guarded(err, [&] {
    const LoadedPatch patch = LoadNamed(file).patch;
    // As the editor's Open: nothing of a patch it refuses goes to the device.
    const std::int32_t algorithm = patch.image.GetParam(device::Row(device::ParamId::Algorithm).address);
    // Tested before the MIDI output is made, so a refused patch opens no port.
    if (algorithm != 0)
      throw ToolError(file + ": algorithm field is " + std::to_string(algorithm) +
                      ", not 0: the editor sends only patches whose algorithm field is 0");
    TMidiOutput output(BackendOr(std::move(backend)));
    // An error in choosing the port becomes a ToolError, and so bad input, with a hint at how to
    // find the right name.
    try {
      output.SetProductName(port);
    } catch (const EmidioutputError& e) {
      throw ToolError(std::string(e.what()) + " (corvan-patch --list-ports lists the ports)");
    }
    // From here on a failure is no longer bad input: part of the patch may already have gone out,
    // so it gets the other status and a message saying so. Close is inside the try because an
    // error while the queue empties means the same.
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
