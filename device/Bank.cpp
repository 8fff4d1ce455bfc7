#include "device/Bank.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"

namespace corvan::device {

namespace {

constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = kEndOfExclusive;
constexpr std::size_t kPatchBytes = kPatchSize;

// Offsets within a group, from 0 (an image index less one).
constexpr std::array<std::size_t, 3> kStarts{0, 255, 410};
constexpr std::array<std::size_t, 3> kEnds{254, 409, 422};
constexpr std::array<const char*, 3> kOrdinals{"first", "second", "third"};

// The header and address field that open a patch's first message, and the second's field.
constexpr std::array<std::uint8_t, 9> kFirstOpening{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x00, 0x00};
constexpr std::array<std::uint8_t, 5> kHeaderTail{0x41, 0x00, 0x00, 0x23, 0x12};
constexpr std::array<std::uint8_t, 3> kFirstAddressField{0x20, 0x00, 0x00};
constexpr std::array<std::uint8_t, 3> kSecondAddressField{0x20, 0x01, 0x74};
// The third message sets the algorithm field again: address 2, one data pair.
constexpr std::array<std::uint8_t, 3> kThirdAddressField{0x20, 0x00, 0x02};

// The data entries (one nibble each) of the three messages, as offsets.
struct Span {
  std::size_t first;
  std::size_t last;
};
constexpr std::array<Span, 3> kDataEntries{Span{9, 252}, Span{264, 407}, Span{419, 420}};

std::string Hex(int byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", byte & 0xFF);
  return buffer;
}

int MessageAt(std::size_t k) { return k < kStarts[1] ? 0 : k < kStarts[2] ? 1 : 2; }

bool IsStartOffset(std::size_t k) { return std::find(kStarts.begin(), kStarts.end(), k) != kStarts.end(); }
bool IsEndOffset(std::size_t k) { return std::find(kEnds.begin(), kEnds.end(), k) != kEnds.end(); }

enum class Cut { None, FileEnds, MessageBegins, MessageEnds };

class Splitter {
 public:
  Splitter(std::span<const std::uint8_t> bytes, const PatchCheck& check) : bytes_(bytes), check_(check) {}

  Bank Split() {
    Bank bank;
    bank.size = bytes_.size();
    std::size_t q = 0;
    while (q < bytes_.size()) {
      if (bytes_[q] == kStart && OpensGroup(q)) {
        const int number = static_cast<int>(bank.groups.size()) + 1;
        Group(bank.groups.emplace_back(), q, number);
        q += bank.groups.back().length;
        continue;
      }
      std::size_t e = q + 1;
      SkipKind kind = SkipKind::StrayBytes;
      if (bytes_[q] == kStart) {
        // Up to its end byte; a message cut by a new one ends before that one's start.
        kind = SkipKind::OtherExclusive;
        while (e < bytes_.size() && bytes_[e] != kStart && bytes_[e] != kEnd) ++e;
        if (e < bytes_.size() && bytes_[e] == kEnd) ++e;
      } else {
        while (e < bytes_.size() && bytes_[e] != kStart) ++e;
      }
      bank.skipped.push_back({kind, q, e - q});
      q = e;
    }
    return bank;
  }

 private:
  std::uint8_t At(std::size_t q) const { return bytes_[q]; }

  // The first message's opening in full; at the file's end, as much of it as there is (a
  // download cut after "F0 41" is still a patch cut short).
  bool FirstOpeningAt(std::size_t q, bool allowCut) const {
    for (std::size_t i = 0; i < kFirstOpening.size(); ++i) {
      if (q + i >= bytes_.size()) return allowCut && i >= 2;
      if (At(q + i) != kFirstOpening[i]) return false;
    }
    return true;
  }

  // Three messages of a patch's lengths, back to back: a patch whose header is wrong.
  bool PatchShapeAt(std::size_t q) const {
    if (bytes_.size() - q < kPatchBytes) return false;
    for (std::size_t k : kStarts)
      if (At(q + k) != kStart) return false;
    for (std::size_t k : kEnds)
      if (At(q + k) != kEnd) return false;
    return true;
  }

