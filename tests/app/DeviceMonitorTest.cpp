// The editor with its own device, on a fake system device list: a start without MIDI (no error
// box, the simulator selected, every turn reaching it), the old behaviour with it switched off,
// and the device monitor's log, table, status line and saved memory.
#include <fstream>
#include <iterator>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/DeviceMonitor.h"
#include "app/Simulator.h"
#include "app/SimulatorBackend.h"
#include "device/Decode.h"
#include "device/Memory.h"
#include "editor/widgets/TAbPositionControl.h"
#include "midi/dialog/TMididevs.h"
#include "midi/Settings.h"
#include "protocol/DataSet.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// The ports as main makes them: the system's list (a fake), the simulator after it unless left out.
struct Editor {
  Editor(std::vector<std::string> system, bool simulatorWanted)
      : fake(std::make_shared<FakeMidiBackend>(system, system)),
        midi(MakeEditorMidi(fake, simulatorWanted, SettingsPath(), ".")),
        input(midi.backend),
        output(midi.backend) {}

  CorvanApplication& Start(ShellFixture& shell) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    shell.dialogs = scripted.get();
    shell.app = std::make_unique<CorvanApplication>(input, output, std::move(scripted));
    shell.app->SetSimulator(midi.simulator);
    shell.app->Create();
    return *shell.app;
  }

  std::shared_ptr<FakeMidiBackend> fake;
  EditorMidi midi;
  TMidiInput input;
  TMidiOutput output;
};

