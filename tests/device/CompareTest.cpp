// What a switch between two patches must send: every address whose value differs, in address
// order, and writing those values makes one memory into the other.
#include <gtest/gtest.h>

#include <functional>

#include "device/Compare.h"
#include "device/Decode.h"

namespace corvan::device {
namespace {

// A change is made to a copy of the default memory, and DifferingAddresses has to find exactly the
// addresses it touched. The list is then tried out: b's values at those addresses are written into
// a copy of a, which must become b, and the comparison the other way round must give the same
// list. A separate test sets raw nibble entries to show that values are compared, not the entries
// behind them.
struct DifferenceCase {
  const char* what;
  std::function<void(DeviceMemory&)> change;
  std::vector<std::int32_t> addresses;
};
class Differing : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(Differing, AddressesInOrderAndWritingThemMakesTheOther) {
  const DeviceMemory a = DefaultMemory();
  DeviceMemory b = a;
  // The change gets b by reference and may store single values or replace the memory whole; a
  // stays as it was for the comparison.
  GetParam().change(b);
  const std::vector<std::int32_t> addresses = DifferingAddresses(a, b);
  EXPECT_EQ(addresses, GetParam().addresses);
  // Starts from a and receives nothing but the listed addresses, so one missing from the list
  // leaves it unequal to b.
  DeviceMemory written = a;
  for (const std::int32_t address : addresses) written.Store(address, b.Value(address));
  EXPECT_EQ(written, b);
  EXPECT_EQ(DifferingAddresses(b, a), addresses) << "the way back sends the same addresses";
}

// Addresses go in steps of two because a value takes two nibble entries. The case built on this
// expects every address to differ, so the default memory must not hold 0xAB anywhere.
DeviceMemory Everything() {
  DeviceMemory m;
  for (std::int32_t address = 0; address < kLastAddress; address += 2) m.Store(address, 0xAB);
  return m;
}
// Must walk the same addresses as Everything, or the list and the memory no longer match.
std::vector<std::int32_t> EveryAddress() {
  std::vector<std::int32_t> all;
  for (std::int32_t address = 0; address < kLastAddress; address += 2) all.push_back(address);
  return all;
}

// The nibble cases flip one bit of whatever is held: a 50, 0x32, would become 51 or 34. Either way
// the single address 200 is expected, since a value is sent whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, Differing,
    ::testing::Values(DifferenceCase{"nothing", [](DeviceMemory&) {}, {}},
                      DifferenceCase{"one knob", [](DeviceMemory& m) { m.Store(200, 53); }, {200}},
                      DifferenceCase{"low nibble only", [](DeviceMemory& m) { m.Store(200, m.Value(200) ^ 1); }, {200}},
                      DifferenceCase{
                          "high nibble only", [](DeviceMemory& m) { m.Store(200, m.Value(200) ^ 0x10); }, {200}},
                      DifferenceCase{"a name character", [](DeviceMemory& m) { m.Store(8, 'X'); }, {8}},
                      DifferenceCase{"the last character", [](DeviceMemory& m) { m.Store(32, 'Z'); }, {32}},
                      DifferenceCase{"the algorithm field", [](DeviceMemory& m) { m.Store(2, 1); }, {2}},
                      DifferenceCase{"the last address", [](DeviceMemory& m) { m.Store(386, 7); }, {386}},
                      DifferenceCase{"an address no control carries", [](DeviceMemory& m) { m.Store(0, 9); }, {0}},
                      DifferenceCase{"WAH type before its knobs",
                                     [](DeviceMemory& m) {
                                       // The stores run 186, 178, 184 and the expected list 178,
                                       // 184, 186, so the order has to come from the addresses and
                                       // not from the writing.
                                       m.Store(186, 99);
                                       // Picks a type other than the one held, so that 178 is
                                       // certain to differ.
                                       m.Store(178, m.Value(178) == 0 ? 1 : 0);
                                       m.Store(184, 98);
                                     },
                                     {178, 184, 186}},
                      DifferenceCase{"every address", [](DeviceMemory& m) { m = Everything(); }, EveryAddress()}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores, so "one knob" becomes "one_knob". Two
      // case names must not become equal this way.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(Differing, ReadsValuesAsTheDeviceReadsThem) {
  // A malformed image's entries (1, 16) read 32, as (2, 0) does: nothing to send.
  DeviceMemory a;
  DeviceMemory b;
  // Written straight into the entries, as 16 is more than a nibble holds: 16 × 1 + 16 = 32.
  a.nibbles[200] = 1;
  a.nibbles[201] = 16;
  b.Store(200, 32);
  EXPECT_TRUE(DifferingAddresses(a, b).empty());
}

}  // namespace
}  // namespace corvan::device