  // A data-set message for address 0 opens like a patch but is 13 bytes long.
  bool DataSetAt(std::size_t q) const {
    return q + kDataSetMessageSize - 1 < bytes_.size() && At(q + kDataSetMessageSize - 1) == kEnd;
  }

  bool OpensGroup(std::size_t q) const { return (FirstOpeningAt(q, true) && !DataSetAt(q)) || PatchShapeAt(q); }

  // Whether the message of the patch that starts at offset + k has its end byte in place.
  bool EndsAsExpected(std::size_t offset, std::size_t k) const {
    const std::size_t end = offset + kEnds[static_cast<std::size_t>(MessageAt(k))];
    return end < bytes_.size() && At(end) == kEnd;
  }

  // The first offset from `from` (within the group's available bytes) that holds a start or
  // an end byte: only those can cut a group, and a whole patch has five, so the search goes
  // by memchr rather than byte by byte.
  std::size_t NextMark(std::size_t offset, std::size_t from, std::size_t available) const {
    if (from >= available) return available;
    const std::uint8_t* begin = bytes_.data() + offset;
    const auto* start = static_cast<const std::uint8_t*>(std::memchr(begin + from, kStart, available - from));
    const std::size_t limit = start ? static_cast<std::size_t>(start - begin) : available;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(begin + from, kEnd, limit - from));
    return end ? static_cast<std::size_t>(end - begin) : limit;
  }

  // Fills group in place (a group's image is too large to copy for nothing).
  void Group(BankGroup& group, std::size_t offset, int number) const {
    Cut cut = Cut::None;
    const std::size_t available = std::min(kPatchBytes, bytes_.size() - offset);
    std::size_t length = 1;
    for (;;) {
      length = NextMark(offset, length, available);
      if (length == available) {
        if (available < kPatchBytes) cut = Cut::FileEnds;
        break;
      }
      const std::size_t q = offset + length;
      if (At(q) == kStart) {
        // A start byte where a message of the patch starts goes on with the patch, unless a
        // new patch's opening stands there and the message does not end where the patch's
        // would (a third message may open as a first one does: a data-set message).
        if (IsStartOffset(length) && (!FirstOpeningAt(q, false) || EndsAsExpected(offset, length))) {
          ++length;
          continue;
        }
        cut = Cut::MessageBegins;
        break;
      }
      ++length;
      if (!IsEndOffset(length - 1)) {
        cut = Cut::MessageEnds;
        break;
      }
    }

    group.number = number;
    group.offset = offset;
    group.length = length;
    const std::uint8_t* bytes = bytes_.data() + offset;
    group.image.SetBytes(1, std::span(bytes, length));
    for (std::size_t k = length; k < kPatchBytes; ++k) group.image[static_cast<int>(k) + 1] = kShortFileFill;

    // An end byte that cut the patch is reported as the cut, not again as a wrong entry.
    const std::size_t examined = cut == Cut::MessageEnds ? length - 1 : length;
    std::vector<BankProblem>& problems = group.problems;
    const auto add = [&](std::size_t k, std::string text) { problems.push_back({offset + k + 1, std::move(text)}); };

    for (std::size_t m = 0; m < kStarts.size(); ++m) {
      const std::string message = kOrdinals[m];
      if (kStarts[m] < examined && At(offset + kStarts[m]) != kStart)
        add(kStarts[m], "start of the " + message + " message is " + Hex(At(offset + kStarts[m])) + ", should be F0");
      if (kEnds[m] < examined && At(offset + kEnds[m]) != kEnd)
        add(kEnds[m], "end of the " + message + " message is " + Hex(At(offset + kEnds[m])) + ", should be F7");
    }
    CheckBytes(group, examined, kStarts[0] + 1, kHeaderTail, "header of the first message");
    CheckBytes(group, examined, kStarts[1] + 1, kHeaderTail, "header of the second message");
    CheckBytes(group, examined, kStarts[0] + 6, kFirstAddressField, "address field of the first message");
    CheckBytes(group, examined, kStarts[1] + 6, kSecondAddressField, "address field of the second message");
    CheckBytes(group, examined, kStarts[2] + 1, kHeaderTail, "header of the third message");
    CheckBytes(group, examined, kStarts[2] + 6, kThirdAddressField, "address field of the third message");
    // Runs of entries above 15 are one problem each, as check counts them.
    for (const Span& data : kDataEntries) {
      const std::size_t stop = std::min(data.last + 1, examined);
      // Most patches hold none.
      if (stop <= data.first || AllNibbles(std::span(bytes + data.first, stop - data.first))) continue;
      for (std::size_t k = data.first; k < stop; ++k) {
        if (At(offset + k) <= 15) continue;
        std::size_t last = k;
        while (last < data.last && last + 1 < examined && At(offset + last + 1) > 15) ++last;
        if (last == k)
          add(k, "entry is " + std::to_string(At(offset + k)) + ", above 15 (a data entry holds one nibble)");
        else
          add(k, "entries " + std::to_string(offset + k + 1) + " to " + std::to_string(offset + last + 1) +
                     " are above 15 (a data entry holds one nibble)");
        k = last;
      }
    }

    const auto n = [&] { return std::to_string(length); };
    const auto patch = [] { return ", a patch has " + std::to_string(kPatchSize); };
    switch (cut) {
      case Cut::None: break;
      case Cut::FileEnds: add(length, "the file ends after " + n() + " bytes of this patch" + patch()); break;
      case Cut::MessageBegins:
        add(length, "an exclusive message begins after " + n() + " bytes of this patch" + patch());
        break;
      case Cut::MessageEnds: {
        // An end byte where the next message should start ends the one before, too late.
        const int m = MessageAt(length - 1) - (IsStartOffset(length - 1) ? 1 : 0);
        add(length - 1, "the " + std::string(kOrdinals[static_cast<std::size_t>(m)]) + " message ends after " + n() +
                            " bytes of this patch" + patch());
        break;
      }
    }

    group.whole = length == kPatchBytes && problems.empty();
    if (group.whole && check_) {
      for (PatchProblem& p : check_(group.image)) {
        if (p.malformed) group.whole = false;
        problems.push_back({offset + static_cast<std::size_t>(p.index), std::move(p.text)});
      }
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const BankProblem& a, const BankProblem& b) { return a.byte < b.byte; });
  }

