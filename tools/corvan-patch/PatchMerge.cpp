/*
 * Merges three patch images unit by unit and puts what cannot be merged into words. Units lays out
 * the runs of indices that are taken whole, MergePatches compares the three images over each run,
 * and the text helpers are called just for a run in conflict. The result starts as ours, so a run
 * that theirs left alone needs no copying.
 */
#include "tools/corvan-patch/PatchMerge.h"

#include <cstdio>
#include <optional>

#include "device/Decode.h"
#include "device/Texts.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/PatchReport.h"
#include "tools/corvan-patch/TextOutput.h"

namespace corvan::patchtool {

namespace {

// A run of image indices merged as one: a parameter's two nibbles (never one nibble from each
// side), the name's 26 entries, a message's third part, a header byte.
struct Unit {
  int first;
  int last;
};

// Bytes 254 and 409 belong to no unit: a difference there alone is no conflict, and merged holds
// ours until the checksums are recomputed.
std::vector<Unit> Units() {
  std::vector<Unit> units;
  const int nameFirst = HighNibbleIndex(8), nameLast = LowNibbleIndex(32);
  for (int i = 1; i <= 9; ++i) units.push_back({i, i});
  for (std::int32_t a = 0; a <= 386; a += 2) {
    const int high = HighNibbleIndex(a);
    // The name goes in once, at its first character's address 8; the next line then skips the
    // addresses up to 32, which would otherwise be merged again one by one.
    if (high == nameFirst) units.push_back({nameFirst, nameLast});
    if (high >= nameFirst && high <= nameLast) continue;
    units.push_back({high, high + 1});
    if (a == kLastFirstMessageAddress)
      for (int i = 255; i <= 264; ++i) units.push_back({i, i});  // the first message's end, the second's start
  }
  units.push_back({410, 410});
  units.push_back({kThirdMessage.first, kThirdMessage.last});
  return units;
}

bool Same(const PatchImage& x, const PatchImage& y, Unit u) {
  for (int i = u.first; i <= u.last; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

std::string HexBytes(const PatchImage& image, Unit u) {
  std::string text;
  for (int i = u.first; i <= u.last; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%02X", i == u.first ? "" : " ", image[i] & 0xFF);
    text += hex;
  }
  return text;
}

// How a unit reads in one patch: the parameter there under that patch's modes, or its bytes.
std::string SideText(const PatchImage& image, Unit u) {
  if (u.first == HighNibbleIndex(8)) return "\"" + Printable(PatchName(image)) + "\"";
  if (u.last == u.first + 1 && u.first >= 10 && u.last <= 408 && u.first != 254 && u.first != 409) {
    // Eleven bytes (254 to 264) lie between the two runs of parameters, hence two offsets: first
    // 252 gives address 242, first 265 gives 244.
    const std::int32_t address = u.first <= 253 ? u.first - 10 : u.first - 21;
    const device::DeviceMemory memory = device::MemoryFromImage(image);
    if (const auto id = device::ParamAt(address, memory)) {
      const std::int32_t v = image.GetParam(address);
      return std::to_string(v) + " \"" + Printable(device::Text(*id, v, ".")) + "\"";
    }
    return std::to_string(image.GetParam(address));
  }
  return HexBytes(image, u);
}

std::string UnitName(const PatchImage& ours, const PatchImage& base, Unit u) {
  if (u.first == HighNibbleIndex(8)) return "Main Patch Name (Patchname)";
  if (u.first == kThirdMessage.first) return "bytes 411 to 423 (the third message)";
  if (u.last == u.first + 1 && u.first >= 10 && u.last <= 408) {
    const std::int32_t address = u.first <= 253 ? u.first - 10 : u.first - 21;
    // What sits at an address can depend on a patch's modes, so ours is asked first, then base;
    // theirs is not asked. Without an answer the address itself is the name.
    for (const PatchImage* image : {&ours, &base}) {
      const device::DeviceMemory memory = device::MemoryFromImage(*image);
      if (const auto id = device::ParamAt(address, memory))
        if (const auto p = device::Decode(*id, memory)) return std::string(p->label) + " (" + p->Name() + ")";
    }
    return "address " + std::to_string(address) + " (bytes " + std::to_string(u.first) + " and " +
           std::to_string(u.last) + ")";
  }
  return "byte " + std::to_string(u.first);
}

}  // namespace

MergeResult MergePatches(const PatchImage& base, const PatchImage& ours, const PatchImage& theirs) {
  MergeResult result{ours, {}};
  for (const Unit u : Units()) {
    if (Same(ours, theirs, u) || Same(theirs, base, u)) continue;
    if (Same(ours, base, u)) {
      for (int i = u.first; i <= u.last; ++i) result.merged[i] = theirs[i];
      continue;
    }
    // merged keeps ours here. With base 40, ours 60 and theirs 55 a conflict is listed; had ours
    // still been 40, the branch above would have taken 55.
    result.conflicts.push_back({UnitName(ours, base, u), SideText(base, u), SideText(ours, u), SideText(theirs, u)});
  }
  RecomputeChecksums(result.merged);
  return result;
}

}  // namespace corvan::patchtool
