// The MIDI layer end to end over a real JACK server (dummy backend, no sound card): the device
// list, selection by name, blocks received byte for byte by jack_midi_dump and by a receiver of
// our own, a burst that no period can hold, and the faults a user meets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <set>
#include <thread>

#include "JackClients.h"
#include "JackServer.h"
#include "midi/dialog/TMididevs.h"
#include "midi/JackClientClose.h"
#include "midi/JackOutput.h"
#include "midi/MidiStartup.h"
#include "midi/SystemMidiBackend.h"
#include "MidiDump.h"
#include "protocol/DataSet.h"
#include "protocol/ErrorGuard.h"
#include "protocol/PatchSession.h"
#include "TestWatchdog.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;
using testing::JackGraph;
using testing::JackMidiReceiver;
using testing::JackServer;
using testing::MidiBlock;
using testing::MidiDump;

MidiBlock DataSet(std::int32_t address, std::int32_t value) {
  return BuildDataSetMessage(AddressField(address), value);
}

// An exclusive block of the given length as a patch file holds them: header, 7-bit data, F7.
MidiBlock ExclusiveBlock(std::size_t length, int seed) {
  MidiBlock block(kExclusiveHeader.begin(), kExclusiveHeader.end());
  while (block.size() < length - 1) block.push_back(static_cast<std::uint8_t>((block.size() * 37 + seed) % 128));
  block.push_back(kEndOfExclusive);
  return block;
}

void Send(TMidiOutput& output, const MidiBlock& block) {
  output.SendLong(block.data(), static_cast<std::uint16_t>(block.size()));
}

std::string ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const EmidioutputError& e) {
    return e.what();
  }
  return "(no error)";
}

// Everything written to this process's stdout and stderr while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    std::fflush(nullptr);
    std::string pattern = (fs::temp_directory_path() / "corvan-console-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    path_ = pattern;
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    ::dup2(fd_, 1);
    ::dup2(fd_, 2);
  }
  std::string Stop() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    ::close(fd_);
    std::ifstream in(path_);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path_);
    return text;
  }

 private:
  int fd_ = -1, savedOut_ = -1, savedErr_ = -1;
  std::string path_;
};

bool AlsaSequencerPresent() { return fs::exists("/dev/snd/seq"); }

// A JACK server of the test's own, a settings folder of its own, and a client whose ports
// stand for devices.
class OverJack : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvan-jack-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    settings = pattern;
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    previousReporter = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
  }
  void TearDown() override {
    SetErrorReporter(previousReporter);
    fs::remove_all(settings);
  }
  void Store(const std::string& text) { std::ofstream(settings / "CORVAN.INI") << text; }

  JackServer server;
  std::unique_ptr<JackGraph> graph = std::make_unique<JackGraph>("devices");
  fs::path settings;
  std::vector<std::string> reports;
  ErrorReporter previousReporter;
};

TEST_F(OverJack, ListsJackPortsByTheirFullNamesWithoutAWordOnTheConsole) {
  graph->AddMidiPort("synth-in", true);
  graph->AddMidiPort("keys-out", false);
  ConsoleCapture console;
  auto output = std::make_unique<TMidiOutput>();
  auto input = std::make_unique<TMidiInput>();
  const std::string printed = console.Stop();
  EXPECT_EQ(printed, "");

  std::vector<std::string> outputs, inputs;
  for (int id = 0; id < output->DeviceCount(); ++id) outputs.push_back(output->DeviceName(id));
  for (int id = 0; id < input->DeviceCount(); ++id) inputs.push_back(input->DeviceName(id));
  if (!AlsaSequencerPresent()) {
    EXPECT_EQ(outputs, std::vector<std::string>{"devices:synth-in"});
    EXPECT_EQ(inputs, std::vector<std::string>{"devices:keys-out"});
  } else {
    // ALSA's devices come first; the JACK ports end the list.
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.back(), "devices:synth-in");
    EXPECT_EQ(inputs.back(), "devices:keys-out");
  }
  // The count is read once, when the port is created.
  graph->AddMidiPort("later-in", true);
  EXPECT_EQ(output->DeviceCount(), static_cast<int>(outputs.size()));
}

TEST(WithoutJackServer, PortsListNoJackDeviceAndPrintNothing) {
  ::setenv("JACK_DEFAULT_SERVER", ("corvan-test-nobody-" + std::to_string(::getpid())).c_str(), 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  ConsoleCapture console;
  std::string sendError;
  {
    TMidiOutput output;
    TMidiInput input;
    if (!AlsaSequencerPresent()) {
      EXPECT_EQ(output.DeviceCount(), 0);
      EXPECT_EQ(input.DeviceCount(), 0);
    }
    // A JACK device remembered from before cannot be opened now: no server is started for it.
    output.Open();
    sendError = ErrorOf([&] { Send(output, DataSet(200, 1)); });
    EXPECT_EQ(JackOutput::Open("midi-monitor:input"), nullptr);
  }
  EXPECT_EQ(console.Stop(), "");
  if (!AlsaSequencerPresent()) {
    EXPECT_EQ(sendError, "The MIDI output port is not open");
  }
}

// Where no server can answer, no client open is tried (jack2's libjack would open its metadata
// database first). The check agrees with libjack: a server that takes a client is never ruled
// out, and one that is not there always is.
TEST_F(OverJack, TheServerCheckRulesOutOnlyAServerThatIsNotThere) {
  struct Case {
    const char* what;
    std::string server;
    bool promiscuous;
    bool listens;
  };
  const Case cases[] = {
      {"the running server", server.Name(), false, true},
      {"a name that no server has", server.Name() + "-absent", false, false},
      {"the running server, asked for as a promiscuous one", server.Name(), true, false},
  };
  const std::string running = server.Name();
  QuietJack();
  for (const Case& c : cases) {
    ::setenv("JACK_DEFAULT_SERVER", c.server.c_str(), 1);
    if (c.promiscuous) ::setenv("JACK_PROMISCUOUS_SERVER", "", 1);
    EXPECT_EQ(JackServerMayListen(), c.listens) << c.what;
    jack_status_t status{};
    jack_client_t* asked = jack_client_open("corvan-check", JackNoStartServer, &status);
    EXPECT_EQ(asked != nullptr, c.listens) << c.what << ": libjack's own answer";
    if (asked) {
      EXPECT_TRUE(CloseJackClient(asked, nullptr));
    }
    jack_client_t* opened = OpenJackClient();
    EXPECT_EQ(opened != nullptr, c.listens) << c.what;
    if (opened) {
      EXPECT_TRUE(CloseJackClient(opened, nullptr));
    }
    ::unsetenv("JACK_PROMISCUOUS_SERVER");
  }
  ::setenv("JACK_DEFAULT_SERVER", running.c_str(), 1);
}

TEST_F(OverJack, BlocksOf13And155And255BytesArriveAtJackMidiDumpByteForByte) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  TMidiOutput output;
  output.SetProductName(MidiDump::kPort);
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  const std::vector<MidiBlock> blocks = {ExclusiveBlock(13, 1), ExclusiveBlock(155, 2), ExclusiveBlock(255, 3)};
  for (const MidiBlock& block : blocks) Send(output, block);
  EXPECT_EQ(dump.WaitFor(blocks.size()), blocks);
}

