/*
 * Inspects a patch image and gathers what is wrong with it as a list of worded problems instead of
 * stopping at the first. CheckPatch compares length, frames, headers, address fields, checksums,
 * data entries, algorithm field and name in turn, then hands each message without a reported
 * problem to the device's own check. The list is sorted by image index at the end, and
 * FirstMalformation depends on that order to pick the problem that keeps a file from opening.
 * Positions count from 1, as in the image.
 */
#include "device/PatchCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <tuple>

#include "device/Decode.h"
#include "device/Parameters.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"

namespace corvan::device {

namespace {

// Parallel to kMessages: the same subscript names a message and gives its range.
constexpr std::array<const char*, 3> kOrdinals{"first", "second", "third"};
constexpr std::array<MessageRange, 3> kMessages{kFirstMessage, kSecondMessage, kThirdMessage};
constexpr std::array<std::uint8_t, 3> kFirstAddressField{0x20, 0x00, 0x00};
// The last two bytes taken as 7-bit digits make 1 × 128 + 116 = 244, the number of data entries in
// the first message (10 to 253), so the second goes on where the first stops.
constexpr std::array<std::uint8_t, 3> kSecondAddressField{0x20, 0x01, 0x74};
// The third message sets the algorithm field again: address 2, one data pair.
constexpr std::array<std::uint8_t, 3> kThirdAddressField{0x20, 0x00, 0x02};
// Five entries: three ahead of the data, then the data pair at 420 and 421. The checksum follows
// them at 422.
constexpr MessageRange kThirdChecksummed{417, 421};
constexpr int kThirdChecksumIndex = 422;
constexpr std::array<MessageRange, 3> kDataEntries{MessageRange{10, 253}, MessageRange{265, 408},
                                                   MessageRange{420, 421}};

// Two digits at all times: an entry is wider than a byte, and the mask keeps a negative one from
// printing as eight.
std::string Hex(int byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", byte & 0xFF);
  return buffer;
}

std::string HexBytes(const PatchImage& image, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += Hex(image[first + i]);
  }
  return text;
}

// Reports at most one problem per field, placed at the first wrong byte but quoting the whole
// field. With 20 00 05 where 20 00 00 belongs, the index is first + 2 and the text shows all three
// bytes of both.
template <std::size_t N>
void CheckBytes(const PatchImage& image, int first, const std::array<std::uint8_t, N>& want, const char* what,
                std::vector<PatchProblem>& problems) {
  for (std::size_t i = 0; i < N; ++i) {
    if (image[first + static_cast<int>(i)] != want[i]) {
      std::string wanted;
      for (std::size_t j = 0; j < N; ++j) {
        if (j) wanted += ' ';
        wanted += Hex(want[j]);
      }
      std::string problem = what;
      problem.append(" is ").append(HexBytes(image, first, static_cast<int>(N))).append(", should be ");
      problem.append(wanted).append(" (hex)");
      problems.push_back({first + static_cast<int>(i), std::move(problem), true});
      return;
    }
  }
}

// Codes the window's name edit has no character for: the control codes of Latin-1.
bool Showable(std::int32_t code) { return (code >= 0x20 && code < 0x7F) || code >= 0xA0; }

}  // namespace

