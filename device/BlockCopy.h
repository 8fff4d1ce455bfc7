// One effect block of a patch carried between patches: its parameters, the two forms it takes
// on the clipboard (the export's lines under the block's name, and NAME=VALUE lines as
// corvan-patch set takes them), and a patch with a block put in from another patch or from
// either form. Plain C++; the window and the library call it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/Decode.h"
#include "device/Parse.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// The blocks that can be copied, in the device table's order: each effect and Main (level,
// foot volume, tempo).
std::vector<Block> CopyableBlocks();
// True for the block's own parameters: never the name, its characters or the algorithm field.
bool InCopiedBlock(ParamId id, Block block);
// The block that BlockName names ("Delay", "Noise Suppressor"), ignoring case; ValueError
// naming the blocks otherwise.
Block BlockNamed(std::string_view name);

// The block's parameters as image holds them, in address order, at the addresses its WAH type
// gives them (so the WAH type comes before the knobs it places).
std::vector<ParamValue> BlockParams(Block block, const PatchImage& image);

// {"block": "Delay", "params": [the export's lines]}, ending in a newline.
std::string BlockJson(Block block, const PatchImage& image);
// One NAME=VALUE line a parameter ("AmpVol=50", "RevType=HALL 1"): the text the window shows
// where set reads it back as the same value, else the device value.
std::string BlockText(Block block, const PatchImage& image);

// current with block as source holds it: the result differs from current only at the block's
// addresses. What a paste from another patch (the library's row, say) applies.
PatchImage WithBlockFrom(const PatchImage& current, Block block, const PatchImage& source);
// current with the block the clipboard's text stands for: BlockJson's form (where it begins
// with "{") or NAME=VALUE lines, in order, as set applies them (blank lines left out; the
// parameters a text leaves out keep their values). A parameter of another block, an unknown
// name, a value out of range, a value and a text that disagree: ValueError naming it, and
// nothing is taken.
PatchImage WithPastedBlock(const PatchImage& current, Block block, std::string_view text);

}  // namespace corvan::device
