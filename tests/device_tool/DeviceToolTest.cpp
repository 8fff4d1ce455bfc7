// corvan-device without a MIDI system: its help, its usage errors, the clear end where there is
// nothing to listen on, and the lines it prints for what its device received.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "device/SimulatedDevice.h"
#include "protocol/DataSet.h"
#include "tests/support/DeviceProcess.h"
#include "tools/corvan-device/MessageLines.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;
using testing::DeviceProcess;

class DeviceToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("corvan-device-tool-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    std::ofstream(folder_ / "empty-alsa.conf").flush();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // No JACK server under this name, and an ALSA configuration that defines no sequencer, so the
  // test means the same on a machine that has one.
  std::map<std::string, std::string> NoMidi() const {
    return {{"JACK_DEFAULT_SERVER", "corvan-no-server-" + std::to_string(::getpid())},
            {"ALSA_CONFIG_PATH", (folder_ / "empty-alsa.conf").string()}};
  }

  struct Outcome {
    int status;
    std::vector<std::string> out;
    std::string err;
  };
  Outcome Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    DeviceProcess device(args, folder_, env);
    const std::optional<int> status = device.Wait();
    EXPECT_TRUE(status) << "corvan-device still ran after 10 s";
    return {status.value_or(-1), device.RemainingLines(), WithoutMetadataDatabaseRace(device.Errors())};
  }

  // libjack opens its metadata database in /dev/shm at every client open, server or not. When
  // another process opens it at the same moment, Berkeley DB may recreate its files under it and
  // prints that one was missing, straight to stderr; that line is neither the program's nor
  // libjack's own, so it is left out of what the tests compare.
  static std::string WithoutMetadataDatabaseRace(const std::string& errors) {
    std::string kept;
    std::size_t begin = 0;
    while (begin < errors.size()) {
      std::size_t end = errors.find('\n', begin);
      end = end == std::string::npos ? errors.size() : end + 1;
      const std::string line = errors.substr(begin, end - begin);
      if (line.rfind("/dev/shm/jack_db-", 0) != 0) kept += line;
      begin = end;
    }
    return kept;
  }

  fs::path folder_;
};

TEST_F(DeviceToolTest, HelpSaysWhatTheProgramDoes) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  std::string text;
  for (const std::string& line : help.out) text += line + "\n";
  for (const char* needed :
       {"corvan-device:in", "never starts a JACK server", "ALSA sequencer", "--jack", "--alsa", "--json", "--save FILE",
        "\"ok\": true", "\"error\": REASON", "checksum", "SIGINT", "SIGTERM", "Exit status", "2 for bad"})
    EXPECT_NE(text.find(needed), std::string::npos) << "the help does not say " << needed << ":\n" << text;
}

TEST_F(DeviceToolTest, VersionSaysTheProgramAndEndsWithZero) {
  const Outcome version = Run({"--version"}, NoMidi());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // The name and version first; the licence follows (checked with the other programs').
  ASSERT_GE(version.out.size(), 2u);
  EXPECT_EQ(version.out[0].rfind("corvan-device ", 0), 0u) << version.out[0];
}

TEST_F(DeviceToolTest, BadUsageEndsWithStatusTwoAndAMessage) {
  const std::vector<std::vector<std::string>> cases{
      {"--bogus"}, {"--jack", "--alsa"}, {"--save"}, {"extra"}, {"--json=3"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const Outcome bad = Run(args, NoMidi());
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err, "");
  }
}

TEST_F(DeviceToolTest, NothingToListenOnEndsWithStatusTwoAndSaysWhy) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "corvan-device: nothing to listen on: no JACK server is running and there is no ALSA sequencer\n"},
      {{"--jack"},
       "corvan-device: no JACK server is running (corvan-device never starts one; start one with jackd or qjackctl)\n"},
      {{"--alsa"}, "corvan-device: there is no ALSA sequencer (no /dev/snd/seq, or libasound cannot open it)\n"},
      {{"--json", "--save", "out.syx"},
       "corvan-device: nothing to listen on: no JACK server is running and there is no ALSA sequencer\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const Outcome none = Run(args, NoMidi());
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, message);  // libjack's and libasound's own lines stay out
    EXPECT_TRUE(none.out.empty());
  }
  EXPECT_FALSE(fs::exists(folder_ / "out.syx"));
}

