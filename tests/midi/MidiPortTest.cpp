// The rules of the two port components over a fake device list: selection by number and by
// name, the errors and their texts, open, close and send.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "tests/support/FakeMidiBackend.h"

namespace corvan {
namespace {

using testing::FakeMidiBackend;
using Names = std::vector<std::string>;

// Error is named by the caller and Work is deduced from the lambda. If work finishes without
// raising, the marker text comes back and compares unequal to the expected message. An exception
// of another type is not caught here and fails the test on its own.
template <class Error, class Work>
std::string ErrorOf(Work work) {
  try {
    work();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// GoogleTest builds a new fixture for each test, so no selection or open port carries over. Two
// devices are named "Synth A", at 0 and 2, so a search by name can be told from a selection by
// number.
class OutputPort : public ::testing::Test {
 protected:
  // Must stay declared above port: members are initialised in this order, and the port is built
  // from this pointer.
  std::shared_ptr<FakeMidiBackend> backend = std::make_shared<FakeMidiBackend>(
      Names{"Keys In"}, Names{"Synth A", "Corvan USB", "Synth A", "midi-monitor:input"});
  TMidiOutput port{backend};
};

// Number 0 with an empty name is the state before any selection. The empty log shows that building
// the port and counting devices opened nothing.
TEST_F(OutputPort, StartsOnDeviceZeroClosedWithoutAName) {
  EXPECT_EQ(port.DeviceID(), 0);
  EXPECT_EQ(port.ProductName(), "");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.DeviceCount(), 4);
  EXPECT_TRUE(backend->log.empty());
}

TEST_F(OutputPort, DeviceIdTakesTheDevicesName) {
  port.SetDeviceID(1);
  EXPECT_EQ(port.ProductName(), "Corvan USB");
  port.SetDeviceID(3);
  EXPECT_EQ(port.ProductName(), "midi-monitor:input");
}

// Joins the fixture with a parameter, so the test below has the port and the refused number at
// hand.
class OutputDeviceIdRefused : public OutputPort, public ::testing::WithParamInterface<int> {};

// Starts from device 1 rather than 0, so a refused call that fell back to the initial state would
// be noticed. With four devices the valid numbers are 0 to 3, and 4 is the first one past the end.
TEST_P(OutputDeviceIdRefused, KeepsTheSelection) {
  port.SetDeviceID(1);
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetDeviceID(GetParam()); }), "Invalid device ID");
  EXPECT_EQ(port.DeviceID(), 1);
  EXPECT_EQ(port.ProductName(), "Corvan USB");
}

// -1 would be the MIDI mapper, which this platform does not have.
INSTANTIATE_TEST_SUITE_P(NoSuchDevice, OutputDeviceIdRefused, ::testing::Values(-1, -2, 4, 5, 65535));

struct NameCase {
  const char* name;
  // The -1 is never passed to the port; it picks the branch of the test that expects an error.
  int deviceId;  // -1: not installed
};

class OutputNameSearch : public OutputPort, public ::testing::WithParamInterface<NameCase> {};