QStringList LogLines(TDeviceMonitor& monitor) {
  return monitor.Log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int Rows(TDeviceMonitor& monitor) { return monitor.Memory->model()->rowCount(); }

QVariant Cell(TDeviceMonitor& monitor, int row, int column, int role = Qt::DisplayRole) {
  return monitor.Memory->model()->index(row, column).data(role);
}

QString Text(TDeviceMonitor& monitor, int row, int column) { return Cell(monitor, row, column).toString(); }

// The table's row of a parameter, by its control name, or -1.
int RowOf(TDeviceMonitor& monitor, const char* name) {
  for (int row = 0; row < Rows(monitor); ++row)
    if (Text(monitor, row, TDeviceMonitor::NameColumn) == QLatin1String(name)) return row;
  return -1;
}

// The rows the last message wrote, by their control names. A marked row is marked, bold and on
// the marking colour in every column, an unmarked one in none; a cell that is not is listed too.
QStringList MarkedRows(TDeviceMonitor& monitor) {
  QStringList names;
  for (int row = 0; row < Rows(monitor); ++row) {
    const bool marked = Cell(monitor, row, 0, TDeviceMonitor::kMarkedRole).toBool();
    for (int column = 0; column < TDeviceMonitor::ColumnCount; ++column) {
      if (Cell(monitor, row, column, TDeviceMonitor::kMarkedRole).toBool() != marked ||
          Cell(monitor, row, column, Qt::FontRole).value<QFont>().bold() != marked ||
          Cell(monitor, row, column, Qt::BackgroundRole).isValid() != marked)
        names << QStringLiteral("(row %1, column %2 shown otherwise)").arg(row).arg(column);
    }
    if (marked) names << Text(monitor, row, TDeviceMonitor::NameColumn);
  }
  return names;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TAbPositionControl* Knob(CorvanApplication& app, const char* name) {
  return app.Form1().findChild<TAbPositionControl*>(QString::fromLatin1(name));
}

}  // namespace

class DeviceMonitorTest : public QObject {
  Q_OBJECT
 private slots:
  // A first start with no MIDI device: nothing to report, both ports on the simulator, a knob
  // turn decoded in its memory, and the monitor open beside the main window.
  void startsWithoutMidiOnTheSimulator() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.output.ProductName(), std::string(kSimulatorName));
    QCOMPARE(editor.input.ProductName(), std::string(kSimulatorName));
    QVERIFY(editor.output.IsOpen());
    QCOMPARE(app.Mididevs().cMidiOut->count(), 1);
    QCOMPARE(app.Mididevs().cMidiOut->itemText(0), QString::fromLatin1(kSimulatorName));
    QCOMPARE(app.Mididevs().cMidiIn->itemText(0), QString::fromLatin1(kSimulatorName));

    app.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.Form1()));
    QVERIFY(app.Monitor());
    QVERIFY(app.Monitor()->isVisible());

    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QTest::keyClick(Knob(app, "MainLevel"), Qt::Key_End);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.midi.simulator->Device().Memory().Value(200), 1);
    QCOMPARE(app.Session().Image().GetParam(200), 1);
    QVERIFY(editor.fake->sent.empty());
    QCOMPARE(editor.midi.simulator->Log().front(), std::string("Pre-Amp Volume = 1"));
    QCOMPARE(editor.midi.simulator->Log().size(), std::size_t(2));
  }

  // A machine with MIDI ports keeps device 0 and the stored names; the monitor stays closed.
  void systemPortsKeepTheirPlace() {
    ShellFixture shell;
    Editor editor({"Synth A", "Corvan Out"}, true);
    shell.WriteSettings("", "Corvan Out");
    CorvanApplication& app = editor.Start(shell);
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.output.ProductName(), std::string("Corvan Out"));
    QCOMPARE(editor.input.ProductName(), std::string("Synth A"));
    QCOMPARE(app.Mididevs().cMidiOut->count(), 3);
    QCOMPARE(app.Mididevs().cMidiOut->itemText(2), QString::fromLatin1(kSimulatorName));
    app.Show();
    QVERIFY(!app.Monitor());
    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QCOMPARE(editor.fake->sent.size(), std::size_t(1));
    QCOMPARE(editor.midi.simulator->LinesLogged(), std::uint64_t(0));
  }

  // Left out by the settings file or the command line: the lists are the system's alone, and
  // without devices the editor reports as it always did.
  void leftOutTheOldNoDeviceBehaviourStays_data() {
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QString>("settings");
    QTest::newRow("Simulator=0") << true << QStringLiteral("[Midi]\nSimulator=0\n");
    QTest::newRow("--no-simulator") << false << QString();
  }
  void leftOutTheOldNoDeviceBehaviourStays() {
    QFETCH(bool, commandLine);
    QFETCH(QString, settings);
    ShellFixture shell;
    if (!settings.isEmpty()) std::ofstream(SettingsPath()) << settings.toStdString();
    Editor editor({}, commandLine);
    QVERIFY(!editor.midi.simulator);
    CorvanApplication& app = editor.Start(shell);
    QVERIFY(!shell.reports.empty());
    QCOMPARE(shell.reports.front(), std::string("Invalid device ID"));
    QCOMPARE(app.Mididevs().cMidiOut->count(), 0);
    QCOMPARE(app.Mididevs().cMidiIn->count(), 0);
    app.Show();
    QVERIFY(!app.Monitor());
    const std::size_t before = shell.reports.size();
    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QCOMPARE(shell.reports.size(), before + 1);
    QCOMPARE(shell.reports.back(), std::string("The MIDI output port is not open"));
    QCOMPARE(app.Session().Image().GetParam(200), 0);

    // The monitor still opens, and says why it has nothing to show.
    app.Form1().DeviceMonitor->trigger();
    QVERIFY(app.Monitor() && app.Monitor()->isVisible());
    QVERIFY(app.Monitor()->Status->text().contains(QStringLiteral("switched off")));
    QVERIFY(!app.Monitor()->SaveMemory->isEnabled());
  }

  // The log and the table follow a knob turn and File > New, once per turn of the event loop:
  // the sends themselves leave the view alone.
  void logAndTableAfterAKnobTurnAndNew() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().DeviceMonitor->trigger();
    TDeviceMonitor& monitor = *app.Monitor();
    QVERIFY(monitor.isVisible());
    QVERIFY(LogLines(monitor).isEmpty());
    const int ampVol = RowOf(monitor, "AmpVol");
    QVERIFY(ampVol >= 0);
    QCOMPARE(Text(monitor, ampVol, TDeviceMonitor::ValueColumn), QStringLiteral("0"));
    // The header names the columns, each section wide enough for its whole title.
    const QHeaderView* header = monitor.Memory->horizontalHeader();
    const QStringList titles{QStringLiteral("Address"), QStringLiteral("Parameter"), QStringLiteral("Value"),
                             QStringLiteral("Text"), QStringLiteral("Control")};
    const auto wideEnough = [&](int column) {
      return header->sectionSize(column) > header->fontMetrics().horizontalAdvance(titles[column]);
    };
    for (int column = 0; column < TDeviceMonitor::ColumnCount; ++column) {
      QCOMPARE(monitor.Memory->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
      if (column != TDeviceMonitor::NameColumn) QVERIFY2(wideEnough(column), qPrintable(titles[column]));
    }

    // The window's own names of the controls are there only when asked for.
    QVERIFY(monitor.Memory->isColumnHidden(TDeviceMonitor::NameColumn));
    for (int column = 0; column < TDeviceMonitor::NameColumn; ++column)
      QVERIFY(!monitor.Memory->isColumnHidden(column));
    QVERIFY(!monitor.ShowControlNames->isChecked());
    monitor.ShowControlNames->trigger();
    QVERIFY(!monitor.Memory->isColumnHidden(TDeviceMonitor::NameColumn));
    QVERIFY(wideEnough(TDeviceMonitor::NameColumn));
    monitor.ShowControlNames->trigger();
    QVERIFY(monitor.Memory->isColumnHidden(TDeviceMonitor::NameColumn));

    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QVERIFY(LogLines(monitor).isEmpty());  // not yet: the update waits for the event loop
    QCoreApplication::processEvents();
    QCOMPARE(LogLines(monitor), QStringList{QStringLiteral("Pre-Amp Volume = 1")});
    QCOMPARE(Text(monitor, ampVol, TDeviceMonitor::ValueColumn), QStringLiteral("1"));
    QCOMPARE(MarkedRows(monitor), QStringList{QStringLiteral("AmpVol")});

    shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Discard);  // the turn is not saved
    app.Form1().New->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCoreApplication::processEvents();
    const QStringList lines = LogLines(monitor);
    const auto& log = editor.midi.simulator->Log();
    QCOMPARE(lines.size(), static_cast<qsizetype>(log.size()));
    QVERIFY(lines.size() > 4);
    QVERIFY(lines[1].startsWith(QStringLiteral("First patch block, addresses 0 to 243: ")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Second patch block, addresses 244 to 387: ")));
    QCOMPARE(lines[3], QStringLiteral("Algorithm = 0"));
    for (const QString& line : lines) QVERIFY2(!line.startsWith(QStringLiteral("rejected")), qPrintable(line));
    QCOMPARE(lines.back(), QString::fromStdString(log.back()));

    // The table is the default patch's memory, row by row; only what the last message wrote is marked.
    const std::vector<device::ParamValue> expected = device::DecodeMemory(device::DefaultMemory());
    QCOMPARE(Rows(monitor), static_cast<int>(expected.size()));
    for (int row = 0; row < Rows(monitor); ++row) {
      const device::ParamValue& p = expected[static_cast<std::size_t>(row)];
      QCOMPARE(Text(monitor, row, TDeviceMonitor::AddressColumn), QString::number(p.address));
      QCOMPARE(Text(monitor, row, TDeviceMonitor::ValueColumn), QString::number(p.value));
      QCOMPARE(Text(monitor, row, TDeviceMonitor::TextColumn), QString::fromStdString(p.text));
    }
    QStringList lastWritten;
    for (const device::ParamValue& p : editor.midi.simulator->LastWritten())
      lastWritten << QString::fromLatin1(p.Name());
    QVERIFY(!lastWritten.isEmpty());
    QCOMPARE(MarkedRows(monitor), lastWritten);
  }

  // The differences from the reference, in corvan-patch diff's words, follow each edit, a
  // compare, a paste and Set as Reference.
  void differencesByLabel() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().DeviceMonitor->trigger();
    TDeviceMonitor& monitor = *app.Monitor();
    QCOMPARE(monitor.Differences->toPlainText(), QString());
    QVERIFY(monitor.Differences->placeholderText().startsWith(QStringLiteral("No reference yet")));
    app.Form1().New->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(monitor.Differences->toPlainText(), QString());
    QCOMPARE(monitor.Differences->placeholderText(), QStringLiteral("Nothing differs from the reference."));

    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QCoreApplication::processEvents();
    const QString volume = QStringLiteral("Pre-Amp Volume (AmpVol): 50 \"50\" -> 51 \"51\"");
    QCOMPARE(monitor.Differences->toPlainText(), volume);
    app.Form1().Compare();
    QCoreApplication::processEvents();
    QCOMPARE(monitor.Differences->toPlainText(), volume);  // the same two patches, whichever is shown
    app.Form1().Compare();
    QTest::keyClick(Knob(app, "RevFXLev"), Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(monitor.Differences->toPlainText(),
             volume + QStringLiteral("\nReverb FX Level (RevFXLev): 30 \"30\" -> 29 \"29\""));
    app.Form1().SetReference1->trigger();
    QCOMPARE(monitor.Differences->toPlainText(), QString());
    QCOMPARE(shell.reports, std::vector<std::string>{});
  }

  // A rejected message is logged with its reason and marks nothing.
  void rejectedMessageIsLoggedWithItsReason() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().DeviceMonitor->trigger();
    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    std::vector<std::uint8_t> bad = BuildDataSetMessage(AddressField(200), 7);
    bad[11] = static_cast<std::uint8_t>((bad[11] + 1) & 0x7F);
    editor.output.SendLong(bad.data(), static_cast<std::uint16_t>(bad.size()));
    QCoreApplication::processEvents();
    TDeviceMonitor& monitor = *app.Monitor();
    QCOMPARE(LogLines(monitor).back(),
             QStringLiteral("rejected: checksum (got %1, want %2)").arg(bad[11]).arg((bad[11] + 127) & 0x7F));
    QVERIFY(MarkedRows(monitor).isEmpty());
    QCOMPARE(Text(monitor, RowOf(monitor, "AmpVol"), TDeviceMonitor::ValueColumn), QStringLiteral("1"));
  }

  // The monitor's save after New writes the default patch, byte for byte; a save that fails is
  // reported as the editor's own saves are.
  void savedMemoryAfterNewIsTheDefaultPatch() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().New->trigger();
    app.Form1().DeviceMonitor->trigger();
    const QString path = shell.work.filePath(QStringLiteral("memory.syx"));
    shell.dialogs->paths.push_back(path);
    app.Monitor()->SaveMemory->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    const QByteArray expected = ReadAll(QStringLiteral(CORVAN_DEFAULT_SYX));
    QCOMPARE(expected.size(), 423);
    QCOMPARE(ReadAll(path), expected);

    const QString unreachable = shell.work.filePath(QStringLiteral("no such folder/memory.syx"));
    shell.dialogs->paths.push_back(unreachable);
    app.Monitor()->SaveMemory->trigger();
    shell.dialogs->paths.push_back(unreachable);
    app.Form1().Saveas1->trigger();
    QCOMPARE(shell.reports.size(), std::size_t(2));
    QVERIFY(!shell.reports[0].empty());
    QCOMPARE(shell.reports[0], shell.reports[1]);
  }

  // On a real port the monitor names it and says it cannot show that device; choosing the
  // simulator in the devices dialog brings the monitor's own view back.
  void statusNamesTheRealPort() {
    ShellFixture shell;
    Editor editor({"Synth A"}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().DeviceMonitor->trigger();
    TDeviceMonitor& monitor = *app.Monitor();
    QVERIFY(monitor.Status->text().contains(QStringLiteral("The editor sends to Synth A.")));
    QVERIFY(monitor.Status->text().contains(QStringLiteral("cannot be shown")));

    QTimer::singleShot(0, [&] {
      app.Mididevs().cMidiOut->setCurrentText(QString::fromLatin1(kSimulatorName));
      app.Mididevs().OKButton->click();
    });
    app.Form1().MidiDevices->trigger();
    QCOMPARE(shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.output.ProductName(), std::string(kSimulatorName));
    QVERIFY(monitor.Status->text().contains(QStringLiteral("The editor sends to Corvan Simulator")));
    QTest::keyClick(Knob(app, "AmpVol"), Qt::Key_Up);
    QVERIFY(editor.fake->sent.empty());
    QCOMPARE(editor.midi.simulator->Log().back(), std::string("Pre-Amp Volume = 1"));
  }

  // The log keeps the newest lines only, newest last.
  void logIsBounded() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Form1().DeviceMonitor->trigger();
    const int sent = static_cast<int>(Simulator::kLogLines) + 20;
    for (int i = 0; i < sent; ++i) {
      const std::vector<std::uint8_t> m = BuildDataSetMessage(AddressField(200), i % 100);
      editor.output.SendLong(m.data(), static_cast<std::uint16_t>(m.size()));
      if (i % 300 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const QStringList lines = LogLines(*app.Monitor());
    QCOMPARE(lines.size(), static_cast<qsizetype>(Simulator::kLogLines));
    QCOMPARE(lines.back(), QStringLiteral("Pre-Amp Volume = %1").arg((sent - 1) % 100));
    QCOMPARE(lines.front(), QStringLiteral("Pre-Amp Volume = %1").arg(20 % 100));
  }

  // The monitor opens wholly on the screen; closed, it keeps its place and size for the next
  // run, which opens it there (brought onto the screen should the screen have shrunk); the main
  // window closing keeps it too.
  void monitorLiesOnTheScreenAndKeepsItsPlace() {
    ShellFixture shell;
    QRect kept;
    {
      Editor editor({}, true);
      CorvanApplication& app = editor.Start(shell);
      app.Show();
      TDeviceMonitor& monitor = *app.Monitor();
      const QRect room = app.Form1().screen()->availableGeometry();
      QVERIFY2(room.contains(monitor.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(monitor.frameGeometry().x())
                                                                      .arg(monitor.frameGeometry().y())
                                                                      .arg(monitor.frameGeometry().width())
                                                                      .arg(monitor.frameGeometry().height())));
      QCOMPARE(ReadMonitorPlace(), std::nullopt);
      monitor.resize(420, 380);
      monitor.move(room.left() + 30, room.top() + 40);
      kept = QRect(monitor.frameGeometry().topLeft(), monitor.size());
      monitor.close();
      QCOMPARE(ReadMonitorPlace(), (WindowPlace{kept.left(), kept.top(), 420, 380}));
      QCOMPARE(shell.reports, std::vector<std::string>{});
    }
    {
      Editor editor({}, true);
      CorvanApplication& app = editor.Start(shell);
      app.Show();
      TDeviceMonitor& monitor = *app.Monitor();
      QCOMPARE(monitor.frameGeometry().topLeft(), kept.topLeft());
      QCOMPARE(monitor.size(), QSize(420, 380));
      // Kept far off this screen: brought back onto it whole.
      monitor.move(5000, 5000);
      shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Discard);
      app.Form1().close();
      QCOMPARE(ReadMonitorPlace()->left, 5000);
    }
    {
      Editor editor({}, true);
      CorvanApplication& app = editor.Start(shell);
      app.Show();
      const QRect room = app.Form1().screen()->availableGeometry();
      QVERIFY(room.contains(app.Monitor()->frameGeometry()));
      QCOMPARE(app.Monitor()->size(), QSize(420, 380));
    }
  }

  // Closing the main window ends the program with the monitor still open.
  void closingTheMainWindowEndsTheProgram() {
    ShellFixture shell;
    Editor editor({}, true);
    CorvanApplication& app = editor.Start(shell);
    app.Show();
    QVERIFY(app.Monitor() && app.Monitor()->isVisible());
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, app.Form1().Exit1, &QAction::trigger);
    // A watchdog: a monitor that kept the program alive would fail here, not hang.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
  }
};

QTEST_MAIN(DeviceMonitorTest)
#include "DeviceMonitorTest.moc"
