// Fuzzes the bank splitter: whatever the bytes, the groups and skipped runs cover them once,
// in order, and nothing is read past their end (the sanitizer build sees such a read); a patch
// written into a whole group's place changes only its bytes, and the whole patches join back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "device/Bank.h"
#include "tests/device/BankInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read one byte past it is a heap overflow.
  const std::vector<std::uint8_t> bytes(data, data + size);
  int asked = 0;
  const corvan::device::PatchCheck check = [&](const corvan::PatchImage&) {
    ++asked;
    return std::vector<corvan::device::PatchProblem>{{corvan::kPatchSize, "checked", false}};
  };
  const corvan::device::Bank bank = corvan::device::SplitBank(bytes, check);
  std::string broken = corvan::testing::BankInvariantBroken(bank, bytes);
  if (broken.empty() && asked != bank.WholeCount()) broken = "the check was not asked once for each whole patch";
  if (broken.empty()) broken = corvan::testing::BankWriteInvariantBroken(bank, bytes);
  if (!broken.empty()) {
    std::fprintf(stderr, "bank split broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
