// send over a real JACK server: the program, run as a child, lists the receiver's port and
// hands the patch's three messages to it byte for byte, a wrong checksum as it stands; a patch
// the editor refuses sends nothing.
#include <gtest/gtest.h>

#include "JackClients.h"
#include "JackServer.h"
#include "PatchToolFixtures.h"
#include "TestWatchdog.h"

namespace corvan::testing {
namespace {

const std::string kProgram = CORVAN_PATCH_PROGRAM;

std::vector<MidiBlock> Messages(const PatchImage& image) {
  return {image.Bytes(kFirstMessage), image.Bytes(kSecondMessage), image.Bytes(kThirdMessage)};
}

// The program's output sends again after an xrun what it sent just before (a synchronous
// server's xrun loses nothing, but the program cannot tell): the patch's three messages first,
// and after them only messages of the patch again.
void ExpectThePatch(const std::vector<MidiBlock>& received, const PatchImage& image) {
  const std::vector<MidiBlock> patch = Messages(image);
  ASSERT_GE(received.size(), patch.size());
  EXPECT_EQ(std::vector<MidiBlock>(received.begin(), received.begin() + 3), patch);
  for (std::size_t i = 3; i < received.size(); ++i)
    EXPECT_NE(std::find(patch.begin(), patch.end(), received[i]), patch.end()) << "message " << i;
}

class SendOverJack : public ::testing::Test {
 protected:
  JackServer server_;  // sets JACK_DEFAULT_SERVER, which the program inherits
  TempFolder folder_;
};

TEST_F(SendOverJack, ListPortsNamesTheReceiverAsTheEditorDoes) {
  JackMidiReceiver receiver("patch-receiver");
  const RunResult r = RunProgram(kProgram, {"--list-ports"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto ports = Lines(r.out);
  EXPECT_NE(std::find(ports.begin(), ports.end(), receiver.PortName()), ports.end()) << r.out;
}

TEST_F(SendOverJack, TheThreeMessagesArriveByteForByte) {
  for (const PatchImage& image : {CorrectPatch(), WrongChecksumPatch()}) {
    JackMidiReceiver receiver("patch-receiver");
    const std::string file = folder_.Path("p.syx");
    WriteBytes(file, image.Bytes());
    const RunResult r = RunProgram(kProgram, {"send", file, "--port", receiver.PortName()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectThePatch(receiver.WaitFor(3), image);
    EXPECT_EQ(receiver.Lost(), 0u);
  }
}

TEST_F(SendOverJack, APatchTheEditorRefusesIsNotSent) {
  JackMidiReceiver receiver("patch-receiver");
  const std::string file = folder_.Path("refused.syx");
  PatchImage image = CorrectPatch();
  image[13] = 1;
  RecomputeChecksums(image);
  WriteBytes(file, image.Bytes());
  const RunResult r = RunProgram(kProgram, {"send", file, "--port", receiver.PortName()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("algorithm field is 1"), std::string::npos) << r.err;
  // A correct patch sent after it is the first thing to arrive.
  const std::string good = folder_.Path("good.syx");
  WriteBytes(good, CorrectPatch().Bytes());
  ASSERT_EQ(RunProgram(kProgram, {"send", good, "--port", receiver.PortName()}).status, 0);
  ExpectThePatch(receiver.WaitFor(3), CorrectPatch());
}

}  // namespace
}  // namespace corvan::testing
