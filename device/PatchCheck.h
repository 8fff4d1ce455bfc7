// Everything a patch file must be: length, the three messages' frames, headers, address fields
// and checksums, nibbles, the algorithm field and a name the window can show. The editor and
// corvan-patch check word every problem alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "protocol/PatchImage.h"

namespace corvan::device {

struct PatchProblem {
  int index;  // the image index, 1 to 423, where the problem begins
  std::string text;
  // The three messages are not what a device can take (a frame, header, address field or data
  // entry out of place, or a short file): the editor refuses to open the file. A wrong checksum,
  // an algorithm other than 0, a name the window cannot show and a longer file are not.
  bool malformed;
};

// The problems of a patch file read as the editor reads it (a short file filled up with 26),
// length being the file's own length in bytes; in index order, none for a correct patch.
std::vector<PatchProblem> CheckPatch(const PatchImage& image, std::size_t length);

// The first problem for which the editor refuses the file, or null when the file is a patch.
const PatchProblem* FirstMalformation(const std::vector<PatchProblem>& problems);

}  // namespace corvan::device
