// What every split of a bank must be, whatever the bytes: groups and skipped runs cover the
// file once, in order; groups numbered from 1; a whole group is exactly its 423 bytes; every
// problem points into its group (or just past it, where the patch should have gone on).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/Bank.h"
#include "protocol/PatchFile.h"

namespace corvan::testing {

// The first broken promise, or an empty text.
inline std::string BankInvariantBroken(const device::Bank& bank, std::span<const std::uint8_t> bytes) {
  if (bank.size != bytes.size()) return "size is not the input's";
  std::size_t at = 0;
  std::size_t g = 0;
  std::size_t s = 0;
  while (g < bank.groups.size() || s < bank.skipped.size()) {
    const bool groupNext = g < bank.groups.size() && bank.groups[g].offset == at;
    if (groupNext) {
      const device::BankGroup& group = bank.groups[g];
      if (group.number != static_cast<int>(g) + 1) return "group " + std::to_string(g + 1) + " has another number";
      if (group.length == 0 || group.length > static_cast<std::size_t>(kPatchSize))
        return "group " + std::to_string(group.number) + " has length " + std::to_string(group.length);
      if (group.whole &&
          (group.length != static_cast<std::size_t>(kPatchSize) ||
           !std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + group.length), group.image.Bytes().begin())))
        return "whole group " + std::to_string(group.number) + " is not its bytes";
      if (!group.whole && group.problems.empty())
        return "broken group " + std::to_string(group.number) + " says nothing";
      for (std::size_t i = 0; i < group.length; ++i)
        if (group.image[static_cast<int>(i) + 1] != bytes[at + i])
          return "group " + std::to_string(group.number) + "'s image differs at " + std::to_string(i + 1);
      for (const device::BankProblem& p : group.problems)
        if (p.byte <= at || p.byte > at + group.length + 1 || p.text.empty())
          return "a problem of group " + std::to_string(group.number) + " points outside it";
      at += group.length;
      ++g;
    } else if (s < bank.skipped.size() && bank.skipped[s].offset == at && bank.skipped[s].length > 0) {
      at += bank.skipped[s].length;
      ++s;
    } else {
      return "nothing covers byte " + std::to_string(at + 1);
    }
  }
  if (at != bytes.size()) return "bytes from " + std::to_string(at + 1) + " are covered by nothing";
  return {};
}

// What writing into a bank must be: a whole group written over with another whole patch (the
// last whole group's, or its own) changes exactly its 423 bytes, the bank then splits with that
// patch in the same place; a place one byte off is refused; the whole patches joined split
// back into themselves, in order. The first broken promise, or an empty text.
inline std::string BankWriteInvariantBroken(const device::Bank& bank, std::span<const std::uint8_t> bytes) {
  const device::BankGroup* last = nullptr;
  std::vector<PatchImage> wholes;
  for (const device::BankGroup& group : bank.groups)
    if (group.whole) {
      last = &group;
      wholes.push_back(group.image);
    }
  for (const device::BankGroup& group : bank.groups) {
    if (!group.whole) continue;
    const std::string name = "patch " + std::to_string(group.number);
    const device::BankPlace place = device::PlaceOf(group);
    const std::vector<std::uint8_t> written = device::WritePatchIntoBank(bytes, place, last->image);
    if (written.size() != bytes.size()) return name + ": the bank changed its size";
    const std::vector<std::uint8_t> patch = last->image.Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool inside = i >= group.offset && i < group.offset + group.length;
      if (written[i] != (inside ? patch[i - group.offset] : bytes[i]))
        return name + ": byte " + std::to_string(i + 1) + " is not what the write promises";
    }
    const device::Bank split = device::SplitBank(written);
    const device::BankGroup* again = split.Group(group.number);
    if (!again || device::PlaceOf(*again) != place || !(again->image == last->image))
      return name + ": the bank no longer holds the written patch in its place";
    try {
      device::WritePatchIntoBank(bytes, {place.number, place.offset + 1, place.length}, last->image);
      return name + ": a place one byte off was written";
    } catch (const device::BankError&) {
    }
  }
  const device::Bank joined = device::SplitBank(device::JoinPatches(wholes));
  if (joined.groups.size() != wholes.size() || !joined.skipped.empty()) return "the joined patches split otherwise";
  for (std::size_t i = 0; i < wholes.size(); ++i)
    if (!joined.groups[i].whole || !(joined.groups[i].image == wholes[i]))
      return "joined patch " + std::to_string(i + 1) + " is not the patch";
  return {};
}

}  // namespace corvan::testing
