// Every control's address is written once, in the device table: no other source of the program
// and its tools writes one as a literal. The window's layout table is left out of the scan, as its
// numbers are pixels; its row type has no address field (tests/editor).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "device/Parameters.h"
#include "tests/support/CatalogueFacts.h"

namespace corvan::device {
namespace {

// Every source folder, each with the folders in it, and the files whose numbers are not
// addresses: the table itself, the window's layout table of pixels, the zoom's percentages.
const std::vector<std::string> kFolders{"protocol", "device", "library", "midi", "editor", "app", "tools", "data"};
// The dialogs' layouts are pixels too.
const std::set<std::string> kSkipped{"Parameters.cpp", "Catalogue.cpp", "ZoomSteps.h", "TMididevs.cpp", "AboutBox.cpp"};
// Numbers that equal a control's address but are none, each in its file (from the top of the tree).
const std::set<std::pair<std::string, std::string>> kNotAddresses{
    {"protocol/PatchImage.h", "242"},                  // the last address of the first message
    {"library/Store.cpp", "200"},                      // characters of an integrity report
    {"midi/JackOutput.cpp", "200"},                    // microseconds
    {"midi/JackOutput.h", "200"},                      // milliseconds, in nanoseconds
    {"editor/widgets/TAbPositionControl.cpp", "200"},  // a percentage of darkening
    {"editor/widgets/TAbDial.cpp", "180"},             // degrees
    {"app/DeviceMonitor.cpp", "236"},                  // a colour
    {"app/DeviceMonitor.cpp", "160"},
};

std::set<std::string> ControlAddresses() {
  std::set<std::string> addresses;
  for (const ParamRow& row : Table()) {
    if (row.control == Control::NameCharacter || row.control == Control::Field || row.control == Control::NameEdit)
      continue;
    addresses.insert(std::to_string(row.address));
    if (row.otherAddress != kNoAddress) addresses.insert(std::to_string(row.otherAddress));
  }
  return addresses;
}

TEST(AddressLiterals, StandOnlyInTheDeviceTable) {
  const std::set<std::string> addresses = ControlAddresses();
  ASSERT_EQ(addresses.size(), std::size_t(testing::kControlAddresses));
  const std::regex number(R"(\b\d+\b)");
  const std::regex text(R"("([^"\\]|\\.)*")");  // a read-out text such as "200 Hz" is no address
  int files = 0;
  for (const std::string& folder : kFolders) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(CORVAN_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension();
      if ((ext != ".cpp" && ext != ".h") || kSkipped.count(entry.path().filename())) continue;
      ++files;
      const std::string file = std::filesystem::relative(entry.path(), CORVAN_SOURCE_DIR).string();
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        // Comments may name addresses.
        const std::string code = std::regex_replace(line.substr(0, line.find("//")), text, "\"\"");
        for (std::sregex_iterator it(code.begin(), code.end(), number), end; it != end; ++it)
          EXPECT_FALSE(addresses.count(it->str()) && !kNotAddresses.count({file, it->str()}))
              << file << ":" << n << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 140);
}

}  // namespace
}  // namespace corvan::device
