// Writes the default patch to the path given, the way the editor saves a patch.
#include <cstdio>
#include <exception>

#include "DefaultPatch.h"
#include "protocol/PatchFile.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.syx\n", argv[0]);
    return 2;
  }
  try {
    corvan::PatchImage image = corvan::MakeDefaultPatch();
    corvan::WritePatchFile(argv[1], image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s.\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