TEST_F(OverJack, ARememberedOutputOpensAtStartAndADataSetMessageArrivesByteForByte) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  const std::string keys = graph->AddMidiPort("keys-out", false);
  Store("[Midi]\nMidiIn=" + keys + "\nMidiOut=midi-monitor:input\n");
  TMidiInput input;
  TMidiOutput output;
  SelectMidiPorts(input, output);
  ASSERT_TRUE(output.IsOpen());
  EXPECT_EQ(output.ProductName(), "midi-monitor:input");
  EXPECT_EQ(input.ProductName(), keys);
  ASSERT_TRUE(
      graph->WaitForConnection(std::string(kJackClientName) + ":" + kJackOutputPortName, MidiDump::kPort, true));

  PatchSession session(output);
  session.SendParam(200, 100.0f);
  const MidiBlock expected = {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x48, 0x06, 0x04, 0x0D, 0xF7};
  EXPECT_EQ(dump.WaitFor(1), std::vector<MidiBlock>{expected});
  EXPECT_EQ(session.Image().GetParam(200), 100);
}

std::vector<MidiBlock> Burst(std::size_t count) {
  std::vector<MidiBlock> blocks;
  for (std::size_t i = 0; i < count; ++i)
    blocks.push_back(DataSet(static_cast<std::int32_t>(164 + 2 * (i % 95)), static_cast<std::int32_t>(i % 256)));
  return blocks;
}

TEST_F(OverJack, FiveThousandDataSetMessagesBackToBackArriveCompleteAndInOrder) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  const std::vector<MidiBlock> blocks = Burst(5000);
  for (const MidiBlock& block : blocks) Send(output, block);
  EXPECT_EQ(receiver.WaitFor(blocks.size()), blocks);
  EXPECT_EQ(receiver.Lost(), 0u);
}

TEST_F(OverJack, ClosingLetsEverythingQueuedGoOutFirst) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  const std::vector<MidiBlock> blocks = Burst(5000);
  for (const MidiBlock& block : blocks) Send(output, block);
  output.Close();
  EXPECT_EQ(receiver.Received().size(), blocks.size()) << "all of it was out before Close returned";
  EXPECT_EQ(receiver.WaitFor(blocks.size()), blocks);
}

TEST_F(OverJack, TheBlockIsCopiedBeforeSendReturns) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  MidiBlock block = DataSet(200, 1);
  Send(output, block);
  block = DataSet(202, 2);  // the caller's buffer changes at once
  Send(output, block);
  EXPECT_EQ(receiver.WaitFor(2), (std::vector<MidiBlock>{DataSet(200, 1), DataSet(202, 2)}));
}

TEST_F(OverJack, ABlockThatNoPeriodCanCarryIsRefusedAndTheNextOnesStillGo) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  const MidiBlock huge = ExclusiveBlock(60000, 4);
  const std::string error = ErrorOf([&] { Send(output, huge); });
  EXPECT_NE(error.find("does not fit into a JACK period"), std::string::npos) << error;
  Send(output, DataSet(200, 7));
  EXPECT_EQ(receiver.WaitFor(1), std::vector<MidiBlock>{DataSet(200, 7)});
  output.Close();
  EXPECT_EQ(receiver.Received().size(), 1u);
}

TEST_F(OverJack, AFullQueueRaisesAndEveryBlockItTookArrivesInOrder) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetProductName(receiver.PortName());
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  // Blocks of 30,000 bytes: one fits into a period, nine would overfill the queue. The receiver
  // holds the server's period while they are handed over, so nothing drains meanwhile, however
  // slow the machine: once the queue is full, every later block is refused too.
  std::vector<MidiBlock> blocks;
  for (int i = 0; i < 12; ++i) blocks.push_back(ExclusiveBlock(30000, i));
  std::vector<MidiBlock> taken;
  std::vector<std::string> errors;
  // The hold must not come before the output's first period, which tells how large a block a
  // period carries: a block that has arrived says that it ran.
  Send(output, DataSet(200, 1));
  ASSERT_EQ(receiver.WaitFor(1).size(), 1u);
  receiver.Hold();
  for (const MidiBlock& block : blocks) {
    const std::string error = ErrorOf([&] { Send(output, block); });
    if (error == "(no error)" && errors.empty())
      taken.push_back(block);
    else
      errors.push_back(error);
  }
  receiver.Release();
  // The queue keeps each block with its two-byte length.
  EXPECT_EQ(taken.size(), JackOutput::kDefaultQueueBytes / (30000 + 2));
  ASSERT_EQ(errors.size(), blocks.size() - taken.size());
  for (const std::string& error : errors) EXPECT_EQ(error, "The MIDI output buffer is full");
  output.Close();
  taken.insert(taken.begin(), DataSet(200, 1));
  EXPECT_EQ(receiver.WaitFor(taken.size()), taken);
}

