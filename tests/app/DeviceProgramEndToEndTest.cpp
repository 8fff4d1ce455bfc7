// The editor and corvan-device as a user runs them on one JACK server: the editor in this process
// with corvan-device:in as its stored output, corvan-device a child process. A tap on the
// editor's output port records what the editor really sent; each of corvan-device's lines must
// say what that message did, and the file it saves on SIGINT must hold the memory the editor set.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <QTest>

#include "app/SimulatorBackend.h"
#include "device/Decode.h"
#include "device/Memory.h"
#include "editor/widgets/TAbPositionControl.h"
#include "JackClients.h"
#include "JackServer.h"
#include "midi/JackOutput.h"
#include "midi/Settings.h"
#include "midi/SystemMidiBackend.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "RecordingPort.h"
#include "ShellFixture.h"
#include "tests/support/DeviceProcess.h"

using namespace corvan;
using namespace corvan::testing;
using nlohmann::json;

namespace {

constexpr const char* kDevicePort = "corvan-device:in";

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const MidiBlock& block) {
  std::string text;
  char part[4];
  for (const std::uint8_t b : block) {
    std::snprintf(part, sizeof part, "%02X ", b);
    text += part;
  }
  return text;
}

// What corvan-device must print for an exclusive message it accepts: the first address, the
// count of data bytes, and the parameters written completely as the device library decodes them
// from the memory after the write (memory is updated here as the device updates its own).
void CheckAcceptedLine(const json& line, const MidiBlock& message, device::DeviceMemory& memory) {
  const std::int32_t address = message.at(7) * 128 + message.at(8);
  const auto count = static_cast<std::int32_t>(message.size()) - 11;
  for (std::int32_t i = 0; i < count; ++i) memory.nibbles.at(static_cast<std::size_t>(address + i)) = message[9 + i];
  const std::string where = Hex(message) + " -> " + line.dump();
  QVERIFY2(line.value("ok", false), where.c_str());
  QVERIFY2(line.value("address", -1) == address, where.c_str());
  QVERIFY2(line.value("nibbles", -1) == count, where.c_str());
  const auto expected = device::DecodeWritten(memory, address, count);
  QVERIFY2(line.contains("params") && line["params"].size() == expected.size(), where.c_str());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& param = line["params"][i];
    QVERIFY2(param.value("name", "") == expected[i].Name(), where.c_str());
    QVERIFY2(param.value("address", -1) == expected[i].address, where.c_str());
    QVERIFY2(param.value("value", -1) == expected[i].value, where.c_str());
    QVERIFY2(param.value("text", "") == expected[i].text, where.c_str());
  }
}

}  // namespace

class DeviceProgramEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { server.Start(); }
  void cleanupTestCase() { server.Stop(); }

  // File > New: the three blocks of Default.syx, then the refresh, each a line of its own; the
  // memory saved on SIGINT is Default.syx again.
  void newArrivesAsThreeBlocksThenTheRefreshAndSavesAsTheDefaultPatch() {
    Session session(server);
    if (QTest::currentTestFailed()) return;
    session.FileNew();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(session.End(), 0);
    QCOMPARE(FileBytes(session.savePath), FileBytes(CORVAN_DEFAULT_SYX));
  }

  // After New, a turn of the pre-amp volume: its line, and the saved file holding the new value.
  void knobTurnAfterNewIsItsLineAndInTheSavedFile() {
    Session session(server);
    if (QTest::currentTestFailed()) return;
    session.FileNew();
    if (QTest::currentTestFailed()) return;

    auto* knob = session.app->Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    QVERIFY(knob);
    const std::int32_t before = session.app->Session().Image().GetParam(200);
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(session.shell.reports, std::vector<std::string>{});
    const std::int32_t after = before + 1;
    QCOMPARE(session.app->Session().Image().GetParam(200), after);

    const auto& sent = session.tap.WaitFor(session.sentSoFar + 1);
    QCOMPARE(sent.size(), session.sentSoFar + 1);
    QCOMPARE(sent.back(), BuildDataSetMessage(AddressField(200), after));
    const std::optional<std::string> line = session.device->ReadLine();
    QVERIFY2(line, "no line for the knob turn within 10 s");
    const json got = json::parse(*line);
    QCOMPARE(got.value("ok", false), true);
    QCOMPARE(got.value("address", -1), 200);
    QCOMPARE(got.value("nibbles", -1), 2);
    QCOMPARE(got["params"].size(), std::size_t(1));
    QCOMPARE(got["params"][0].value("name", ""), std::string("AmpVol"));
    QCOMPARE(got["params"][0].value("address", -1), 200);
    QCOMPARE(got["params"][0].value("value", -1), after);
    QCOMPARE(got["params"][0].value("text", ""), std::to_string(after));

    QCOMPARE(session.End(), 0);
    PatchImage edited;
    ReadPatchFile(CORVAN_DEFAULT_SYX, edited);
    edited.StoreParam(200, after);
    RecomputeChecksums(edited);
    QCOMPARE(FileBytes(session.savePath), edited.Bytes());
  }

 private:
  // corvan-device running with --json --save out.syx, the editor on it, and the tap on the
  // editor's output, each ready before the test acts.
  struct Session {
    explicit Session(const JackServer& server) : tap("tap") {
      QVERIFY(folder.isValid());
      savePath = std::filesystem::path(folder.path().toStdString()) / "out.syx";
      device = std::make_unique<DeviceProcess>(std::vector<std::string>{"--json", "--save", "out.syx"},
                                               folder.path().toStdString());
      QVERIFY2(server.WaitForPort(kDevicePort, true), device->Errors().c_str());

      // The ports as the editor's main makes them: the system's, then the simulator.
      shell.WriteSettings("", kDevicePort);
      midi = MakeEditorMidi(StartSystemMidiScan(), true, SettingsPath(), ".");
      input = std::make_unique<TMidiInput>(midi.backend);
      output = std::make_unique<TMidiOutput>(midi.backend);
      auto dialogs = std::make_unique<ScriptedDialogs>();
      shell.dialogs = dialogs.get();
      shell.app = std::make_unique<CorvanApplication>(*input, *output, std::move(dialogs));
      app = shell.app.get();
      app->SetSimulator(midi.simulator);
      app->Create();
      QVERIFY2(shell.reports.empty(), shell.reports.empty() ? "" : shell.reports.front().c_str());
      QVERIFY(output->IsOpen());
      QCOMPARE(output->ProductName(), std::string(kDevicePort));

      // jackd2's own tool makes the tap's connection, so this process opens no client for it.
      const std::string editorPort = std::string(kJackClientName) + ":" + kJackOutputPortName;
      const std::string connect = "timeout 10 jack_connect " + editorPort + " " + tap.PortName() + " >/dev/null 2>&1";
      QCOMPARE(std::system(connect.c_str()), 0);
      QVERIFY(graph.WaitForConnection(editorPort, tap.PortName(), true));
      QVERIFY(graph.WaitForConnection(editorPort, kDevicePort, true));

      app->Show();
      QVERIFY(QTest::qWaitForWindowActive(&app->Form1()));
    }

    // Ctrl+N, then every message the editor sent checked against corvan-device's lines.
    void FileNew() {
      PatchImage patch;
      ReadPatchFile(CORVAN_DEFAULT_SYX, patch);
      // What the window must send: the three blocks, then what its refresh moves from the start
      // state, as a window on a recording port sends it.
      std::vector<MidiBlock> expected{patch.Bytes(kFirstMessage), patch.Bytes(kSecondMessage),
                                      patch.Bytes(kThirdMessage)};
      {
        RecordingPort recording;
        PatchSession twin(recording);
        TForm1 twinForm(twin);
        twinForm.FormCreate();
        twin.Image() = patch;
        twinForm.RefreshControls();
        QVERIFY(recording.sent.size() > 10);
        expected.insert(expected.end(), recording.sent.begin(), recording.sent.end());
      }

      QTest::keyClick(&app->Form1(), Qt::Key_N, Qt::ControlModifier);  // File > New
      QCOMPARE(shell.reports, std::vector<std::string>{});
      QCOMPARE(ShownTitle(app->Form1()), QStringLiteral("Corvan editor"));

      const std::vector<MidiBlock> sent = tap.WaitFor(expected.size());
      QCOMPARE(sent.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(sent[i] == expected[i], qPrintable(QString::number(i) + ": " + QString::fromStdString(Hex(sent[i]))));
      QCOMPARE(tap.Lost(), std::uint64_t(0));
      sentSoFar = sent.size();
      qInfo("the editor sent %zu messages: the three blocks and %zu of the refresh", sent.size(), sent.size() - 3);

      device::DeviceMemory memory;
      for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::optional<std::string> line = device->ReadLine();
        QVERIFY2(line, qPrintable(QStringLiteral("no line for message %1 of %2 within 10 s; standard error: %3")
                                      .arg(i)
                                      .arg(sent.size())
                                      .arg(QString::fromStdString(device->Errors()))));
        CheckAcceptedLine(json::parse(*line), sent[i], memory);
        if (QTest::currentTestFailed()) return;
        if (i == 0) QCOMPARE(json::parse(*line).value("address", -1), 0);
        if (i == 1) QCOMPARE(json::parse(*line).value("address", -1), 244);
        if (i == 2) {
          const json third = json::parse(*line);
          QCOMPARE(third.value("address", -1), 2);
          QCOMPARE(third["params"].size(), std::size_t(1));
          QCOMPARE(third["params"][0].value("name", ""), std::string("Algorithm"));
        }
      }
      // Nothing beyond one line per message.
      const std::optional<std::string> extra = device->ReadLine(std::chrono::milliseconds(300));
      QVERIFY2(!extra, extra ? extra->c_str() : "");
    }

    // The ports outlive the application, which the fixture holds.
    ~Session() { shell.app.reset(); }

    // The editor goes first, so that nothing more is on its way, then SIGINT ends corvan-device.
    int End() {
      shell.app.reset();
      device->Signal(SIGINT);
      const std::optional<int> status = device->Wait();
      if (!status) return -1;
      if (!device->RemainingLines().empty()) return -2;
      return *status;
    }

    QTemporaryDir folder;
    std::filesystem::path savePath;
    std::unique_ptr<DeviceProcess> device;
    JackMidiReceiver tap;
    JackGraph graph{"watch"};
    ShellFixture shell;
    EditorMidi midi;
    std::unique_ptr<TMidiInput> input;
    std::unique_ptr<TMidiOutput> output;
    CorvanApplication* app = nullptr;
    std::size_t sentSoFar = 0;
  };

  JackServer server;
};

QTEST_MAIN(DeviceProgramEndToEndTest)
#include "DeviceProgramEndToEndTest.moc"
