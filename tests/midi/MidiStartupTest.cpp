// The start-up selection over a fake device list: the stored names select both ports and the
// output opens, or the first failing step raises and leaves the rest undone.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "midi/MidiStartup.h"
#include "tests/support/FakeMidiBackend.h"

namespace corvan {
namespace {

using testing::FakeMidiBackend;
using Names = std::vector<std::string>;

const Names kInputs{"Keys In", "Pads In"};
const Names kOutputs{"Synth A", "Corvan USB", "Drum Box"};

// One row of the table: the two device lists and the stored names go in, and the remaining fields
// say how things stand after the selection has returned or raised.
struct StartCase {
  const char* what;
  Names inputs;
  Names outputs;
  // Braced with the input name first and the output name second.
  MidiSettings stored;
  std::string error;  // empty: none
  int inputId;
  int outputId;
  // Tells an untouched output from a selected device 0, since outputId is 0 in both. The row
  // "nothing stored" expects "Synth A" here, while rows that stop before the output is selected
  // expect an empty name.
  std::string outputName;
  std::string opened;  // device the output is open on; empty: closed
};

// GoogleTest accepts only letters, digits and underscores in a case name, so "no input device,
// nothing stored" becomes "no_input_device__nothing_stored". Two rows must not differ in
// punctuation alone, or their names would collide. The cast is needed because isalnum is undefined
// for negative char values.
std::string Printable(const std::string& what) {
  std::string name = what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class StartupSelection : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupSelection, SelectsOpensOrStopsAtTheFailingStep) {
  const StartCase& c = GetParam();
  auto backend = std::make_shared<FakeMidiBackend>(c.inputs, c.outputs);
  TMidiInput input(backend);
  TMidiOutput output(backend);
  std::string error;
  // Caught by the common base because the two ports raise different types. An empty text
  // afterwards stands for no error.
  try {
    SelectMidiPorts(input, output, c.stored);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.error);
  // Checked after an error as well, to show how far the selection came. In "output not installed"
  // the input has already moved to 1, while the output is still at 0, nameless and closed.
  EXPECT_EQ(input.DeviceID(), c.inputId);
  EXPECT_EQ(output.DeviceID(), c.outputId);
  EXPECT_EQ(output.ProductName(), c.outputName);
  EXPECT_EQ(backend->opened, c.opened);
  EXPECT_EQ(output.IsOpen(), !c.opened.empty());
}

// The order is input, output, open. An empty stored name means device 0, so an empty device list
// gives "Invalid device ID" when nothing is stored, but the "not installed" text when a name is.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSelection,
    ::testing::Values(
        StartCase{"nothing stored", kInputs, kOutputs, {"", ""}, "", 0, 0, "Synth A", "Synth A"},
        StartCase{"both found", kInputs, kOutputs, {"Pads In", "Corvan USB"}, "", 1, 1, "Corvan USB", "Corvan USB"},
        StartCase{"output not installed",
                  kInputs,
                  kOutputs,
                  {"Pads In", "Gone Synth"},
                  "MIDI output Device Gone Synth not installed",
                  1,
                  0,
                  "",
                  ""},
        StartCase{"output differs in case",
                  kInputs,
                  kOutputs,
                  {"", "corvan usb"},
                  "MIDI output Device corvan usb not installed",
                  0,
                  0,
                  "",
                  ""},
        // The output is then not selected at all, whatever was stored for it.
        StartCase{"input not installed",
                  kInputs,
                  kOutputs,
                  {"Gone Keys", "Corvan USB"},
                  "MIDI Input Device Gone Keys not installed ",
                  0,
                  0,
                  "",
                  ""},
        StartCase{"input differs in case",
                  kInputs,
                  kOutputs,
                  {"keys in", "Corvan USB"},
                  "MIDI Input Device keys in not installed ",
                  0,
                  0,
                  "",
                  ""},
        StartCase{
            "no input device, nothing stored", {}, kOutputs, {"", "Corvan USB"}, "Invalid device ID", 0, 0, "", ""},
        StartCase{"no input device, a name stored",
                  {},
                  kOutputs,
                  {"Keys In", "Corvan USB"},
                  "MIDI Input Device Keys In not installed ",
                  0,
                  0,
                  "",
                  ""},
        StartCase{"no output device, nothing stored", kInputs, {}, {"", ""}, "Invalid device ID", 0, 0, "", ""},
        StartCase{"no output device, a name stored",
                  kInputs,
                  {},
                  {"", "Corvan USB"},
                  "MIDI output Device Corvan USB not installed",
                  0,
                  0,
                  "",
                  ""}),
    [](const auto& info) { return Printable(info.param.what); });

// The selection itself succeeds, so the output stays on device 2 although it could not be opened,
// and the start goes on without an error.
TEST(StartupSelection, ARefusedOpenIsNoError) {
  auto backend = std::make_shared<FakeMidiBackend>(kInputs, kOutputs);
  backend->refused.insert("Drum Box");
  TMidiInput input(backend);
  TMidiOutput output(backend);
  EXPECT_NO_THROW(SelectMidiPorts(input, output, {"", "Drum Box"}));
  EXPECT_EQ(output.DeviceID(), 2);
  EXPECT_FALSE(output.IsOpen());
}

// Uses the overload that takes no settings and reads them from CORVAN.INI in the folder named by
// XDG_CONFIG_HOME.
TEST(StartupSelection, ReadsTheNamesFromTheSettingsFile) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the six X in place, so this must be a writable string. From then on it holds
  // the path of the folder that was made.
  std::string folder = (fs::temp_directory_path() / "corvan-startup-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // SelectMidiPorts reads it.
  std::ofstream(fs::path(folder) / "CORVAN.INI") << "[Midi]\nMidiIn=Pads In\nMidiOut=Drum Box\n";

  auto backend = std::make_shared<FakeMidiBackend>(kInputs, kOutputs);
  TMidiInput input(backend);
  TMidiOutput output(backend);
  SelectMidiPorts(input, output);
  EXPECT_EQ(input.DeviceID(), 1);
  // The backend reports the stored output as open, so the names went the whole way from the file
  // to the device.
  EXPECT_EQ(backend->opened, "Drum Box");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace corvan