// Device 3 is selected first, so a search that finds 0 or 1 visibly moves the selection, and a
// failed search must leave it at 3.
TEST_P(OutputNameSearch, FindsTheFirstExactMatchOrRaises) {
  port.SetDeviceID(3);
  const NameCase c = GetParam();
  if (c.deviceId >= 0) {
    port.SetProductName(c.name);
    EXPECT_EQ(port.DeviceID(), c.deviceId);
    EXPECT_EQ(port.ProductName(), c.name);
  } else {
    // The name goes into the text untouched: "Corvan USB " with its trailing blank gives two
    // blanks before "not installed".
    EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetProductName(c.name); }),
              std::string("MIDI output Device ") + c.name + " not installed");
    EXPECT_EQ(port.DeviceID(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameSearch,
    ::testing::Values(NameCase{"Corvan USB", 1}, NameCase{"Synth A", 0},  // two devices of that name: the first
                      NameCase{"midi-monitor:input", 3}, NameCase{"corvan usb", -1},  // letter case counts
                      NameCase{"CORVAN USB", -1}, NameCase{"Corvan", -1},             // the whole text counts
                      NameCase{"Corvan USB ", -1}, NameCase{"", -1}, NameCase{"Nothing here", -1}));

TEST_F(OutputPort, RefusesToChangeDeviceWhileOpen) {
  port.SetDeviceID(1);
  port.Open();
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetDeviceID(2); }), "Change to DeviceID while device was open");
  // "Synth A" is installed, so the open port is the one reason left for this refusal.
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetProductName("Synth A"); }),
            "Change to ProductName while device was open");
  // Even a name no device has: the open port is tested first.
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetProductName("Nothing here"); }),
            "Change to ProductName while device was open");
  EXPECT_EQ(port.DeviceID(), 1);
  EXPECT_EQ(backend->opened, "Corvan USB");
}

TEST_F(OutputPort, OpensTheSelectedDeviceAndSendsThere) {
  port.SetProductName("Corvan USB");
  port.Open();
  port.Open();  // already open: nothing more
  const std::uint8_t block[] = {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x48, 0x06, 0x04, 0x0D, 0xF7};
  port.SendLong(block, sizeof block);
  // The block arrives as one entry, with its F0 and F7 bytes still in place.
  ASSERT_EQ(backend->sent.size(), 1u);
  EXPECT_EQ(backend->sent[0].first, "Corvan USB");
  EXPECT_EQ(backend->sent[0].second, std::vector<std::uint8_t>(std::begin(block), std::end(block)));
  // One entry for two Open calls. Sent blocks are collected in sent and do not show up in this
  // log.
  EXPECT_EQ(backend->log, Names{"open Corvan USB"});
}

// Open goes by the number, so it works without an earlier selection. It does not fill in the name
// either, which stays empty while "Synth A" is open.
TEST_F(OutputPort, DeviceZeroOpensWithoutANameBeingRead) {
  port.Open();
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(backend->opened, "Synth A");
  EXPECT_EQ(port.ProductName(), "");
}

// A device that will not open is not an error at Open. The caller learns of it from IsOpen, or
// from the error of the next send.
TEST_F(OutputPort, RefusedOpenIsSilentAndEverySendThenRaises) {
  backend->refused.insert("Corvan USB");
  port.SetDeviceID(1);
  EXPECT_NO_THROW(port.Open());
  EXPECT_FALSE(port.IsOpen());
  const std::uint8_t block[] = {0xF0, 0xF7};
  // Repeated to show that the error is not given once and then swallowed: a closed port raises on
  // the second and third send too.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SendLong(block, sizeof block); }),
              "The MIDI output port is not open");
  EXPECT_TRUE(backend->sent.empty());
  // A closed port may change its device again.
  EXPECT_NO_THROW(port.SetDeviceID(2));
}

TEST_F(OutputPort, SendBeforeOpenAndAfterCloseRaises) {
  const std::uint8_t block[] = {0xF0, 0xF7};
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SendLong(block, 2); }), "The MIDI output port is not open");
  port.Open();
  port.SendLong(block, 2);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SendLong(block, 2); }), "The MIDI output port is not open");
  // Of the three sends, the one between Open and Close is the one that arrived.
  EXPECT_EQ(backend->sent.size(), 1u);
}

// The text set on the backend reaches the caller unchanged as an EmidioutputError. A refused block
// does not close the port, so a later send needs no new Open.
TEST_F(OutputPort, SystemRefusalOfABlockIsRaisedWithItsText) {
  port.Open();
  backend->sendFailure = "The MIDI output buffer is full";
  const std::uint8_t block[] = {0xF0, 0xF7};
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SendLong(block, 2); }), "The MIDI output buffer is full");
  EXPECT_TRUE(port.IsOpen());
}

