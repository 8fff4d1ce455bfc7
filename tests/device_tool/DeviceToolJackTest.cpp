// corvan-device over a real JACK server (dummy backend): a whole patch and single messages sent
// from the project's JACK output, the lines it prints for each, and the memory it saves when it
// ends, byte for byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "device/Decode.h"
#include "device/Memory.h"
#include "JackServer.h"
#include "midi/JackOutput.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "tests/support/DeviceProcess.h"
#include "TestWatchdog.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::DeviceProcess;
using testing::JackServer;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kDevicePort = "corvan-device:in";

Bytes DataSet(std::int32_t address, std::int32_t value) { return BuildDataSetMessage(AddressField(address), value); }

Bytes WithChecksum(Bytes m) {
  m[m.size() - 2] = static_cast<std::uint8_t>(SysExChecksum(std::span(m).subspan(6, m.size() - 8)));
  return m;
}

Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PatchImage DefaultImage() {
  PatchImage image;
  ReadPatchFile(CORVAN_DEFAULT_SYX, image);
  return image;
}

class DeviceToolJackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new JackServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("corvan-device-jack-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Starts the program and connects the project's JACK output to its port.
  std::unique_ptr<DeviceProcess> Start(const std::vector<std::string>& args) {
    auto device = std::make_unique<DeviceProcess>(args, folder_);
    if (!server_->WaitForPort(kDevicePort, true)) {
      ADD_FAILURE() << "no port " << kDevicePort << "; the program said: " << device->Errors();
      return device;
    }
    output_ = JackOutput::Open(kDevicePort);
    EXPECT_TRUE(output_) << "the output could not connect to " << kDevicePort;
    return device;
  }

  void Send(const Bytes& block) { output_->Send(block.data(), static_cast<std::uint16_t>(block.size())); }
  void SendPatch(const PatchImage& image) {
    for (const MessageRange message : {kFirstMessage, kSecondMessage, kThirdMessage}) Send(image.Bytes(message));
  }

  // The output goes first (its queue drained), then the program ends by the signal.
  int End(DeviceProcess& device, int signal = SIGINT) {
    output_.reset();
    device.Signal(signal);
    const std::optional<int> status = device.Wait();
    EXPECT_TRUE(status) << "corvan-device did not end within 10 s of the signal";
    return status.value_or(-1);
  }

  static json NextJson(DeviceProcess& device) {
    const std::optional<std::string> line = device.ReadLine();
    if (!line) {
      ADD_FAILURE() << "no line within 10 s; standard error: " << device.Errors();
      return json::object();
    }
    return json::parse(*line);
  }

  // The line of an accepted block: the parameters the device library decodes from the patch's
  // memory in first .. first + count - 1, in that order, with their values and texts.
  static void ExpectBlock(const json& line, const PatchImage& patch, int first, int count) {
    EXPECT_EQ(line.at("ok"), true) << line;
    EXPECT_EQ(line.at("address"), first);
    EXPECT_EQ(line.at("nibbles"), count);
    const auto expected = device::DecodeWritten(device::MemoryFromImage(patch), first, count);
    ASSERT_EQ(line.at("params").size(), expected.size());
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const json& param = line["params"][i];
      EXPECT_EQ(param.at("name"), expected[i].Name());
      EXPECT_EQ(param.at("address"), expected[i].address);
      EXPECT_EQ(param.at("value"), expected[i].value);
      EXPECT_EQ(param.at("text"), expected[i].text);
    }
  }

  static JackServer* server_;
  fs::path folder_;
  std::unique_ptr<JackOutput> output_;
};

JackServer* DeviceToolJackTest::server_ = nullptr;

// The default patch arrives as three accepted blocks, and the memory saved when the program ends
// is that file again, byte for byte, for either signal that ends it.
TEST_F(DeviceToolJackTest, DefaultPatchReceivedIsSavedBackByteForByte) {
  const PatchImage patch = DefaultImage();
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(folder_ / "out.syx");
    auto device = Start({"--json", "--save", "out.syx"});
    ASSERT_TRUE(output_);
    SendPatch(patch);
    const json first = NextJson(*device);
    ExpectBlock(first, patch, 0, 244);
    ExpectBlock(NextJson(*device), patch, 244, 144);
    const json third = NextJson(*device);
    EXPECT_EQ(third, json::parse(R"({"ok": true, "address": 2, "nibbles": 2, "params": [
                                     {"name": "Algorithm", "address": 2, "value": 0, "text": "0", "label": "Algorithm"}]})"));
    // A few fixed points of the first block, beside the library's own decoding.
    const auto& params = first.at("params");
    const auto ampVol =
        std::find_if(params.begin(), params.end(), [](const json& p) { return p.at("name") == "AmpVol"; });
    ASSERT_NE(ampVol, params.end());
    EXPECT_EQ(
        *ampVol,
        json::parse(R"({"name": "AmpVol", "address": 200, "value": 50, "text": "50", "label": "Pre-Amp Volume"})"));

    EXPECT_EQ(End(*device, signal), 0) << device->Errors();
    EXPECT_TRUE(device->RemainingLines().empty());
    EXPECT_EQ(FileBytes(folder_ / "out.syx"), FileBytes(CORVAN_DEFAULT_SYX));
  }
}