// The image is read up to kPatchSize whatever length says; length serves only for the two length
// problems. The filling of a short file therefore goes through the checks below too and can be
// reported again there.
std::vector<PatchProblem> CheckPatch(const PatchImage& image, std::size_t length) {
  std::vector<PatchProblem> problems;
  // The patch's bytes once, on the stack: a library scan checks every patch it finds.
  std::array<std::uint8_t, kPatchSize> all;
  image.CopyBytes({1, kPatchSize}, all.data());
  // Image ranges count from 1 and the array from 0, hence the - 1. The span points into the local
  // array and must not outlive this call.
  const auto bytesOf = [&](MessageRange range) {
    return std::span<const std::uint8_t>(all.data() + (range.first - 1), static_cast<std::size_t>(range.size()));
  };

  if (length < static_cast<std::size_t>(kPatchSize)) {
    // The first byte that is missing: a file of 400 bytes is reported at 401.
    const int next = static_cast<int>(length) + 1;
    problems.push_back({next,
                        "the file ends after " + std::to_string(length) + " bytes, a patch has " +
                            std::to_string(kPatchSize) + "; bytes " + std::to_string(next) + " to " +
                            std::to_string(kPatchSize) + " read as 26 (1A hex)",
                        true});
  } else if (length > static_cast<std::size_t>(kPatchSize)) {
    // Placed on the last byte of the patch, so that the index stays within the image.
    problems.push_back({kPatchSize,
                        "the file goes on after this byte (" + std::to_string(length) + " bytes), a patch has " +
                            std::to_string(kPatchSize) + "; the rest is ignored",
                        false});
  }

  for (std::size_t m = 0; m < kMessages.size(); ++m) {
    const MessageRange range = kMessages[m];
    const std::string message = kOrdinals[m];
    if (image[range.first] != 0xF0)
      problems.push_back(
          {range.first, "start of the " + message + " message is " + Hex(image[range.first]) + ", should be F0", true});
    if (image[range.last] != kEndOfExclusive)
      problems.push_back(
          {range.last, "end of the " + message + " message is " + Hex(image[range.last]) + ", should be F7", true});
  }
  // The header's byte 0 is left out because the loop above has already checked where each message
  // starts; the comparisons therefore begin at first + 1.
  const std::array<std::uint8_t, 5> header{kExclusiveHeader[1], kExclusiveHeader[2], kExclusiveHeader[3],
                                           kExclusiveHeader[4], kExclusiveHeader[5]};
  CheckBytes(image, kFirstMessage.first + 1, header, "header of the first message", problems);
  CheckBytes(image, kSecondMessage.first + 1, header, "header of the second message", problems);
  CheckBytes(image, kFirstMessage.first + 6, kFirstAddressField, "address field of the first message", problems);
  CheckBytes(image, kSecondMessage.first + 6, kSecondAddressField, "address field of the second message", problems);
  CheckBytes(image, kThirdMessage.first + 1, header, "header of the third message", problems);
  CheckBytes(image, kThirdMessage.first + 6, kThirdAddressField, "address field of the third message", problems);

  // No checksum refuses a file: the editor sends the first two with the checksums a save would
  // write, and the third as it stands, as it carries it.
  for (const auto& [index, span, ordinal] : {std::tuple{kFirstChecksumIndex, kFirstChecksummed, kOrdinals[0]},
                                             std::tuple{kSecondChecksumIndex, kSecondChecksummed, kOrdinals[1]}}) {
    // The value is worked out from the bytes as they stand, so a changed data entry shows up here
    // as a checksum problem as well.
    const int saved = SysExChecksum(bytesOf(span));
    if (image[index] != saved)
      problems.push_back({index,
                          "checksum of the " + std::string(ordinal) + " message is " + Hex(image[index]) +
                              ", should be " + Hex(saved) + " (hex)",
                          false});
  }
  const int thirdChecksum = SysExChecksum(bytesOf(kThirdChecksummed));
  if (image[kThirdChecksumIndex] != thirdChecksum)
    problems.push_back({kThirdChecksumIndex,
                        "checksum of the third message is " + Hex(image[kThirdChecksumIndex]) + ", should be " +
                            Hex(thirdChecksum) + " (hex)",
                        false});

  // Runs of entries above 15 are one problem each: a short file's filling is one run.
  for (const MessageRange& data : kDataEntries) {
    // Most patches hold none (a negative entry is no nibble either, and the pass below finds
    // none above 15 in it).
    if (image.AllNibbles(data)) continue;
    // Jumps from run to run inside one message's data. A file cut at 400 bytes gives one run from
    // 401 to 408 and another for 420 to 421, since a run ends with its range.
    for (int i = data.first; i <= data.last; ++i) {
      if (image[i] <= 15) continue;
      int last = i;
      while (last < data.last && image[last + 1] > 15) ++last;
      if (last == i)
        problems.push_back(
            {i, "entry is " + std::to_string(image[i]) + ", above 15 (a data entry holds one nibble)", true});
      else
        problems.push_back({i,
                            "entries " + std::to_string(i) + " to " + std::to_string(last) +
                                " are above 15 (a data entry holds one nibble)",
                            true});
      // The loop's own increment then continues behind the run; without this, each entry of it
      // would start a shorter run and be reported again.
      i = last;
    }
  }

  // The editor refuses this one with a text of its own.
  const std::int32_t algorithmAddress = Row(ParamId::Algorithm).address;
  const std::int32_t algorithm = image.GetParam(algorithmAddress);
  // Not marked malformed, so FirstMalformation passes over it even though the editor turns the
  // patch away.
  if (algorithm != 0)
    problems.push_back({HighNibbleIndex(algorithmAddress),
                        "algorithm field is " + std::to_string(algorithm) + ", not 0: the editor refuses this patch",
                        false});

  for (int i = 0; i < 13; ++i) {
    const std::int32_t address = Row(NameCharacter(i)).address;
    const std::int32_t code = image.GetParam(address);
    // Two proper nibbles make at most 15 × 16 + 15 = 255, so a larger code can only come from a
    // bad entry.
    if (code > 0xFF) continue;  // its entries are reported above
    // Reports codes 0 to 31 and 127 to 159.
    if (!Showable(code))
      problems.push_back({HighNibbleIndex(address),
                          "name character " + std::to_string(i + 1) + " has code " + std::to_string(code) +
                              ", which the window cannot show",
                          false});
  }

  // Whatever the lines above missed, the device would still refuse: each message is also
  // checked as the simulated device checks what it is sent.
  for (std::size_t m = 0; m < kMessages.size(); ++m) {
    const MessageRange range = kMessages[m];
    // Counts problems that are not malformed too. A message whose only fault is its checksum is
    // thus not passed to the device check, whose refusal would be added as malformed.
    const bool said = std::any_of(problems.begin(), problems.end(), [&](const PatchProblem& p) {
      return p.index >= range.first && p.index <= range.last;
    });
    if (said) continue;
    const MessageCheck verdict = CheckMessage(bytesOf(range), false);
    if (!verdict.ok)
      problems.push_back({range.first,
                          "the device refuses the " + std::string(kOrdinals[m]) +
                              " message: " + ReasonName(verdict.reason) + " (" + verdict.detail + ")",
                          true});
  }

  // Stable, so problems at one index keep the order of the checks. For a file cut at 400 bytes,
  // the short length and the run of bad entries both sit at 401, and the length is still named
  // first.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const PatchProblem& a, const PatchProblem& b) { return a.index < b.index; });
  return problems;
}

// Expects the list in index order, as CheckPatch returns it. The pointer leads into the caller's
// vector, so that vector must stay alive and unchanged while the result is used.
const PatchProblem* FirstMalformation(const std::vector<PatchProblem>& problems) {
  const auto found = std::find_if(problems.begin(), problems.end(), [](const PatchProblem& p) { return p.malformed; });
  return found == problems.end() ? nullptr : &*found;
}

}  // namespace corvan::device