// The second Close adds no log entry, and closing puts no message of its own on the wire.
TEST_F(OutputPort, CloseSendsNothingAndAClosedPortOnlyStaysClosed) {
  port.Open();
  port.Close();
  port.Close();
  EXPECT_EQ(backend->log, (Names{"open Synth A", "close Synth A"}));
  EXPECT_TRUE(backend->sent.empty());
}

// The inner scope ends the port's life while the test still holds the backend, so the log can be
// read after the destructor has run.
TEST(OutputPortLifetime, DestroyingAnOpenPortClosesIt) {
  auto backend = std::make_shared<FakeMidiBackend>(Names{}, Names{"Synth A"});
  {
    TMidiOutput port(backend);
    port.Open();
  }
  EXPECT_EQ(backend->log, (Names{"open Synth A", "close Synth A"}));
}

// The port stands at number 0 from the start, yet selecting 0 explicitly is refused when the list
// is empty. Open stays quiet and leaves the port closed, as with a refused device.
TEST(OutputPortLifetime, WithoutDevicesNothingOpensAndNothingRaisesUntilASend) {
  auto backend = std::make_shared<FakeMidiBackend>(Names{}, Names{});
  TMidiOutput port(backend);
  EXPECT_EQ(port.DeviceCount(), 0);
  EXPECT_EQ(ErrorOf<EmidioutputError>([&] { port.SetDeviceID(0); }), "Invalid device ID");
  EXPECT_NO_THROW(port.Open());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(backend->log.empty());
}

// Unlike the output port, the input port selects device 0 while it is being built, so its name is
// already filled in.
TEST(InputPort, SetsItselfToDeviceZero) {
  auto backend = std::make_shared<FakeMidiBackend>(Names{"Keys In", "Pads In"}, Names{});
  TMidiInput port(backend);
  EXPECT_EQ(port.DeviceCount(), 2);
  EXPECT_EQ(port.DeviceID(), 0);
  EXPECT_EQ(port.ProductName(), "Keys In");
  EXPECT_EQ(port.DeviceName(1), "Pads In");
}

// The selection made during construction must not raise on an empty list. The port then keeps
// number 0 and an empty name, and the same selection made by a caller does raise.
TEST(InputPort, WithoutInputDevicesIsCreatedAndRaisesOnSelection) {
  auto backend = std::make_shared<FakeMidiBackend>(Names{}, Names{"Synth A"});
  TMidiInput port(backend);
  EXPECT_EQ(port.DeviceCount(), 0);
  EXPECT_EQ(port.DeviceID(), 0);
  EXPECT_EQ(port.ProductName(), "");
  EXPECT_EQ(ErrorOf<EMidiInputError>([&] { port.SetDeviceID(0); }), "Invalid device ID");
}

TEST(InputPort, NameSearchIsExactAndItsErrorEndsInABlank) {
  auto backend = std::make_shared<FakeMidiBackend>(Names{"Keys In", "Pads In"}, Names{});
  TMidiInput port(backend);
  port.SetProductName("Pads In");
  EXPECT_EQ(port.DeviceID(), 1);
  // The blank after "installed" belongs to the message, and the output port's text has none.
  // Comparisons elsewhere depend on it.
  EXPECT_EQ(ErrorOf<EMidiInputError>([&] { port.SetProductName("pads in"); }),
            "MIDI Input Device pads in not installed ");
  // Two devices give the valid numbers 0 and 1, so 2 is the first refused. The selection made by
  // name above must survive these errors.
  EXPECT_EQ(ErrorOf<EMidiInputError>([&] { port.SetDeviceID(2); }), "Invalid device ID");
  EXPECT_EQ(ErrorOf<EMidiInputError>([&] { port.SetDeviceID(-1); }), "Invalid device ID");
  EXPECT_EQ(port.DeviceID(), 1);
}

}  // namespace
}  // namespace corvan
