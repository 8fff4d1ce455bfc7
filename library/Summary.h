// What a library row says of one patch without opening it: its name as the window shows it,
// the pre-amp type, the blocks that are on, and whether Open would take it.
#pragma once

#include <string>
#include <vector>

#include "protocol/PatchImage.h"

namespace corvan::library {

struct PatchSummary {
  std::string name;                   // the 13 characters as the name field shows them (UTF-8)
  std::string preAmp;                 // the pre-amp type's item, empty where its value names none
  std::vector<std::string> blocksOn;  // short block names in the window's order ("Comp", "Amp", ...)
  bool openable = false;              // the algorithm field holds 0, so Open takes it

  bool operator==(const PatchSummary&) const = default;
};

PatchSummary Summarize(const PatchImage& image);

}  // namespace corvan::library
