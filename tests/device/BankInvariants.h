// What every split of a bank must be, whatever the bytes: groups and skipped runs cover the
// file once, in order; groups numbered from 1; a whole group is exactly its 423 bytes; every
// problem points into its group (or just past it, where the patch should have gone on).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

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

}  // namespace corvan::testing