// After the patch, one good data-set message and one of each fault a device refuses: each gets
// its line, only the good one changes the memory, and the file holds the edit.
TEST_F(DeviceToolJackTest, EditsAndRefusedMessagesEachGetTheirLine) {
  auto device = Start({"--json", "--save", "out.syx"});
  ASSERT_TRUE(output_);
  SendPatch(DefaultImage());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NextJson(*device).at("ok"), true);

  Bytes wrongChecksum = DataSet(200, 99);
  wrongChecksum[11] ^= 0x01;
  Bytes notANibble = DataSet(334, 0);
  notANibble[9] = 0x10;
  Bytes pastTheEnd = {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x03, 0x04, 0x01, 0x02, 0x00, 0xF7};  // 388
  Bytes otherDevice = DataSet(200, 99);
  otherDevice[4] = 0x24;
  const std::vector<std::pair<Bytes, json>> messages{
      {DataSet(200, 77), json::parse(R"({"ok": true, "address": 200, "nibbles": 2, "params": [
                                         {"name": "AmpVol", "address": 200, "value": 77, "text": "77"}]})")},
      {wrongChecksum, json::parse(R"({"ok": false, "error": "checksum", "bytes": 13})")},
      {WithChecksum(notANibble), json::parse(R"({"ok": false, "error": "data", "bytes": 13})")},
      {WithChecksum(pastTheEnd), json::parse(R"({"ok": false, "error": "address", "bytes": 13})")},
      {WithChecksum(otherDevice), json::parse(R"({"ok": false, "error": "header", "bytes": 13})")},
      {DataSet(334, 3), json::parse(R"({"ok": true, "address": 334, "nibbles": 2, "params": [
                                        {"name": "RevType", "address": 334, "value": 3, "text": "HALL 2"}]})")},
  };
  for (const auto& [message, want] : messages) Send(message);
  for (const auto& [message, want] : messages) {
    const json line = NextJson(*device);
    for (const auto& [key, value] : want.items()) {
      if (key != "params") {
        EXPECT_EQ(line.value(key, json()), value) << key << " in " << line;
        continue;
      }
      ASSERT_EQ(line.at("params").size(), value.size()) << line;
      for (std::size_t i = 0; i < value.size(); ++i)
        for (const auto& [name, v] : value[i].items()) EXPECT_EQ(line["params"][i].value(name, json()), v) << line;
    }
  }
  EXPECT_EQ(End(*device), 0) << device->Errors();

  PatchImage edited = DefaultImage();
  edited.StoreParam(200, 77);
  edited.StoreParam(334, 3);
  RecomputeChecksums(edited);
  EXPECT_EQ(FileBytes(folder_ / "out.syx"), edited.Bytes());
}

// Without --json each line is the readable text the device monitor shows.
TEST_F(DeviceToolJackTest, PlainLinesAreReadable) {
  auto device = Start({});
  ASSERT_TRUE(output_);
  Bytes wrongChecksum = DataSet(200, 100);
  wrongChecksum[11] = 12;
  Send(DataSet(200, 50));
  Send(wrongChecksum);
  EXPECT_EQ(device->ReadLine(), "Pre-Amp Volume = 50");
  EXPECT_EQ(device->ReadLine(), "rejected: checksum (got 12, want 13)");
  EXPECT_EQ(End(*device), 0);
  EXPECT_NE(device->Errors().find("listening on JACK port corvan-device:in"), std::string::npos) << device->Errors();
  EXPECT_FALSE(fs::exists(folder_ / "out.syx"));
}

// A burst far larger than one period holds: every message gets its line, in the order sent.
TEST_F(DeviceToolJackTest, ABurstArrivesWholeAndInOrder) {
  auto device = Start({"--json"});
  ASSERT_TRUE(output_);
  constexpr int kMessages = 3000;
  for (int i = 0; i < kMessages; ++i) Send(DataSet(200, i % 101));
  for (int i = 0; i < kMessages; ++i) {
    const json line = NextJson(*device);
    ASSERT_EQ(line.value("ok", false), true) << "message " << i << ": " << line;
    ASSERT_EQ(line["params"][0]["value"], i % 101) << "message " << i;
  }
  EXPECT_EQ(End(*device), 0);
  EXPECT_EQ(device->Errors().find("lost"), std::string::npos) << device->Errors();
}

// The server stopping under the device ends it with a message, and what it received is saved.
TEST_F(DeviceToolJackTest, AServerThatStopsEndsTheDeviceWithItsMemorySaved) {
  auto device = Start({"--save", "out.syx"});
  ASSERT_TRUE(output_);
  Send(DataSet(200, 77));
  EXPECT_EQ(device->ReadLine(), "Pre-Amp Volume = 77");
  output_.reset();  // this process's clients go before the server does (see JackServer)
  server_->Stop();
  const std::optional<int> status = device->Wait();
  server_->Start();
  ASSERT_TRUE(status) << "corvan-device still ran 10 s after its server stopped";
  EXPECT_EQ(*status, 1);
  EXPECT_NE(device->Errors().find("corvan-device: the JACK server has stopped\n"), std::string::npos)
      << device->Errors();
  const Bytes saved = FileBytes(folder_ / "out.syx");
  ASSERT_EQ(saved.size(), 423u);
  EXPECT_EQ(saved[HighNibbleIndex(200) - 1], 77 / 16);
  EXPECT_EQ(saved[LowNibbleIndex(200) - 1], 77 % 16);
}

// A second device under the same name would listen where nobody sends: it ends with a message.
TEST_F(DeviceToolJackTest, ASecondDeviceOnTheSameServerEndsAndSaysWhy) {
  auto device = Start({});
  ASSERT_TRUE(output_);
  DeviceProcess second({"--jack"}, folder_);
  const std::optional<int> status = second.Wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(
      second.Errors(),
      "corvan-device: the JACK server already has a client named corvan-device (is another corvan-device running?)\n");
  EXPECT_EQ(End(*device), 0);
}

}  // namespace
}  // namespace corvan