  // Reported at the first byte that differs, with all of them, as check reports a header;
  // only where the group holds the whole field.
  template <std::size_t N>
  void CheckBytes(BankGroup& group, std::size_t examined, std::size_t first, const std::array<std::uint8_t, N>& want,
                  const char* what) const {
    if (first + N > examined) return;
    for (std::size_t i = 0; i < N; ++i) {
      if (At(group.offset + first + i) == want[i]) continue;
      std::string is;
      std::string should;
      for (std::size_t j = 0; j < N; ++j) {
        if (j) {
          is += ' ';
          should += ' ';
        }
        is += Hex(At(group.offset + first + j));
        should += Hex(want[j]);
      }
      std::string text = what;
      text.append(" is ").append(is).append(", should be ").append(should).append(" (hex)");
      group.problems.push_back({group.offset + first + i + 1, std::move(text)});
      return;
    }
  }

  std::span<const std::uint8_t> bytes_;
  const PatchCheck& check_;
};

}  // namespace

std::vector<PatchProblem> CheckBankPatch(const PatchImage& patch) {
  return CheckPatch(patch, static_cast<std::size_t>(kPatchSize));
}

int Bank::WholeCount() const {
  return static_cast<int>(std::count_if(groups.begin(), groups.end(), [](const BankGroup& g) { return g.whole; }));
}

const BankGroup* Bank::Group(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > groups.size()) return nullptr;
  return &groups[static_cast<std::size_t>(number - 1)];
}

const BankGroup* Bank::FirstWhole() const {
  const auto found = std::find_if(groups.begin(), groups.end(), [](const BankGroup& g) { return g.whole; });
  return found == groups.end() ? nullptr : &*found;
}

Bank SplitBank(std::span<const std::uint8_t> bytes, const PatchCheck& check) {
  if (bytes.size() > kMaxBankBytes) throw BankError("is too large for a bank (more than 16 MiB)");
  return Splitter(bytes, check).Split();
}

Bank ReadBank(const std::string& path, const PatchCheck& check) {
  const std::vector<std::uint8_t> bytes = ReadRegularFile(path, kMaxBankBytes + 1);
  if (bytes.size() > kMaxBankBytes) throw BankError(path + ": is too large for a bank (more than 16 MiB)");
  return SplitBank(bytes, check);
}