TEST_F(DeviceToolTest, ASaveThatCouldNeverBeWrittenIsRefusedAtTheStart) {
  fs::create_directory(folder_ / "patches.syx");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.syx").c_str(), 0600), 0);
  fs::create_symlink("loop-b.syx", folder_ / "loop-a.syx");
  fs::create_symlink("loop-a.syx", folder_ / "loop-b.syx");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"missing/out.syx", "the folder missing does not exist"},
      {"patches.syx", "it is a folder"},
      {"", "the file name is empty"},
      // A save at the end would wait for a reader, write to a device or never find a file.
      {"fifo.syx", "it is a FIFO, not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
      {"loop-a.syx", "too many levels of symbolic links"},
  };
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path);
    const Outcome refused = Run({"--save", path});  // refused before any MIDI system is asked
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "corvan-device: cannot save to " + path + ": " + why + "\n");
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

std::vector<std::uint8_t> DataSet(std::int32_t address, std::int32_t value) {
  return BuildDataSetMessage(AddressField(address), value);
}

device::Received ReceivedFrom(std::vector<std::uint8_t> bytes) {
  device::SimulatedDevice device;
  std::vector<device::Received> received = device.Receive(bytes);
  EXPECT_EQ(received.size(), 1u);
  return received.at(0);
}

struct LineCase {
  const char* what;
  std::vector<std::uint8_t> message;
  std::string plain;
  nlohmann::json json;  // the keys the line must hold with these values
};

class MessageLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MessageLineTest, PlainAndJsonLinesSayWhatTheDeviceDid) {
  const device::Received received = ReceivedFrom(GetParam().message);
  EXPECT_EQ(tools::PlainLine(received), GetParam().plain);
  const std::string line = tools::JsonLine(received);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const nlohmann::json parsed = nlohmann::json::parse(line);
  for (const auto& [key, value] : GetParam().json.items()) EXPECT_EQ(parsed.at(key), value) << key << " in " << line;
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> message, std::size_t at, std::uint8_t value) {
  message.at(at) = value;
  return message;
}

// A data-set message whose data byte is 16, with the checksum that sum gives.
std::vector<std::uint8_t> NotANibble() {
  std::vector<std::uint8_t> m = DataSet(200, 0);
  m[9] = 16;
  m[11] = static_cast<std::uint8_t>(SysExChecksum(std::span(m).subspan(6, 5)));
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MessageLineTest,
    ::testing::Values(
        LineCase{
            "knob",
            DataSet(200, 50),
            "Pre-Amp Volume = 50",
            {{"ok", true},
             {"address", 200},
             {"nibbles", 2},
             {"params",
              {{{"name", "AmpVol"}, {"address", 200}, {"value", 50}, {"text", "50"}, {"label", "Pre-Amp Volume"}}}}}},
        LineCase{
            "list",
            DataSet(334, 2),
            "Reverb Type = HALL 1",
            {{"ok", true},
             {"params",
              {{{"name", "RevType"}, {"address", 334}, {"value", 2}, {"text", "HALL 1"}, {"label", "Reverb Type"}}}}}},
        LineCase{"half a parameter",
                 {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x49, 0x05, 0x11, 0xF7},
                 "no whole parameter written (1 nibble from address 201)",
                 {{"ok", true}, {"address", 201}, {"nibbles", 1}, {"params", nlohmann::json::array()}}},
        LineCase{"checksum",
                 WithByte(DataSet(200, 100), 11, 0x0C),
                 "rejected: checksum (got 12, want 13)",
                 {{"ok", false}, {"error", "checksum"}, {"bytes", 13}}},
        LineCase{"data",
                 NotANibble(),
                 "rejected: data (byte 16 at address 200 is no nibble)",
                 {{"ok", false}, {"error", "data"}, {"bytes", 13}}},
        LineCase{"header",
                 WithByte(DataSet(200, 100), 1, 0x42),
                 "rejected: header (got F0 42 00 00 23 12, want F0 41 00 00 23 12)",
                 {{"ok", false}, {"error", "header"}, {"bytes", 13}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
}  // namespace corvan