TEST_F(OverJack, ASendBeforeAnyPeriodRanWaitsInTheQueueWhileTheServerAnswers) {
  // The server holds its periods (the receiver keeps the one it is in) while the output's
  // connect is on its way, so the first send finds no period that ran: a server that answers
  // is busy, not gone, and the block goes once the periods run again.
  JackMidiReceiver receiver;
  jack_client_t* client = OpenJackClient();
  ASSERT_NE(client, nullptr);
  std::unique_ptr<JackOutput> output = JackOutput::Prepare(client);
  ASSERT_NE(output, nullptr);
  receiver.Hold();
  ASSERT_TRUE(output->ConnectInBackground(receiver.PortName()));
  const MidiBlock block = DataSet(200, 9);
  std::string error = "(no error)";
  try {
    output->Send(block.data(), static_cast<std::uint16_t>(block.size()));
  } catch (const EmidioutputError& e) {
    error = e.what();
  }
  receiver.Release();
  EXPECT_EQ(error, "(no error)");
  EXPECT_EQ(receiver.WaitFor(1), std::vector<MidiBlock>{block});
  EXPECT_EQ(output->TakeUndelivered().count, 0u);
}

// What a device that keeps the last value of each parameter ends on, given the blocks in the
// order they reached it.
std::map<MidiBlock, MidiBlock> DeviceMemory(const std::vector<MidiBlock>& blocks) {
  std::map<MidiBlock, MidiBlock> memory;
  for (const MidiBlock& block : blocks) {
    // The header and the address: all but the value's two bytes, the checksum and F7.
    const MidiBlock address(block.begin(), block.end() - 4);
    memory[address] = block;
  }
  return memory;
}

// How long the receiver misses every period, as a client that runs late does.
class OverAnAsynchronousJack : public ::testing::TestWithParam<int> {};

TEST_P(OverAnAsynchronousJack, PeriodsAReceiverMissedAreSentAgainAndTheDeviceEndsOnTheLastValues) {
  // jackd's own default: the periods go on while the receiver is held, and what they carried to
  // it is lost unless the output sends it again. jackd reports only the first period missed,
  // whether the receiver catches up in the next one or stays away for longer than the output
  // keeps a block it sent.
  const int holdMs = GetParam();
  JackServer server({}, JackServer::Timing::Asynchronous);
  JackMidiReceiver receiver;
  std::unique_ptr<JackOutput> output = JackOutput::Open(receiver.PortName());
  ASSERT_NE(output, nullptr);
  auto send = [&](const MidiBlock& block) { output->Send(block.data(), static_cast<std::uint16_t>(block.size())); };
  send(DataSet(199, 0));
  ASSERT_EQ(receiver.WaitFor(1).size(), 1u) << "the connection never carried a block";
  // Ten parameters turned over and over, a block every millisecond or so: the order matters, as
  // each parameter must end on its last value.
  std::vector<MidiBlock> sent{DataSet(199, 0)};
  for (int i = 0; i < holdMs + 200; ++i) {
    if (i == 100) receiver.Hold();
    if (i == 100 + holdMs) receiver.Release();
    sent.push_back(DataSet(200 + i % 10, i / 10));
    send(sent.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!output->Drained() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Lets the last resend go, too.
  output->LetQueueDrain();
  ASSERT_GT(receiver.Xruns(), 0u) << "the held receiver made no xrun: nothing here was tested";
  const std::vector<MidiBlock> received = receiver.WaitFor(sent.size(), std::chrono::seconds(2));
  const std::set<MidiBlock> arrived(received.begin(), received.end());
  std::size_t missing = 0;
  for (const MidiBlock& block : sent) missing += arrived.count(block) == 0;
  EXPECT_EQ(missing, 0u) << "of " << sent.size() << " blocks, " << received.size() << " arrived, " << output->Resent()
                         << " of them again after " << receiver.Xruns() << " xrun(s)";
  EXPECT_EQ(DeviceMemory(received), DeviceMemory(sent));
  EXPECT_EQ(output->TakeUndelivered().count, 0u);
}

INSTANTIATE_TEST_SUITE_P(HeldFor, OverAnAsynchronousJack, ::testing::Values(8, 40, 300),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

TEST_F(OverJack, AfterTheServerStopsEverySendRaisesAndAnOkWithARunningServerWorksAgain) {
  auto receiver = std::make_unique<JackMidiReceiver>("receiver");
  const std::string keys = graph->AddMidiPort("keys-out", false);
  Store("[Midi]\nMidiIn=" + keys + "\nMidiOut=receiver:in\n");
  TMidiInput input;
  TMidiOutput output;
  TMididevs dialog(input, output);
  Guarded([&] { SelectMidiPorts(input, output); });
  Guarded([&] { dialog.FormCreate(); });
  ASSERT_EQ(reports, std::vector<std::string>{});
  PatchSession session(output);
  session.SendParam(200, 10.0f);
  ASSERT_EQ(receiver->WaitFor(1).size(), 1u);

  server.Stop();
  // The output learns of the stop from libjack's notice, which comes on a thread of libjack's
  // own, or, at the latest, at the first send once no period has run for four periods (21 ms
  // here). A send inside that window still finds a queue to take it, as a message handed over
  // just before the server ends does; past it every send must raise.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 10; ++i) {
    Guarded([&] { session.SendParam(200, 50.0f + i); });
    Guarded([&] { Send(output, ExclusiveBlock(255, i)); });
  }
  ASSERT_EQ(reports.size(), 20u);
  for (const std::string& report : reports) EXPECT_EQ(report, "The JACK server has stopped");
  EXPECT_EQ(session.Image().GetParam(200), 10) << "a value that was not sent is not stored";
  receiver.reset();
  graph.reset();

  server.Start();
  receiver = std::make_unique<JackMidiReceiver>("receiver");
  reports.clear();
  dialog.OKButton->click();
  EXPECT_EQ(reports, std::vector<std::string>{});
  ASSERT_TRUE(output.IsOpen());
  session.SendParam(200, 99.0f);
  EXPECT_EQ(receiver->WaitFor(1), std::vector<MidiBlock>{DataSet(200, 99)});
  EXPECT_EQ(session.Image().GetParam(200), 99);
}

TEST_F(OverJack, AnOkAfterTheServerCameBackWorksAlsoWithoutASendInBetween) {
  graph.reset();  // the only JACK clients of this process are then the editor's
  auto dump = std::make_unique<MidiDump>();
  Store("[Midi]\nMidiOut=midi-monitor:input\n");
  TMidiInput input;
  TMidiOutput output;
  TMididevs dialog(input, output);
  Guarded([&] { SelectMidiPorts(input, output); });
  Guarded([&] { dialog.FormCreate(); });
  ASSERT_TRUE(output.IsOpen());
  dialog.cMidiOut->setEditText(QString::fromLatin1(MidiDump::kPort));

  dump.reset();
  server.Stop();
  server.Start();
  dump = std::make_unique<MidiDump>();
  // Watched from outside: a client of this process would meet the old server's state while the
  // editor's output still holds its client of the stopped server.
  ASSERT_TRUE(server.WaitForPort(MidiDump::kPort, true));
  reports.clear();
  dialog.OKButton->click();
  EXPECT_EQ(reports, std::vector<std::string>{});
  Send(output, DataSet(200, 5));
  EXPECT_EQ(dump->WaitFor(1), std::vector<MidiBlock>{DataSet(200, 5)});
}

// libjack has much to say when its server goes; none of it reaches the console.
TEST_F(OverJack, AServerStoppingUnderTheOpenOutputPrintsNothing) {
  auto receiver = std::make_unique<JackMidiReceiver>();
  graph.reset();
  ConsoleCapture console;
  std::string error;
  {
    TMidiOutput output;
    output.SetProductName(receiver->PortName());
    output.Open();
    Send(output, DataSet(200, 1));
    receiver->WaitFor(1);
    server.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the output's detection, as above
    error = ErrorOf([&] { Send(output, DataSet(200, 2)); });
    receiver.reset();  // no client of the stopped server stays open (see JackServer::Start)
    output.Close();
    output.Open();  // no server now: the port stays closed
    ErrorOf([&] { Send(output, DataSet(200, 3)); });
  }
  const std::string printed = console.Stop();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(error, "The JACK server has stopped");
}

TEST_F(OverJack, TheDeviceDisappearingMakesEverySendAfterItRaise) {
  const std::string synth = graph->AddMidiPort("synth-in", true);
  TMidiOutput output;
  output.SetProductName(synth);
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  ASSERT_TRUE(graph->WaitForConnection(ours, synth, true));
  // The graph shows the connection before the output's own period has carried it; until then a
  // send waits in the queue for it, and the port's going is found periods later. One block taken
  // from the queue says that the output has seen the connection.
  Send(output, DataSet(200, 9));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!output.Drained() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(output.Drained()) << "the output never took its first block to the connected port";
  graph->RemovePort(synth);
  ASSERT_TRUE(graph->WaitForConnection(ours, synth, false));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ErrorOf([&] { Send(output, DataSet(200, i)); }),
              "MIDI output device devices:synth-in is no longer there");
}

TEST_F(OverJack, AReceiverProgramEndingMakesTheNextSendRaise) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  TMidiOutput output;
  output.SetProductName(MidiDump::kPort);
  output.Open();
  Send(output, DataSet(200, 1));
  ASSERT_EQ(dump.WaitFor(1).size(), 1u);
  dump.Stop();
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, false));
  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  ASSERT_TRUE(graph->WaitForConnection(ours, MidiDump::kPort, false));
  EXPECT_EQ(ErrorOf([&] { Send(output, DataSet(200, 2)); }),
            "MIDI output device midi-monitor:input is no longer there");
}