BankPlace PlaceOf(const BankGroup& group) { return {group.number, group.offset, group.length}; }

namespace {

std::string PatchCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " patch" : " patches"); }

std::string FirstProblem(const BankGroup& group) {
  if (group.problems.empty()) return {};
  return " (byte " + std::to_string(group.problems.front().byte) + ": " + group.problems.front().text + ")";
}

}  // namespace

std::vector<std::uint8_t> WritePatchIntoBank(std::span<const std::uint8_t> bytes, const BankPlace& place,
                                             const PatchImage& patch, const PatchCheck& check) {
  const Bank bank = SplitBank(bytes, check);
  const std::string patchN = "patch " + std::to_string(place.number);
  const BankGroup* group = bank.Group(place.number);
  if (!group) {
    throw BankError("the file has no " + patchN + " now (it holds " + PatchCount(bank.groups.size()) + ")");
  }
  if (!group->whole) throw BankError(patchN + " is not a whole patch now" + FirstProblem(*group));
  if (PlaceOf(*group) != place)
    throw BankError(patchN + " has moved since it was read (it began at byte " + std::to_string(place.offset + 1) +
                    " with " + std::to_string(place.length) + " bytes, now at byte " +
                    std::to_string(group->offset + 1) + " with " + std::to_string(group->length) + ")");

  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  const std::vector<std::uint8_t> written = patch.Bytes();
  std::copy(written.begin(), written.end(), out.begin() + static_cast<std::ptrdiff_t>(group->offset));
  return out;
}

std::vector<std::uint8_t> JoinPatches(std::span<const PatchImage> patches) {
  std::vector<std::uint8_t> out;
  out.reserve(patches.size() * kPatchBytes);
  for (const PatchImage& patch : patches) {
    const std::vector<std::uint8_t> bytes = patch.Bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::string PatchAddress::Text() const { return number ? path + "@" + std::to_string(number) : path; }

PatchAddress ParsePatchAddress(const std::string& argument) {
  std::error_code ec;
  const auto exists = [&](const std::string& path) {
    return !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  };
  const std::size_t at = argument.rfind('@');
  if (at == std::string::npos || exists(argument)) return {argument, 0};
  const std::string path = argument.substr(0, at);
  const std::string suffix = argument.substr(at + 1);
  const bool digits =
      !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    if (!exists(path)) return {argument, 0};
    throw BankError(argument + ": \"" + suffix + "\" is no patch number (a whole number from 1, as in " + path + "@2)");
  }
  const std::size_t first = suffix.find_first_not_of('0');
  if (first == std::string::npos) throw BankError(argument + ": the patches of a bank are numbered from 1");
  // Past any count a bank can hold, said as such rather than overflowing.
  if (suffix.size() - first > 9) throw BankError(argument + ": the file holds no patch " + suffix.substr(first));
  return {path, std::stoi(suffix)};
}

std::string NotWholeText(const BankGroup& group) {
  return "patch " + std::to_string(group.number) + " is not a whole patch" + FirstProblem(group);
}

const BankGroup& AddressedGroup(const Bank& bank, const PatchAddress& address) {
  const BankGroup* group = bank.Group(address.number);
  if (!group) throw BankError(address.Text() + ": the file holds " + PatchCount(bank.groups.size()));
  return *group;
}

BankGroup ReadBankPatch(const PatchAddress& address, const PatchCheck& check) {
  const Bank bank = ReadBank(address.path, check);
  const BankGroup& group = AddressedGroup(bank, address);
  if (!group.whole) throw BankError(address.Text() + ": " + NotWholeText(group));
  return group;
}

std::string SkipText(const BankSkip& skip) {
  const std::string n = std::to_string(skip.length);
  switch (skip.kind) {
    case SkipKind::StrayBytes: return n + (skip.length == 1 ? " stray byte skipped" : " stray bytes skipped");
    case SkipKind::OtherExclusive:
      return "another exclusive message (" + n + (skip.length == 1 ? " byte) skipped" : " bytes) skipped");
  }
  return {};
}

}  // namespace corvan::device
