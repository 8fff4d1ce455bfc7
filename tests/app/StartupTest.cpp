// Start-up, the menus and the end of the program, on a fake device list.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TEdit.h"
#include "midi/Settings.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using namespace corvan::testing;

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void createsThreeWindowsInOrderAndSendsNothing() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Synth A", "Corvan Out"});
    shell.WriteSettings("", "Corvan Out");
    CorvanApplication& app = shell.Start(ports.input, ports.output);

    QCOMPARE(app.CreationOrder(), (QStringList{"Form1", "Mididevs", "AboutBox"}));
    QVERIFY(shell.reports.empty());
    QVERIFY(ports.backend->sent.empty());
    QVERIFY(ports.output.IsOpen());
    QCOMPARE(ports.output.ProductName(), std::string("Corvan Out"));
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
    QVERIFY(!app.Form1().isVisible());
    QVERIFY(!app.Mididevs().isVisible());
    QVERIFY(!app.AboutBox().isVisible());
    QVERIFY(app.StartDir().endsWith(QLatin1Char('/')));
    QCOMPARE(QDir(app.StartDir()).canonicalPath(), QDir(shell.work.path()).canonicalPath());
    QVERIFY(app.Commands().CurrentFile().isEmpty());
    for (int i = 1; i <= kPatchSize; ++i) QCOMPARE(app.Session().Image()[i], 0);
  }

  // The zoom last picked is kept; at start one that would not fit the screen's free area is
  // lowered to the largest step that does, and the window says so under its panels. Kept is
  // what was picked, not what was lowered to.
  void zoomIsKeptAndLoweredToFit_data() {
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("wanted");
    QTest::newRow("none kept") << 0 << 100;
    QTest::newRow("50 %") << 50 << 50;
    QTest::newRow("200 %") << 200 << 200;
    QTest::newRow("no step") << 110 << 100;
  }
  void zoomIsKeptAndLoweredToFit() {
    QFETCH(int, kept);
    QFETCH(int, wanted);
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    if (kept) WriteZoom(kept);
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    TForm1& form = app.Form1();
    const QRect room = form.screen()->availableGeometry();
    QVERIFY(room.contains(form.frameGeometry()));
    QVERIFY(shell.reports.empty());
    if (wanted == 50 || wanted * 794 / 100 > room.width()) QVERIFY(form.Zoom() <= wanted);
    if (form.Zoom() == wanted) {
      QCOMPARE(form.Notice(), QString());
    } else {
      QVERIFY(form.Zoom() < wanted);
      QCOMPARE(form.Notice(), QStringLiteral("Zoom %1 % lowered to %2 %, so that the window fits the screen "
                                             "(Options > Zoom).")
                                  .arg(wanted)
                                  .arg(form.Zoom()));
      QVERIFY2(form.StatusText().startsWith(form.Notice() + QStringLiteral("   |   MIDI out: Corvan Out (open)")),
               qPrintable(form.StatusText()));
    }
    QCOMPARE(form.Zoom() == 50, wanted == 50 || room.width() < 600);
    QCOMPARE(ReadZoom(), kept ? std::optional<int>(kept) : std::nullopt);
    // Picked in the menu: kept for the next start.
    form.findChild<QAction*>(QStringLiteral("Zoom75"))->trigger();
    QCOMPARE(ReadZoom(), std::optional<int>(75));
    QCOMPARE(form.Zoom(), 75);
  }

  void knobBeforeAnyPatchSendsAndStoresIntoTheZeroImage() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    QVERIFY(knob);
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(ports.backend->sent.size(), size_t(1));
    QCOMPARE(ports.backend->sent[0].second, BuildDataSetMessage(AddressField(200), 1));
    PatchImage expected;
    expected.StoreParam(200, 1);
    QVERIFY(app.Session().Image() == expected);
  }

  // A failed creation handler is reported and start-up goes on; the window is usable.
  void missingStoredDeviceIsReportedAndStartupGoesOn() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    shell.WriteSettings("", "Gone Device");
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    QVERIFY(!shell.reports.empty());
    QCOMPARE(shell.reports.front(), std::string("MIDI output Device Gone Device not installed"));
    QCOMPARE(app.CreationOrder().size(), 3);
    // The devices dialog's creation opened device 0, so a turn reaches it.
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("MainLevel"));
    QTest::keyClick(knob, Qt::Key_End);
    QCOMPARE(ports.backend->sent.size(), size_t(1));
  }

  // No device of either direction: "Invalid device ID" at start, and every send fails, once each.
  void noDeviceStillStarts() {
    ShellFixture shell;
    FakePorts ports({}, {});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    QVERIFY(!shell.reports.empty());
    QCOMPARE(shell.reports.front(), std::string("Invalid device ID"));
    QCOMPARE(app.CreationOrder().size(), 3);
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    const size_t before = shell.reports.size();
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(shell.reports.size(), before + 1);  // the send fails and is shown once
    QCOMPARE(app.Session().Image().GetParam(200), 0);
  }

  // The pause the devices dialog stored is the output's from the start; none stored, none.
  void theStoredPauseHoldsFromTheStart_data() {
    QTest::addColumn<int>("stored");
    QTest::newRow("none") << -1;
    QTest::newRow("20 ms") << 20;
  }
  void theStoredPauseHoldsFromTheStart() {
    QFETCH(int, stored);
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    MidiSettings settings{"", "Corvan Out"};
    if (stored >= 0) settings.messagePause = stored;
    WriteMidiSettings(settings);
    shell.Start(ports.input, ports.output);
    QVERIFY(shell.reports.empty());
    QCOMPARE(ports.output.MessagePause(), stored >= 0 ? stored : 0);
  }

  void menuKeysFromTheNameEdit() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowActive(&app.Form1()));
    app.Form1().New->trigger();  // a patch to change: before one is loaded, nothing asks
    auto* name = app.Form1().findChild<TEdit*>(QStringLiteral("Patchname"));
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lead"));
    ports.backend->sent.clear();

    // Ctrl+N from the name edit starts New, which asks about the typed name first; discarded,
    // Default.syx's three messages go out.
    shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Discard);
    QTest::keyClick(name, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(shell.reports.empty());
    QCOMPARE(shell.dialogs->questions, 1);
    QVERIFY(ports.backend->sent.size() >= 3);
    QCOMPARE(ports.backend->sent[0].second.size(), size_t(255));
    QCOMPARE(ports.backend->sent[1].second.size(), size_t(155));
    QCOMPARE(ports.backend->sent[2].second.size(), size_t(13));
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor"));

    // Ctrl+X in the name edit cuts the name, as in any text field, and the program goes on:
    // the emptied name goes out as thirteen blanks.
    name->setFocus();
    name->selectAll();
    const QString text = name->text();
    QVERIFY(!text.trimmed().isEmpty());
    ports.backend->sent.clear();
    QTest::keyClick(name, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(app.Form1().isVisible());
    QCOMPARE(name->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(shell.dialogs->questions, 1);
    QCOMPARE(ports.backend->sent.size(), size_t(kPatchNameLength));
    QCOMPARE(ports.backend->sent.back().second, BuildDataSetMessage(AddressField(kPatchNameAddress + 24), ' '));

    // Ctrl+Q from the name edit ends the program, asking first about the name just cut.
    shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Discard);
    QTest::keyClick(name, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!app.Form1().isVisible());
    QCOMPARE(shell.dialogs->questions, 2);
  }

  void aboutAndDevicesAreTheWindowsMadeAtStart() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    QTimer::singleShot(0, [&] { app.AboutBox().accept(); });
    app.Form1().About1->trigger();
    QTimer::singleShot(0, [&] { app.Mididevs().reject(); });
    app.Form1().MidiDevices->trigger();
    QCOMPARE(app.CreationOrder().size(), 3);
    QVERIFY(shell.reports.empty());
  }

  // Open through the menu with a file that cannot be read: the report, and nothing changes.
  void openOfMissingFileShowsFileNotFound() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    const QString missing = shell.work.filePath(QStringLiteral("nothing-here.syx"));
    shell.dialogs->paths.push_back(missing);
    app.Form1().Open1->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{"File not found (" + missing.toStdString() + ")"});
    QVERIFY(ports.backend->sent.empty());
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
  }

  // Closing ends the program without a question; the windows go, then the output port closes
  // (as in main, where the ports outlive the windows).
  void closingClosesTheOutput() {
    ShellFixture shell;
    auto ports =
        std::make_unique<FakePorts>(std::vector<std::string>{"Keys In"}, std::vector<std::string>{"Corvan Out"});
    const std::shared_ptr<FakeMidiBackend> backend = ports->backend;
    CorvanApplication& app = shell.Start(ports->input, ports->output);
    app.Show();
    app.Form1().Exit1->trigger();
    QVERIFY(!app.Form1().isVisible());
    shell.app.reset();
    QVERIFY(ports->output.IsOpen());
    QCOMPARE(backend->log.back(), std::string("open Corvan Out"));
    ports.reset();
    QCOMPARE(backend->log.back(), std::string("close Corvan Out"));
    QVERIFY(backend->sent.empty());
  }

  // The status line, from start: the port and whether it is open, what did not arrive (lost in
  // the output's queue, or refused at the send), and the device's own patch until New.
  void statusLineFollowsThePortTheLossesAndTheLoad() {
    ShellFixture shell;
    FakePorts ports({"Keys In"}, {"Corvan Out"});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    TForm1& form = app.Form1();
    const QString own = QStringLiteral("The device plays its own patch");
    QVERIFY2(form.StatusText().contains(QStringLiteral("MIDI out: Corvan Out (open)")), qPrintable(form.StatusText()));
    QVERIFY2(form.StatusText().contains(own), qPrintable(form.StatusText()));
    QVERIFY2(!form.StatusText().contains(QStringLiteral("not delivered")), qPrintable(form.StatusText()));

    ports.backend->lose = {3, "the device is no longer there"};
    QTRY_VERIFY2_WITH_TIMEOUT(form.StatusText().contains(QStringLiteral("3 messages not delivered")),
                              qPrintable(form.StatusText()), 5000);
    QCOMPARE(shell.reports.size(), size_t(1));
    ports.backend->sendFailure = "gone";
    Guarded([&] { QTest::keyClick(form.findChild<TAbPositionControl*>(QStringLiteral("AmpVol")), Qt::Key_Up); });
    QTRY_VERIFY2_WITH_TIMEOUT(form.StatusText().contains(QStringLiteral("4 messages not delivered")),
                              qPrintable(form.StatusText()), 5000);
    QVERIFY2(form.StatusText().contains(QStringLiteral("Nothing sent yet")), qPrintable(form.StatusText()));

    ports.backend->sendFailure.reset();
    form.New->trigger();
    QVERIFY2(form.StatusText().contains(QStringLiteral("Sent: the whole patch \"INIT PATCH\"")),
             qPrintable(form.StatusText()));
    QVERIFY2(!form.StatusText().contains(own), qPrintable(form.StatusText()));

    // The devices dialog closes the port it reopens; a port the system refuses stays closed.
    ports.backend->refused.insert("Corvan Out");
    ports.output.Close();
    ports.output.Open();
    QTRY_VERIFY2_WITH_TIMEOUT(form.StatusText().contains(QStringLiteral("MIDI out: Corvan Out (closed)")),
                              qPrintable(form.StatusText()), 5000);
  }

  void statusLineWithoutADevice() {
    ShellFixture shell;
    FakePorts ports({}, {});
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    QVERIFY2(app.Form1().StatusText().contains(QStringLiteral("MIDI out: no device")),
             qPrintable(app.Form1().StatusText()));
  }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