TEST_F(OverJack, ADeviceGoneBetweenListingAndOpeningLeavesThePortClosedWithoutAMessage) {
  const std::string synth = graph->AddMidiPort("synth-in", true);
  TMidiInput input;
  TMidiOutput output;
  graph->RemovePort(synth);
  ASSERT_TRUE(graph->WaitForPort(synth, false));
  Store("[Midi]\nMidiOut=" + synth + "\n");
  // No input device here: the selection stops at the input, and the dialog opens device 0.
  TMididevs dialog(input, output);
  Guarded([&] { dialog.FormCreate(); });
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(ErrorOf([&] { Send(output, DataSet(200, 1)); }), "The MIDI output port is not open");
}

// The editor's own start-up path: the devices listed on a worker thread from the start, one
// client for the listing and the output, the dialog's close and reopen on the same connection.
std::vector<std::string> Names(const TMidiInput& input) {
  std::vector<std::string> names;
  for (int id = 0; id < input.DeviceCount(); ++id) names.push_back(input.DeviceName(id));
  return names;
}
std::vector<std::string> Names(const TMidiOutput& output) {
  std::vector<std::string> names;
  for (int id = 0; id < output.DeviceCount(); ++id) names.push_back(output.DeviceName(id));
  return names;
}

TEST_F(OverJack, TheListingOnAWorkerThreadGivesThePortsTheDevicesTheyListThemselves) {
  graph->AddMidiPort("synth-in", true);
  graph->AddMidiPort("keys-out", false);
  graph->AddMidiPort("pads-out", false);
  ConsoleCapture console;
  std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
  TMidiInput input(scan);
  TMidiOutput output(scan);
  const std::vector<std::string> inputs = Names(input), outputs = Names(output);
  EXPECT_EQ(console.Stop(), "");
  TMidiInput ownInput;
  TMidiOutput ownOutput;
  EXPECT_EQ(inputs, Names(ownInput));
  EXPECT_EQ(outputs, Names(ownOutput));
  EXPECT_EQ(input.ProductName(), inputs.front()) << "the input port sets itself to device 0";
  EXPECT_EQ(outputs.back(), "devices:synth-in");
}

