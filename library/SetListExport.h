// A set list taken out of the library for a gig: one bank file in corvan-patch join's format
// (the patches one after another), or one numbered file per place ("01 Lead.syx").
#pragma once

#include <string>
#include <vector>

#include "library/Store.h"

namespace corvan::library {

// Writes the patches of items, in order, as one bank file at path, replacing a file there (the
// save dialog has asked). Each patch is read now and goes as its 423 bytes stand; nothing is
// written where one of them is missing or not a whole patch (FileOperationError naming its place).
void ExportSetListAsBank(const std::vector<PatchRef>& items, const std::string& path);

// Writes each patch of items as a file of its own in folder: "01 NAME.syx", "02 NAME.syx", ...
// by its place (three digits from 100 places on), NAME being the patch's name made fit for a
// file name ("01.syx" for a blank one). Refused before anything is written where a patch cannot
// be read or one of the names is taken there; never replaces a file. Returns the files' paths.
std::vector<std::string> ExportSetListAsFiles(const std::vector<PatchRef>& items, const std::string& folder);

}  // namespace corvan::library
