// The editor's own device without a window: the monitor's line for each kind of message, the
// bounded log, the device lists with the simulator after the system's ports, the switches
// that leave it out, and the command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <QStringList>

#include "app/CommandLine.h"
#include "app/Simulator.h"
#include "app/SimulatorBackend.h"
#include "device/Decode.h"
#include "device/Memory.h"
#include "midi/IniFile.h"
#include "midi/Settings.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/DataSet.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A folder of the test's own, removed with everything in it.
struct TempFolder {
  TempFolder() {
    // mkdtemp overwrites the six trailing X characters in place, so the pattern has to be a
    // writable string that outlives the call. The returned name is then copied into path, which
    // the destructor uses to remove the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvan-simulator-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// One whole parameter as a message of 13 bytes. The checksum is the last byte but one, at index
// 11, which the wrong checksum case below reads.
Bytes DataSet(std::int32_t address, std::int32_t value) { return BuildDataSetMessage(AddressField(address), value); }

// A well-formed message writing nibbles from address on, with its checksum.
Bytes Message(std::int32_t address, const Bytes& nibbles) {
  // Unlike DataSet, this can carry any number of nibbles from any address, including one that
  // starts in the middle of a parameter.
  Bytes m(kExclusiveHeader.begin(), kExclusiveHeader.end());
  const auto field = AddressField(address);
  m.insert(m.end(), field.begin(), field.end());
  m.insert(m.end(), nibbles.begin(), nibbles.end());
  // The checksum covers the address and the nibbles but not the header, so it can only be computed
  // once both are in place and before the end byte is added.
  m.push_back(static_cast<std::uint8_t>(SysExChecksum(std::span(m).subspan(kExclusiveHeader.size()))));
  m.push_back(kEndOfExclusive);
  return m;
}

Bytes DefaultPatch() {
  // Binary mode and istreambuf_iterator keep each byte as it is in the file; a formatted
  // istream_iterator would skip bytes that look like white space.
  std::ifstream in(CORVAN_DEFAULT_SYX, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One simulator takes all the messages in order, so a later message meets the memory the earlier
// ones left. The log is copied out because the simulator ends with this function.
std::vector<std::string> LinesFor(const std::vector<Bytes>& messages) {
  Simulator simulator;
  for (const Bytes& m : messages) simulator.Receive(m.data(), static_cast<std::uint16_t>(m.size()));
  return {simulator.Log().begin(), simulator.Log().end()};
}

// One row of the monitor table. Earlier messages only prepare the simulator; they must still log
// one line each, or the size check in the test fails.
struct LineCase {
  const char* name;
  std::vector<Bytes> messages;  // the last one's line is compared
  std::string line;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name when
// a test fails, instead of a dump of the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class MonitorLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MonitorLineTest, SaysWhatTheMessageDid) {
  const std::vector<std::string> lines = LinesFor(GetParam().messages);
  // Each message, accepted or rejected, must give exactly one line. Stopping here on a mismatch
  // also keeps back() from being called on an empty list.
  ASSERT_EQ(lines.size(), GetParam().messages.size());
  EXPECT_EQ(lines.back(), GetParam().line);
}

// Takes the message by value, so the caller's copy keeps its checksum. The byte before the end
// byte is replaced: index 11 of 13.
Bytes WithChecksum(Bytes m, std::uint8_t checksum) {
  m[m.size() - 2] = checksum;
  return m;
}

// The slices below are cut from this one, so it must stay declared first: globals in one file are
// initialized in order of declaration.
const Bytes kPatch = DefaultPatch();
// A block's length is its nibbles plus 11 bytes of framing: 244 + 11 = 255 here, and 144 + 11 =
// 155 for the second block, which therefore ends at 410. What remains is the third message.
const Bytes kFirst(kPatch.begin(), kPatch.begin() + 255);
const Bytes kSecond(kPatch.begin() + 255, kPatch.begin() + 410);
const Bytes kThird(kPatch.begin() + 410, kPatch.end());

// Takes the expected number from the decoder, so the table need not change when parameters are
// added. The range is a start and a length in addresses: 244 and 144 cover 244 to 387. The result
// counts parameters, which is fewer than addresses where one takes two nibbles.
std::string ParameterCount(std::int32_t first, std::int32_t count) {
  return std::to_string(device::DecodeWritten(device::DefaultMemory(), first, count).size()) + " parameters";
}

// A parameter of two nibbles occupies two addresses, so name characters 1 and 2 sit at 8 and 10,
// and a single nibble at 201 is only the second half of the volume at 200. The checksum line
// prints decimal numbers, the header and truncation lines hexadecimal bytes. The block cases send
// the preceding blocks first, as the editor does.
INSTANTIATE_TEST_SUITE_P(
    Messages, MonitorLineTest,
    ::testing::Values(
        LineCase{"knob", {DataSet(200, 50)}, "Pre-Amp Volume = 50"},
        LineCase{"list item", {DataSet(334, 2)}, "Reverb Type = HALL 1"},
        LineCase{"on/off button", {DataSet(196, 1)}, "Pre-Amp On = On"},
        LineCase{"name character", {DataSet(8, 'A')}, "Patch Name character 1 = 'A'"},
        LineCase{"blank name character", {DataSet(10, ' ')}, "Patch Name character 2 = ' '"},
        LineCase{"wrong checksum",
                 {WithChecksum(DataSet(200, 50), 12)},
                 "rejected: checksum (got 12, want " + std::to_string(DataSet(200, 50)[11]) + ")"},
        LineCase{"wrong header",
                 {Bytes{0xF0, 0x41, 0x00, 0x00, 0x24, 0x12, 0x20, 0x01, 0x48, 0x03, 0x02, 0x13, 0xF7}},
                 "rejected: header (got F0 41 00 00 24 12, want F0 41 00 00 23 12)"},
        LineCase{"cut short", {Bytes{0xF0, 0x41, 0x00, 0xF0}}, "rejected: truncated (cut short by F0)"},
        LineCase{"half a parameter", {Message(201, {3})}, "address 201: 1 nibble, no parameter written whole"},
        LineCase{"first block", {kFirst}, "First patch block, addresses 0 to 243: " + ParameterCount(0, 244)},
        LineCase{
            "second block", {kFirst, kSecond}, "Second patch block, addresses 244 to 387: " + ParameterCount(244, 144)},
        LineCase{"third message", {kFirst, kSecond, kThird}, "Algorithm = 0"}));

TEST(SimulatorLog, KeepsTheNewestLinesInOrder) {
  Simulator simulator;
  // Five more than the log holds, so exactly the lines for i = 0 to 4 must have been dropped.
  const int sent = static_cast<int>(Simulator::kLogLines) + 5;
  for (int i = 0; i < sent; ++i) {
    // The remainder keeps the value within 0 to 100 however large kLogLines is.
    const Bytes m = DataSet(200, i % 101);
    simulator.Receive(m.data(), static_cast<std::uint16_t>(m.size()));
  }
  // The counter includes lines the log has already dropped, so it goes on past kLogLines while the
  // log's size stays there.
  EXPECT_EQ(simulator.LinesLogged(), static_cast<std::uint64_t>(sent));
  ASSERT_EQ(simulator.Log().size(), Simulator::kLogLines);
  EXPECT_EQ(simulator.Log().front(), "Pre-Amp Volume = 5");
  EXPECT_EQ(simulator.Log().back(), "Pre-Amp Volume = " + std::to_string((sent - 1) % 101));
}

TEST(SimulatorLog, ARejectedMessageWritesNothingAndMarksNothing) {
  Simulator simulator;
  const Bytes good = DataSet(200, 50);
  simulator.Receive(good.data(), static_cast<std::uint16_t>(good.size()));
  ASSERT_EQ(simulator.LastWritten().size(), 1u);
  EXPECT_EQ(simulator.LastWritten()[0].id, device::ParamId::AmpVol);
  // The value differs from the stored 50, so a write that slipped through despite the bad checksum
  // would show in the memory check below.
  const Bytes bad = WithChecksum(DataSet(200, 60), 0);
  simulator.Receive(bad.data(), static_cast<std::uint16_t>(bad.size()));
  // LastWritten describes the latest message only: a rejected one empties it instead of leaving
  // the volume from the message before.
  EXPECT_TRUE(simulator.LastWritten().empty());
  EXPECT_EQ(simulator.Device().Memory().Value(200), 50);
}

// The port names the fake system reports, used for inputs and outputs alike. The empty list covers
// a computer with no MIDI ports.
struct ListCase {
  std::vector<std::string> system;
};

class SimulatorListTest : public ::testing::TestWithParam<ListCase> {};

// After every system port, in both directions; a stored name and device 0 find what they found.
TEST_P(SimulatorListTest, ComesAfterEverySystemPort) {
  const std::vector<std::string>& system = GetParam().system;
  auto fake = std::make_shared<corvan::testing::FakeMidiBackend>(system, system);
  auto simulator = std::make_shared<Simulator>();
  // The simulator's backend wraps the fake one. The test keeps its own pointers to both, to see
  // which of them an open reached.
  auto backend = std::make_shared<SimulatorBackend>(fake, simulator);
  TMidiInput input(backend);
  TMidiOutput output(backend);
  ASSERT_EQ(output.DeviceCount(), static_cast<int>(system.size()) + 1);
  ASSERT_EQ(input.DeviceCount(), static_cast<int>(system.size()) + 1);
  for (int i = 0; i < static_cast<int>(system.size()); ++i) {
    EXPECT_EQ(output.DeviceName(i), system[static_cast<std::size_t>(i)]);
    EXPECT_EQ(input.DeviceName(i), system[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(output.DeviceName(output.DeviceCount() - 1), kSimulatorName);
  EXPECT_EQ(input.DeviceName(input.DeviceCount() - 1), kSimulatorName);

  // Device 0 is the first system port when there is one, and the simulator only when the system
  // list is empty. Exactly one of the two must see the open.
  output.SetDeviceID(0);
  output.Open();
  EXPECT_EQ(simulator->Connected(), system.empty());
  EXPECT_EQ(fake->opened, system.empty() ? "" : system[0]);
}

INSTANTIATE_TEST_SUITE_P(Systems, SimulatorListTest,
                         ::testing::Values(ListCase{{}}, ListCase{{"Synth A"}},
                                           ListCase{{"Synth A", "corvan-device:in", "Corvan USB:Corvan USB MIDI 1"}}));

// Through the port as the editor sends: every block, in order, none refused; closing the port
// disconnects, and the device's memory stays.
TEST(SimulatorPort, TakesEveryBlockInOrder) {
  auto fake = std::make_shared<corvan::testing::FakeMidiBackend>(std::vector<std::string>{"Synth A"},
                                                                 std::vector<std::string>{"Synth A"});
  auto simulator = std::make_shared<Simulator>();
  TMidiOutput output(std::make_shared<SimulatorBackend>(fake, simulator));
  // Chosen by name, because with one system port in the list device 0 would be Synth A.
  output.SetProductName(kSimulatorName);
  output.Open();
  ASSERT_TRUE(simulator->Connected());
  output.SendLong(kFirst.data(), static_cast<std::uint16_t>(kFirst.size()));
  output.SendLong(kSecond.data(), static_cast<std::uint16_t>(kSecond.size()));
  output.SendLong(kThird.data(), static_cast<std::uint16_t>(kThird.size()));
  for (int v = 0; v < 100; ++v) {
    const Bytes m = DataSet(200, v);
    output.SendLong(m.data(), static_cast<std::uint16_t>(m.size()));
  }
  // The wrapped backend must get nothing while the simulator's port is open.
  EXPECT_TRUE(fake->sent.empty());
  // Three patch messages and 100 volume changes. Indexing from the start of the log below works
  // only while it holds all 103 lines, so kLogLines must not fall under that.
  ASSERT_EQ(simulator->LinesLogged(), 103u);
  EXPECT_EQ(simulator->Log()[2], "Algorithm = 0");
  for (int v = 0; v < 100; ++v)
    EXPECT_EQ(simulator->Log()[static_cast<std::size_t>(3 + v)], "Pre-Amp Volume = " + std::to_string(v));
  output.Close();
  EXPECT_FALSE(simulator->Connected());
  EXPECT_EQ(simulator->Device().Memory().Value(200), 99);
}

// One combination of command line and settings file. An empty settings text stands for no file at
// all, and listed says whether the simulator is expected in the device lists.
struct SwitchCase {
  const char* name;
  bool commandLine;  // false for --no-simulator
  const char* settings;
  bool listed;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SimulatorSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SimulatorSwitchTest, LeavesItOutOnlyWhenAsked) {
  const TempFolder folder;
  const std::string path = folder.path + "/CORVAN.INI";
  if (*GetParam().settings) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // MakeEditorMidi reads the file.
    std::ofstream(path) << GetParam().settings;
  }
  // With no system ports, a list's size alone tells whether the simulator is in it: 1 or 0.
  auto fake =
      std::make_shared<corvan::testing::FakeMidiBackend>(std::vector<std::string>{}, std::vector<std::string>{});
  const EditorMidi midi = MakeEditorMidi(fake, GetParam().commandLine, path, ".");
  EXPECT_EQ(midi.simulator != nullptr, GetParam().listed);
  EXPECT_EQ(midi.backend->OutputDevices().size(), GetParam().listed ? 1u : 0u);
  EXPECT_EQ(midi.backend->InputDevices().size(), GetParam().listed ? 1u : 0u);
  if (!GetParam().listed) {
    // Switched off, the given backend comes back itself, with no wrapper around it.
    EXPECT_EQ(midi.backend, fake);
  }
}

// The simulator is listed unless something turns it off: a missing file, a missing key or the key
// in another section leaves it in. Section, key and value are matched without regard to case, and
// blanks around the equals sign are allowed. The command line wins over Simulator=1 in the file.
INSTANTIATE_TEST_SUITE_P(Switches, SimulatorSwitchTest,
                         ::testing::Values(SwitchCase{"no_file", true, "", true},
                                           SwitchCase{"no_key", true, "[Midi]\nMidiOut=Synth A\n", true},
                                           SwitchCase{"key_1", true, "[Midi]\nSimulator=1\n", true},
                                           SwitchCase{"key_0", true, "[Midi]\nSimulator=0\n", false},
                                           SwitchCase{"key_off_any_case", true, "[midi]\nsimulator = OFF\n", false},
                                           SwitchCase{"key_false", true, "[Midi]\nSimulator=false\n", false},
                                           SwitchCase{"key_in_other_section", true, "[Other]\nSimulator=0\n", true},
                                           SwitchCase{"command_line", false, "", false},
                                           SwitchCase{"command_line_over_key_1", false, "[Midi]\nSimulator=1\n",
                                                      false}));

// The devices dialog's OK writes the two names and keeps the switch as the user wrote it.
TEST(SimulatorSwitch, OkKeepsTheKey) {
  const TempFolder folder;
  const std::string path = folder.path + "/CORVAN.INI";
  std::ofstream(path) << "[Midi]\nSimulator=0\nMidiOut=Old\n";
  // The write has to change the existing file rather than replace it: MidiOut goes from Old to
  // Synth A while the Simulator line, which is not among the values passed, survives.
  WriteMidiSettings({"Keys In", "Synth A"}, path);
  EXPECT_FALSE(ReadSimulatorEnabled(path));
  EXPECT_EQ(IniFile(path).ReadString(kMidiSection, kMidiOutKey), "Synth A");
}

// An empty exitCode means the program should go on, and only then are simulator and files
// compared; in rows with a code their values do not matter. The default for files lets most rows
// leave it out.
struct CommandLineCase {
  const char* name;
  QStringList arguments;
  bool reportErrors;
  std::optional<int> exitCode;
  bool simulator;
  QStringList files = {};
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Reads) {
  const CommandLine result =
      ReadCommandLine(QStringList{"corvan-editor"} + GetParam().arguments, GetParam().reportErrors);
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  if (!result.exitCode) {
    EXPECT_EQ(result.simulator, GetParam().simulator);
    EXPECT_EQ(result.files, GetParam().files);
  }
}

// Help and version end with 0 even when errors are not reported. An unknown option, a value given
// to the switch or a second file name ends with 2 when they are. The last row has reportErrors
// false, so an option the reader does not know leaves the exit code empty.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"none", {}, true, std::nullopt, true},
        CommandLineCase{"no_simulator", {"--no-simulator"}, true, std::nullopt, false},
        CommandLineCase{"help", {"--help"}, true, 0, true}, CommandLineCase{"help_short", {"-h"}, false, 0, true},
        CommandLineCase{"version", {"--version"}, false, 0, true},
        CommandLineCase{"unknown_option", {"--bogus"}, true, 2, true},
        CommandLineCase{"file_name", {"Lead.syx"}, true, std::nullopt, true, {"Lead.syx"}},
        CommandLineCase{
            "file_and_switch", {"--no-simulator", "My Lead.syx"}, true, std::nullopt, false, {"My Lead.syx"}},
        CommandLineCase{"two_files", {"Lead.syx", "Rhythm.syx"}, true, 2, true},
        CommandLineCase{"simulator_with_a_value", {"--no-simulator=1"}, true, 2, true},
        // Before the toolkit took its own options out, nothing is decided yet.
        CommandLineCase{"toolkit_option_early", {"-style", "fusion"}, false, std::nullopt, true}));

}  // namespace