TEST_F(OverJack, StartUpOpensOneClientAndTheDialogKeepsItsConnectionAndTheFirstMessagesArrive) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  const std::string keys = graph->AddMidiPort("keys-out", false);
  Store("[Midi]\nMidiIn=" + keys + "\nMidiOut=" + MidiDump::kPort + "\n");
  const std::size_t eventsBefore = graph->Events().size();

  std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
  TMidiInput input(scan);
  TMidiOutput output(scan);
  TMididevs dialog(input, output);
  Guarded([&] { SelectMidiPorts(input, output); });
  Guarded([&] { dialog.FormCreate(); });
  ASSERT_EQ(reports, std::vector<std::string>{});
  ASSERT_TRUE(output.IsOpen());
  EXPECT_EQ(output.ProductName(), MidiDump::kPort);
  // Sent at once, before any period may have carried the connection: nothing is lost.
  const std::vector<MidiBlock> blocks = {DataSet(200, 1), ExclusiveBlock(255, 1), DataSet(202, 2)};
  for (const MidiBlock& block : blocks) Send(output, block);
  EXPECT_EQ(dump.WaitFor(blocks.size()), blocks);

  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  ASSERT_TRUE(graph->WaitForEvent("connect " + ours + " " + MidiDump::kPort));
  std::vector<std::string> editorEvents;
  const std::vector<std::string> events = graph->Events();
  for (std::size_t i = eventsBefore; i < events.size(); ++i)
    if (events[i].find("corvan-editor") != std::string::npos) editorEvents.push_back(events[i]);
  EXPECT_EQ(editorEvents,
            (std::vector<std::string>{"client+ corvan-editor", "connect " + ours + " " + MidiDump::kPort}));
}

TEST_F(OverJack, AfterTheWorkerThreadListedADeviceGoneBeforeTheOpenLeavesThePortClosedWithoutAMessage) {
  const std::string synth = graph->AddMidiPort("synth-in", true);
  const std::string keys = graph->AddMidiPort("keys-out", false);
  Store("[Midi]\nMidiIn=" + keys + "\nMidiOut=" + synth + "\n");
  std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
  TMidiInput input(scan);
  TMidiOutput output(scan);
  ASSERT_EQ(Names(output).back(), synth);
  graph->RemovePort(synth);
  ASSERT_TRUE(graph->WaitForPort(synth, false));
  Guarded([&] { SelectMidiPorts(input, output); });
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(ErrorOf([&] { Send(output, DataSet(200, 1)); }), "The MIDI output port is not open");
}

// The open at start-up: the port is registered and connected on a thread of its own, and the
// window's thread goes on at once.
TEST_F(OverJack, AConnectInTheBackgroundReturnsAtOnceAndWhatIsSentMeanwhileArrivesInOrder) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  std::unique_ptr<JackOutput> output = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(output->ConnectInBackground(MidiDump::kPort));
  EXPECT_TRUE(output->StillConnectedTo(MidiDump::kPort));
  const std::vector<MidiBlock> blocks = {DataSet(200, 1), ExclusiveBlock(255, 1), ExclusiveBlock(155, 2),
                                         DataSet(202, 2)};
  for (const MidiBlock& block : blocks) output->Send(block.data(), static_cast<std::uint16_t>(block.size()));
  EXPECT_EQ(dump.WaitFor(blocks.size()), blocks);
  EXPECT_TRUE(output->StillConnectedTo(MidiDump::kPort));
  EXPECT_FALSE(output->StillConnectedTo("devices:other"));
}

// libjack's close can wait for ever (for a lock of its own, or for a server that no longer
// answers, as here: stopped with SIGSTOP). The output's close gives up within its bound, after
// what it was handed has gone out; while that close stands, no client is opened (it would wait
// for the same lock; the open waits for the close within the same bound, then gives up), and
// once it ends, libjack is free again.
TEST_F(OverJack, ACloseThatCannotEndIsLeftBehindAndNoClientWaitsForIt) {
  JackMidiReceiver receiver("receiver");
  std::unique_ptr<JackOutput> output = JackOutput::Open(receiver.PortName());
  ASSERT_NE(output, nullptr);
  const MidiBlock block = DataSet(200, 7);
  output->Send(block.data(), static_cast<std::uint16_t>(block.size()));
  ASSERT_EQ(receiver.WaitFor(1), std::vector<MidiBlock>{block});

  {
    // Stopped for this block only, whatever it ends with.
    ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
    const std::unique_ptr<void, void (*)(void*)> resume(
        &server, [](void* s) { ::kill(static_cast<JackServer*>(s)->Pid(), SIGCONT); });
    output.reset();
    EXPECT_TRUE(JackClientsStuck());
    EXPECT_EQ(OpenJackClient(), nullptr);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (JackClientsStuck() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(JackClientsStuck()) << "the close did not end after the server went on";
  jack_client_t* again = OpenJackClient();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(CloseJackClient(again, nullptr));
  EXPECT_EQ(receiver.Received(), std::vector<MidiBlock>{block});
}

// On a loaded machine a close can outlast its bound and still end a moment later. The next open
// (the devices dialog's OK, the start-up listing after a reopen) waits for it and opens, where it
// used to give up at once and leave the output closed without a word.
TEST_F(OverJack, AnOpenWaitsForACloseThatEndsLateAndThenOpens) {
  jack_client_t* first = OpenJackClient();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(::kill(server.Pid(), SIGSTOP), 0);
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(server.Pid(), SIGCONT);
  });
  const bool closedInTime = CloseJackClient(first, nullptr, std::chrono::milliseconds(100));
  const bool stuck = JackClientsStuck();
  jack_client_t* second = OpenJackClient();
  resume.join();
  EXPECT_FALSE(closedInTime) << "the server was stopped: the close cannot have ended in 100 ms";
  EXPECT_TRUE(stuck);
  ASSERT_NE(second, nullptr) << "the open gave up on a close that ended 0.4 s after its bound";
  EXPECT_FALSE(JackClientsStuck());
  EXPECT_TRUE(CloseJackClient(second, nullptr));
}

// The devices dialog reopens the output while the background connect may still be activating
// the client, long after the listing: the output carries on as it is, with its one client,
// instead of taking the server for gone and starting over with a second one.
TEST_F(OverJack, AReopenDuringTheBackgroundConnectKeepsTheOutputAndItsOneClient) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  for (int round = 0; round < 5; ++round) {
    std::unique_ptr<JackOutput> output = JackOutput::Prepare(OpenJackClient());
    ASSERT_NE(output, nullptr);
    // No period has run for this client yet, so an output would ask the server about it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(output->ConnectInBackground(MidiDump::kPort));
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(output->StillConnectedTo(MidiDump::kPort)) << "round " << round << ", look " << i;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const MidiBlock block = DataSet(200, round);
    output->Send(block.data(), static_cast<std::uint16_t>(block.size()));
    ASSERT_EQ(dump.WaitFor(static_cast<std::size_t>(round) + 1).back(), block);
  }
}

