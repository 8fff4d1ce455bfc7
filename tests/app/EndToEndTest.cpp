// The whole editor on a real JACK server: the real window driven through its menu shortcuts, the
// real MIDI output chosen from the settings file, and what arrives at the receiving port checked
// byte for byte.
#include <QTest>

#include "editor/widgets/TAbPositionControl.h"
#include "JackClients.h"
#include "JackServer.h"
#include "midi/SystemMidiBackend.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "RecordingPort.h"
#include "ShellFixture.h"

using namespace corvan;
using namespace corvan::testing;

class EndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { server.Start(); }
  void cleanupTestCase() { server.Stop(); }

  // As the editor starts: the devices are listed beside the window's building and the stored
  // output opens at once, but its connection waits until the window is on the screen; a turn of
  // a knob after that reaches the device.
  void startUpConnectionIsMadeOnceTheWindowIsOnTheScreen() {
    JackMidiReceiver receiver("midi-monitor");
    JackGraph graph("keyboard");
    graph.AddMidiPort("out", false);  // an input device to choose, as a player has one
    const std::string ours = "corvan-editor:out";
    ShellFixture shell;
    shell.WriteSettings("", receiver.PortName());
    HoldBackgroundConnects();
    std::shared_ptr<MidiBackend> scan = StartSystemMidiScan();
    TMidiInput input(scan);
    TMidiOutput output(scan);
    CorvanApplication& app = shell.Start(input, output);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QVERIFY(output.IsOpen());
    QCOMPARE(output.ProductName(), receiver.PortName());
    const bool portBeforeShow = graph.WaitForPort(ours, true, std::chrono::milliseconds(300));
    app.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    const bool connected = graph.WaitForConnection(ours, receiver.PortName(), true);
    ReleaseBackgroundConnects();
    QVERIFY2(!portBeforeShow, "the connection was made before the window was shown");
    QVERIFY(connected);

    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    const int before = app.Session().Image().GetParam(200);
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    const auto& got = receiver.WaitFor(1);
    QCOMPARE(got.size(), std::size_t(1));
    QCOMPARE(got.back(), BuildDataSetMessage(AddressField(200), before + 1));
  }

  void openedFileArrivesByteForByteThenItsRefresh() {
    JackMidiReceiver receiver("midi-monitor");
    JackGraph devices("keyboard");
    devices.AddMidiPort("out", false);  // an input device to choose, as a player has one

    ShellFixture shell;
    shell.WriteSettings("", receiver.PortName());
    TMidiInput input;
    TMidiOutput output;
    CorvanApplication& app = shell.Start(input, output);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QVERIFY(output.IsOpen());
    QCOMPARE(output.ProductName(), receiver.PortName());

    // The file: the default patch with a few settings of its own.
    PatchImage file;
    ReadPatchFile(CORVAN_DEFAULT_SYX, file);
    file.StoreParam(200, 77);   // AmpVol
    file.StoreParam(324, 5);    // ChorusPreDel on a half step
    file.StoreParam(352, 160);  // tempo
    RecomputeChecksums(file);
    const QString path = shell.work.filePath(QStringLiteral("Lead.syx"));
    WritePatchFile(path.toStdString(), file);

    // What the window must send: the three blocks, then what its refresh moves, as a window on a
    // recording port sends it from the same start state.
    std::vector<MidiBlock> expected{file.Bytes(kFirstMessage), file.Bytes(kSecondMessage), file.Bytes(kThirdMessage)};
    {
      RecordingPort recording;
      PatchSession twin(recording);
      TForm1 twinForm(twin);
      twin.Image() = file;
      twinForm.RefreshControls();
      QVERIFY(recording.sent.size() > 10);
      expected.insert(expected.end(), recording.sent.begin(), recording.sent.end());
    }

    app.Show();
    QVERIFY(QTest::qWaitForWindowActive(&app.Form1()));
    shell.dialogs->paths.push_back(path);
    QTest::keyClick(&app.Form1(), Qt::Key_O, Qt::ControlModifier);  // File > Open
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor ") + path);

    const auto& got = receiver.WaitFor(expected.size());
    QCOMPARE(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) QVERIFY2(got[i] == expected[i], qPrintable(QString::number(i)));

    // A turn of a knob reaches the device as its data-set message.
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(app.Session().Image().GetParam(200), 78);
    const auto& after = receiver.WaitFor(expected.size() + 1);
    QCOMPARE(after.size(), expected.size() + 1);
    QCOMPARE(after.back(), BuildDataSetMessage(AddressField(200), 78));
    QCOMPARE(receiver.Lost(), std::uint64_t(0));
  }

 private:
  JackServer server;
};

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