// The hold the editor's start-up puts on the background connect, released when a test ends.
class HeldConnects {
 public:
  HeldConnects() { HoldBackgroundConnects(); }
  ~HeldConnects() { ReleaseBackgroundConnects(); }
  HeldConnects(const HeldConnects&) = delete;
  HeldConnects& operator=(const HeldConnects&) = delete;
};

// Held, the background connect asks the server nothing: no port of the editor's shows until the
// release, then the port connects and what is sent arrives. A send during the hold goes ahead of
// it and arrives without waiting for the release; a close during it makes no connection at all.
TEST_F(OverJack, AHeldBackgroundConnectWaitsForTheReleaseOrTheFirstSendAndACloseMakesNone) {
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  const HeldConnects held;

  std::unique_ptr<JackOutput> released = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(released, nullptr);
  ASSERT_TRUE(released->ConnectInBackground(MidiDump::kPort));
  EXPECT_TRUE(released->StillConnectedTo(MidiDump::kPort)) << "a held connection is on its way";
  EXPECT_FALSE(graph->WaitForPort(ours, true, std::chrono::milliseconds(300)));
  ReleaseBackgroundConnects();
  ASSERT_TRUE(graph->WaitForConnection(ours, MidiDump::kPort, true));
  const MidiBlock first = DataSet(200, 1);
  released->Send(first.data(), static_cast<std::uint16_t>(first.size()));
  EXPECT_EQ(dump.WaitFor(1), std::vector<MidiBlock>{first});
  released.reset();
  ASSERT_TRUE(graph->WaitForPort(ours, false));

  HoldBackgroundConnects();
  std::unique_ptr<JackOutput> sent = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(sent->ConnectInBackground(MidiDump::kPort));
  const std::vector<MidiBlock> blocks = {DataSet(202, 2), ExclusiveBlock(255, 3), DataSet(204, 4)};
  for (const MidiBlock& block : blocks) sent->Send(block.data(), static_cast<std::uint16_t>(block.size()));
  EXPECT_EQ(dump.WaitFor(1 + blocks.size()), (std::vector<MidiBlock>{first, blocks[0], blocks[1], blocks[2]}));
  sent.reset();
  ASSERT_TRUE(graph->WaitForPort(ours, false));

  const std::size_t eventsBefore = graph->Events().size();
  std::unique_ptr<JackOutput> closed = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(closed, nullptr);
  ASSERT_TRUE(closed->ConnectInBackground(MidiDump::kPort));
  closed.reset();
  ReleaseBackgroundConnects();
  EXPECT_FALSE(graph->WaitForPort(ours, true, std::chrono::milliseconds(300)));
  const std::vector<std::string> events = graph->Events();
  for (std::size_t i = eventsBefore; i < events.size(); ++i)
    EXPECT_EQ(events[i].find(ours), std::string::npos) << events[i];
}

// Only a port the graph lists as a MIDI port that takes data is connected in the background;
// anything else is refused before a port of the editor's shows in the graph, and the output
// can still be connected the usual way.
TEST_F(OverJack, AConnectInTheBackgroundRefusesWhatTheGraphDoesNotListAsAMidiInput) {
  const std::string keys = graph->AddMidiPort("keys-out", false);
  const std::string synth = graph->AddMidiPort("synth-in", true);
  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  std::unique_ptr<JackOutput> output = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(output, nullptr);
  for (const std::string& target : {keys, std::string("nobody:in"), std::string("system:playback_1")})
    EXPECT_FALSE(output->ConnectInBackground(target)) << target;
  EXPECT_FALSE(graph->WaitForPort(ours, true, std::chrono::milliseconds(200)));
  ASSERT_TRUE(output->ConnectTo(synth));
  EXPECT_TRUE(graph->WaitForConnection(ours, synth, true));
}

// The device going while the background connect runs, or right after it: every send then
// raises, and what was queued before is reported once as undelivered, whichever came first.
TEST_F(OverJack, TheDeviceGoingDuringTheBackgroundConnectMakesSendsRaiseAndCountsWhatWasQueued) {
  const std::string synth = graph->AddMidiPort("synth-in", true);
  std::unique_ptr<JackOutput> output = JackOutput::Prepare(OpenJackClient());
  ASSERT_NE(output, nullptr);
  output->SetMessagePause(100);
  ASSERT_TRUE(output->ConnectInBackground(synth));
  graph->RemovePort(synth);
  std::size_t queued = 0;
  std::string error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (error.empty() && std::chrono::steady_clock::now() < deadline) {
    const MidiBlock block = DataSet(200, static_cast<std::int32_t>(queued % 100));
    try {
      output->Send(block.data(), static_cast<std::uint16_t>(block.size()));
      ++queued;
    } catch (const EmidioutputError& e) {
      error = e.what();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(error, "MIDI output device " + synth + " is no longer there");
  const MidiOutputConnection::Undelivered undelivered = output->TakeUndelivered();
  EXPECT_EQ(undelivered.reason, queued ? "the device is no longer there" : "");
  EXPECT_LE(undelivered.count, queued);
  // One message in 100 ms goes out, and one is queued every 5: even with the device going late,
  // most of what was queued is still waiting.
  EXPECT_GE(2 * undelivered.count + 2, queued);
  EXPECT_EQ(output->TakeUndelivered().count, 0u);
}

// As the editor starts: libjack cannot lock the server's graph, and still lists, opens and
// sends. On a thread of its own, which alone sets aside the capability; the limit, which is the
// process's, is put back after.
TEST_F(OverJack, WithTheGraphLockForgoneTheStartUpStillListsOpensAndTheFirstMessagesArrive) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &before), 0);
  // The test's own client forgoes the lock too. This process may lock any amount (the tests run
  // as root), and a client of it that keeps CAP_IPC_LOCK locks the server's 100 MiB graph, which
  // counts against the limit the editor's thread sets: a semaphore the editor's client maps while
  // that lock stands is refused ("can't connect named futex ... Resource temporarily
  // unavailable"), and the listing finds no JACK device, about one run in 200.
  graph.reset();
  std::thread([&] {
    ForgoJackGraphLock();
    graph = std::make_unique<JackGraph>("devices");
  }).join();
  MidiDump dump;
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  const std::string keys = graph->AddMidiPort("keys-out", false);
  Store("[Midi]\nMidiIn=" + keys + "\nMidiOut=" + MidiDump::kPort + "\n");
  bool bigLockFailed = false, open = false;
  std::thread editor([&] {
    ForgoJackGraphLock();
    // Far below the graph's 100 MiB, and more than the limit left.
    const std::size_t bytes = 16 * 1024 * 1024;
    void* region = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The kernel's own answer: the sanitizers make mlock() a no-op that succeeds.
    bigLockFailed = region != MAP_FAILED && ::syscall(SYS_mlock, region, bytes) != 0;
    if (region != MAP_FAILED) ::munmap(region, bytes);
    std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
    TMidiInput input(scan);
    TMidiOutput output(scan);
    Guarded([&] { SelectMidiPorts(input, output); });
    open = output.IsOpen();
    if (open)
      Guarded([&] {
        for (int i = 0; i < 3; ++i) Send(output, DataSet(200, i));
      });
  });
  editor.join();
  ::setrlimit(RLIMIT_MEMLOCK, &before);
  EXPECT_TRUE(bigLockFailed);
  EXPECT_EQ(reports, std::vector<std::string>{});
  ASSERT_TRUE(open);
  EXPECT_EQ(dump.WaitFor(3), (std::vector<MidiBlock>{DataSet(200, 0), DataSet(200, 1), DataSet(200, 2)}));
}

// Where the start-up selection fails, the worker thread changes nothing: the same reports in
// the same order, the same device open or closed, as with ports that list for themselves.
struct StartUpCase {
  const char* name;
  std::string settings;              // "<in>" and "<out>" stand for the listed devices
  bool inputDevice;                  // whether there is one to receive from
  std::vector<std::string> reports;  // where the system has no ALSA devices
};

class StartUpOverJack : public OverJack, public ::testing::WithParamInterface<StartUpCase> {
 protected:
  struct Outcome {
    std::vector<std::string> reports;
    bool open = false;
    std::string output;
    std::string input;
    bool operator==(const Outcome&) const = default;
  };
  template <class MakePorts>
  Outcome Run(MakePorts makePorts) {
    reports.clear();
    auto ports = makePorts();
    std::unique_ptr<TMidiInput>& input = ports.first;
    std::unique_ptr<TMidiOutput>& output = ports.second;
    TMididevs dialog(*input, *output);
    Guarded([&] { SelectMidiPorts(*input, *output); });
    Guarded([&] { dialog.FormCreate(); });
    Outcome outcome{reports, output->IsOpen(), output->ProductName(), input->ProductName()};
    output.reset();
    return outcome;
  }
};

TEST_P(StartUpOverJack, TheListingOnAWorkerThreadReportsAndSelectsAsThePortsThemselves) {
  const std::string keys = GetParam().inputDevice ? graph->AddMidiPort("keys-out", false) : "";
  const std::string synth = graph->AddMidiPort("synth-in", true);
  std::string text = GetParam().settings;
  for (auto [mark, name] : {std::pair<std::string, std::string>{"<in>", keys}, {"<out>", synth}})
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), name);
  Store(text);

  const Outcome own = Run([] { return std::pair{std::make_unique<TMidiInput>(), std::make_unique<TMidiOutput>()}; });
  const Outcome scanned = Run([] {
    std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
    return std::pair{std::make_unique<TMidiInput>(scan), std::make_unique<TMidiOutput>(scan)};
  });
  EXPECT_EQ(scanned.reports, own.reports);
  EXPECT_EQ(scanned.open, own.open) << (JackClientsStuck() ? "the first run's close still stands" : "");
  EXPECT_EQ(scanned.output, own.output);
  EXPECT_EQ(scanned.input, own.input);
  if (!AlsaSequencerPresent()) {
    EXPECT_EQ(own.reports, GetParam().reports);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartUpOverJack,
    ::testing::Values(StartUpCase{"noSettings", "", true, {}},
                      StartUpCase{"bothStored", "[Midi]\nMidiIn=<in>\nMidiOut=<out>\n", true, {}},
                      StartUpCase{"inputNotInstalled",
                                  "[Midi]\nMidiIn=gone:out\nMidiOut=<out>\n",
                                  true,
                                  {"MIDI Input Device gone:out not installed "}},
                      StartUpCase{"outputNotInstalled",
                                  "[Midi]\nMidiIn=<in>\nMidiOut=gone:in\n",
                                  true,
                                  {"MIDI output Device gone:in not installed"}},
                      StartUpCase{"noInputDevice", "[Midi]\nMidiOut=<out>\n", false, {"Invalid device ID"}}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

// The pause between messages as the receiving port sees it: jack_midi_dump -a prints each
// event's frame time. The test server runs at 48 kHz in periods of 256 frames, so 1 ms (48
// frames) puts several messages into one period and 20 ms (960 frames) spans periods.
constexpr std::uint64_t kTestRate = 48000;
constexpr std::uint64_t kTestPeriod = 256;

struct PauseCase {
  const char* name;
  int pause;   // ms
  bool patch;  // the three blocks of a patch, else a run of data-set messages
};

class PauseOverJack : public OverJack, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseOverJack, ConsecutiveMessagesStartAtLeastThePauseApartInOrderAndComplete) {
  const PauseCase& c = GetParam();
  MidiDump dump(true);
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  TMidiOutput output;
  output.SetMessagePause(c.pause);
  output.SetProductName(MidiDump::kPort);
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  const std::vector<MidiBlock> blocks =
      c.patch ? std::vector<MidiBlock>{ExclusiveBlock(255, 1), ExclusiveBlock(155, 2), ExclusiveBlock(13, 3)}
              : Burst(12);
  for (const MidiBlock& block : blocks) Send(output, block);
  // The last of a patch at 100 ms leaves 200 ms after the first: the sends only queue.
  if (c.pause == 100) {
    EXPECT_LT(dump.Messages().size(), blocks.size());
  }

  const std::vector<MidiDump::Timed> timed = dump.WaitForTimed(blocks.size());
  std::vector<MidiBlock> received;
  for (const MidiDump::Timed& message : timed) received.push_back(message.bytes);
  EXPECT_EQ(received, blocks);
  ASSERT_EQ(timed.size(), blocks.size());
  const std::uint64_t least = static_cast<std::uint64_t>(c.pause) * kTestRate / 1000;
  for (std::size_t i = 1; i < timed.size(); ++i) {
    const std::uint64_t gap = timed[i].time - timed[i - 1].time;
    EXPECT_GE(gap, least) << "between messages " << i - 1 << " and " << i;
    // Nothing waits longer than the pause asks: the next message goes at the first allowed frame.
    EXPECT_LE(gap, least + kTestPeriod) << "between messages " << i - 1 << " and " << i;
  }
  if (c.pause == 1) {
    std::size_t samePeriod = 0;
    for (std::size_t i = 1; i < timed.size(); ++i)
      samePeriod += timed[i].time / kTestPeriod == timed[i - 1].time / kTestPeriod;
    EXPECT_GT(samePeriod, 0u) << "a pause shorter than a period spaces within the period";
  }
}

INSTANTIATE_TEST_SUITE_P(Pauses, PauseOverJack,
                         ::testing::Values(PauseCase{"patchBackToBack", 0, true},
                                           PauseCase{"dataSetsBackToBack", 0, false}, PauseCase{"patch20ms", 20, true},
                                           PauseCase{"dataSets20ms", 20, false}, PauseCase{"dataSets1ms", 1, false},
                                           PauseCase{"patch100ms", 100, true}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// What the library's audition waits for: the output drained means the patch has left, and the
// pause after its last message is over, so a block sent then goes at the first frame allowed.
class DrainOverJack : public PauseOverJack {};

TEST_P(DrainOverJack, DrainedOnceThePatchAndThePauseAfterItHaveGone) {
  const PauseCase& c = GetParam();
  MidiDump dump(true);
  ASSERT_TRUE(graph->WaitForPort(MidiDump::kPort, true));
  TMidiOutput output;
  output.SetMessagePause(c.pause);
  output.SetProductName(MidiDump::kPort);
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  EXPECT_TRUE(output.Drained());
  const std::vector<MidiBlock> patch{ExclusiveBlock(255, 1), ExclusiveBlock(155, 2), ExclusiveBlock(13, 3)};
  for (const MidiBlock& block : patch) Send(output, block);
  if (c.pause == 100) {
    EXPECT_FALSE(output.Drained()) << "the last block leaves 200 ms after the first";
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!output.Drained() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(output.Drained()) << "the output never drained";
  const MidiBlock next = ExclusiveBlock(13, 4);
  Send(output, next);
  const std::vector<MidiDump::Timed> timed = dump.WaitForTimed(4);
  ASSERT_EQ(timed.size(), 4u);
  EXPECT_EQ(timed[3].bytes, next);
  const std::uint64_t least = static_cast<std::uint64_t>(c.pause) * kTestRate / 1000;
  const std::uint64_t gap = timed[3].time - timed[2].time;
  EXPECT_GE(gap, least) << "the next patch went before the pause after the last message was over";
}

INSTANTIATE_TEST_SUITE_P(Pauses, DrainOverJack,
                         ::testing::Values(PauseCase{"patchBackToBack", 0, true}, PauseCase{"patch20ms", 20, true},
                                           PauseCase{"patch100ms", 100, true}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(OverJack, MessagesQueuedWhenTheServerStopsAreReportedOnceWithTheirCount) {
  JackMidiReceiver receiver;
  TMidiOutput output;
  output.SetMessagePause(100);
  output.SetProductName(receiver.PortName());
  output.Open();
  const std::vector<MidiBlock> blocks = Burst(30);
  for (const MidiBlock& block : blocks) Send(output, block);
  ASSERT_GE(receiver.WaitFor(2).size(), 2u);
  server.Stop();
  // The output learns of the stop from libjack's notice or by asking the server (see above).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::size_t arrived = receiver.Received().size();
  ASSERT_LT(arrived, blocks.size());
  EXPECT_EQ(receiver.Received(), std::vector<MidiBlock>(blocks.begin(), blocks.begin() + static_cast<long>(arrived)));
  Guarded([&] { output.Poll(); });
  Guarded([&] { output.Poll(); });
  EXPECT_EQ(reports, std::vector<std::string>{
                         std::to_string(blocks.size() - arrived) +
                         " MIDI messages could not be delivered to receiver:in: the JACK server has stopped"});
  reports.clear();
  Guarded([&] { Send(output, DataSet(200, 1)); });
  EXPECT_EQ(reports, std::vector<std::string>{"The JACK server has stopped"});
}

TEST_F(OverJack, MessagesQueuedWhenTheDeviceGoesAreReportedOnceByTheNextSend) {
  const std::string device = graph->AddMidiPort("slow-in", true);
  TMidiOutput output;
  output.SetMessagePause(100);
  output.SetProductName(device);
  output.Open();
  const std::string ours = std::string(kJackClientName) + ":" + kJackOutputPortName;
  ASSERT_TRUE(graph->WaitForConnection(ours, device, true));
  for (const MidiBlock& block : Burst(30)) Send(output, block);
  graph->RemovePort(device);
  ASSERT_TRUE(graph->WaitForPort(device, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Guarded([&] { Send(output, DataSet(200, 1)); });
  Guarded([&] { output.Poll(); });
  ASSERT_EQ(reports.size(), 1u);
  // The port went some periods after the sends; those still queued are counted. On a busy
  // machine no period may have carried one before it went, so all 30 can be counted.
  const std::string suffix = " MIDI messages could not be delivered to " + device + ": the device is no longer there";
  ASSERT_GT(reports[0].size(), suffix.size());
  EXPECT_EQ(reports[0].substr(reports[0].size() - suffix.size()), suffix);
  const int count = std::stoi(reports[0]);
  EXPECT_GE(count, 20);
  EXPECT_LE(count, 30);
}

}  // namespace
}  // namespace corvan

int main(int argc, char** argv) {
  // The devices dialog needs an application; no display is needed for it.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
