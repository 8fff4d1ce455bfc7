// The MIDI devices dialog over a fake device list: its elements, filling the lists at creation,
// what OK stores and selects, what the close box leaves alone, and the errors on the way.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "midi/dialog/TMididevs.h"
#include "midi/MidiStartup.h"
#include "protocol/ErrorGuard.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using corvan::testing::FakeMidiBackend;
using Names = std::vector<std::string>;

namespace {

// Gives the entries of the list, not the edit text, which an editable combo box keeps apart from
// them.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Read in binary so that line ends are compared byte for byte. A missing file gives an empty
// string, so tests that mean "not written" ask QFile::exists instead.
std::string FileText(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one and each
// data row. The dialog works on the two ports and these work on the backend, so they are built in
// the order backend, ports, dialog and taken down from the dialog backwards.
class MididevsTest : public QObject {
  Q_OBJECT

  // A fresh settings folder, device list, pair of ports and dialog for every test.
  std::unique_ptr<QTemporaryDir> folder;
  std::shared_ptr<FakeMidiBackend> backend;
  std::unique_ptr<TMidiInput> input;
  std::unique_ptr<TMidiOutput> output;
  std::unique_ptr<TMididevs> dialog;
  // Texts that Guarded caught and passed to the reporter. Empty means that no guarded step raised.
  QStringList reports;
  // The reporter that was in place before init, kept so that cleanup can put it back.
  ErrorReporter previous;

  // The same path the settings code reaches through XDG_CONFIG_HOME, so the tests and the dialog
  // share one file. It is not created until something writes it.
  QString SettingsFile() const { return folder->path() + QStringLiteral("/CORVAN.INI"); }

  // Replaces the whole file. The unnamed stream closes at the end of the statement, so the text
  // can be read at once. Call it before StartUp, which is when the settings are read.
  void Store(const char* text) { std::ofstream(SettingsFile().toStdString(), std::ios::binary) << text; }

  // May be called again inside a test to change the device lists. The dialog goes first because it
  // uses the ports. The new backend starts with an empty log, while the settings file and reports
  // stay as they are.
  void Make(Names inputs, Names outputs) {
    dialog.reset();
    output.reset();
    input.reset();
    backend = std::make_shared<FakeMidiBackend>(std::move(inputs), std::move(outputs));
    input = std::make_unique<TMidiInput>(backend);
    output = std::make_unique<TMidiOutput>(backend);
    dialog = std::make_unique<TMididevs>(*input, *output);
  }

  // Start-up as the shell runs it: the selection, then the dialog's creation, each guarded.
  void StartUp() {
    // Guarded separately, so an error in the selection is reported and the dialog is still
    // created. FormCreate then opens the output, which is why a failed selection can still end
    // with a device open.
    Guarded([&] { SelectMidiPorts(*input, *output); });
    Guarded([&] { dialog->FormCreate(); });
  }

  // Shows the dialog modally and runs step inside it; returns exec's result.
  int RunModal(const std::function<void()>& step) {
    // Queued before exec because exec does not return until the dialog ends; the step runs from
    // the event loop inside it. The step must therefore end the dialog itself, or the test would
    // hang. What it captures by reference stays alive, since the caller is still waiting here.
    QTimer::singleShot(0, dialog.get(), step);
    return dialog->exec();
  }

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    // Set before anything reads the settings, so a test never sees the user's own CORVAN.INI.
    qputenv("XDG_CONFIG_HOME", folder->path().toUtf8());
    reports.clear();
    // SetErrorReporter hands back the reporter it replaces. The new one writes into this object,
    // so it must not stay installed once the tests are over.
    previous = SetErrorReporter([this](const std::string& text) { reports << QString::fromStdString(text); });
    Make({"Keys In", "Pads In"}, {"Synth A", "Corvan USB", "Drum Box"});
  }

  // Takes things down in the same order as Make. Qt Test also calls it after a failed test, so the
  // reporter is put back in that case too.
  void cleanup() {
    dialog.reset();
    output.reset();
    input.reset();
    SetErrorReporter(previous);
  }

  void hasItsElements() {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Midi Devices"));
    QCOMPARE(dialog->size(), QSize(378, 240));  // one row more for the pause, and room to say what is wrong
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // This hint combines the minimise and maximise bits, so the check demands that both are off.
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

    // The name lookup and the public member must give the same widget; the tests use both ways to
    // reach it.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1")), dialog->Label1);
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Midi Input device"));
    QCOMPARE(dialog->Label1->pos(), QPoint(22, 26));
    QCOMPARE(dialog->Label2->text(), QStringLiteral("Midi Output device"));
    QCOMPARE(dialog->Label2->pos(), QPoint(22, 58));
    QVERIFY(!dialog->Label1->autoFillBackground());

    for (QComboBox* combo : {dialog->cMidiIn, dialog->cMidiOut}) {
      QVERIFY(combo->isEditable());
      QVERIFY(!combo->hasFrame());
      // The completer Qt gives an editable combo box ignores letter case and could turn a typed
      // "corvan usb" into the installed name. Here the text must stay as typed, because device
      // names are compared exactly.
      QCOMPARE(combo->completer(), nullptr);
      // Without this, pressing Enter would add the typed text to the list as if it were a device.
      QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    }
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("cMidiIn"))->geometry(), QRect(142, 18, 209, 21));
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("cMidiOut"))->geometry(), QRect(142, 58, 209, 21));

    QPushButton* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
    QCOMPARE(ok, dialog->OKButton);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(198, 190, 73, 33));
    QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->CancelButton->geometry(), QRect(278, 190, 73, 33));
    // Together with OK being the default, this makes Enter accept the dialog rather than cancel
    // it.
    QVERIFY(!dialog->CancelButton->isDefault());
    // Empty until OK refuses a name. The complaint lists the installed devices and can run to
    // several lines, hence the word wrap.
    QCOMPARE(dialog->lProblem->text(), QString());
    QVERIFY(dialog->lProblem->wordWrap());
    QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("sMessagePause")), dialog->sMessagePause);
    QCOMPARE(dialog->sMessagePause->geometry(), QRect(162, 98, 73, 21));
    QCOMPARE(dialog->sMessagePause->minimum(), 0);
    QCOMPARE(dialog->sMessagePause->maximum(), 100);
    QCOMPARE(dialog->sMessagePause->suffix(), QStringLiteral(" ms"));
    QCOMPARE(dialog->Label3->pos(), QPoint(22, 102));
    QCOMPARE(dialog->Label3->buddy(), dialog->sMessagePause);
    QVERIFY(ok->isDefault());
    QVERIFY(!ok->icon().isNull());

    QCOMPARE(dialog->font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(dialog->font().pixelSize(), 11);
    QCOMPARE(dialog->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
  }

  // Each label is as wide as its text in its own font, and ends before the control beside it.
  void labelsShowTheirWholeText_data() {
    // Column names and types must match the QFETCH calls in the test, or the run stops there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("input") << QStringLiteral("Label1") << QStringLiteral("Midi Input device");
    QTest::newRow("output") << QStringLiteral("Label2") << QStringLiteral("Midi Output device");
    QTest::newRow("pause") << QStringLiteral("Label3") << QStringLiteral("Pause between messages");
  }
  void labelsShowTheirWholeText() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QLabel* label = dialog->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(label->font().pixelSize(), 11);
    const QFontMetrics metrics(label->font());
    // Measured in the label's own font, so the check holds whatever width the font has on this
    // machine.
    const int advance = metrics.horizontalAdvance(text);
    QVERIFY2(label->width() >= advance, qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(advance)));
    QVERIFY(label->height() >= metrics.height());
    // A label without a buddy is measured against cMidiIn. This serves for Label2 as well, since
    // both combo boxes start at x 142.
    const QWidget* beside = label->buddy() ? label->buddy() : dialog->cMidiIn;
    // right() is x plus width minus 1. A label at x 22 may be 120 wide: 22 + 120 - 1 is 141, just
    // left of the combo box at 142.
    QVERIFY(label->geometry().right() < beside->x());
    // Drawn, the text's last letter is there: the label's own rendering ends where the text does.
    QVERIFY(label->contentsRect().width() >= advance);
  }

  void tabOrderStartsAtOkWhichHasTheFocus() {
    QList<QWidget*> focusPath;
    // The focus is followed inside exec, because the dialog must be shown for Tab to move it.
    RunModal([&] {
      focusPath << dialog->focusWidget();
      // Five presses for five controls: the path has six entries and ends on OK, where it began.
      for (int i = 0; i < 5; ++i) {
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        focusPath << dialog->focusWidget();
      }
      dialog->reject();
    });
    QCOMPARE(focusPath, (QList<QWidget*>{dialog->OKButton, dialog->cMidiIn, dialog->cMidiOut, dialog->sMessagePause,
                                         dialog->CancelButton, dialog->OKButton}));
  }

  void creationListsDevicesAndShowsTheStoredNames() {
    Store("[Midi]\nMidiIn=Pads In\nMidiOut=Corvan USB\n");
    // The selection opens the stored output, and FormCreate then closes it and opens it again.
    // This is where the three log entries checked below come from.
    StartUp();
    QVERIFY(reports.isEmpty());
    QCOMPARE(Items(dialog->cMidiIn), (QStringList{"Keys In", "Pads In"}));
    QCOMPARE(Items(dialog->cMidiOut), (QStringList{"Synth A", "Corvan USB", "Drum Box"}));
    QCOMPARE(dialog->cMidiIn->currentText(), QStringLiteral("Pads In"));
    QCOMPARE(dialog->cMidiOut->currentText(), QStringLiteral("Corvan USB"));
    // Closed once and reopened on the device the selection chose; filling the lists changed nothing.
    QCOMPARE(backend->log, (Names{"open Corvan USB", "close Corvan USB", "open Corvan USB"}));
    QCOMPARE(output->DeviceID(), 1);
    QCOMPARE(input->DeviceID(), 1);
  }

  // Where the file names no device, each list shows the device in use (device 0), so a first
  // start says what the editor talks to; a stored name is shown as stored.
  void theListsShowTheDevicesInUseWhereTheFileNamesNone_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shownIn");
    QTest::addColumn<QString>("shownOut");
    // The empty text here means no file at all, not an empty one; the test skips Store for it.
    QTest::newRow("no file") << QString() << "Keys In"
                             << "Synth A";
    QTest::newRow("empty names") << "[Midi]\nMidiIn=\nMidiOut=\n"
                                 << "Keys In"
                                 << "Synth A";
    QTest::newRow("only the output stored") << "[Midi]\nMidiOut=Drum Box\n"
                                            << "Keys In"
                                            << "Drum Box";
    QTest::newRow("only the input stored") << "[Midi]\nMidiIn=Pads In\n"
                                           << "Pads In"
                                           << "Synth A";
  }
  void theListsShowTheDevicesInUseWhereTheFileNamesNone() {
    QFETCH(QString, settings);
    QFETCH(QString, shownIn);
    QFETCH(QString, shownOut);
    // Without a file, both names count as empty, and the selection falls back to device 0.
    if (!settings.isEmpty()) Store(settings.toLatin1().constData());
    StartUp();
    QVERIFY(reports.isEmpty());
    QCOMPARE(dialog->cMidiIn->currentText(), shownIn);
    QCOMPARE(dialog->cMidiOut->currentText(), shownOut);
    // Ties the text to the facts: the name shown for the output is the device that is really open.
    QCOMPARE(QString::fromStdString(backend->opened), shownOut);
    // Starting up and filling the lists must not create the file. It appears once OK is pressed.
    QCOMPARE(QFile::exists(SettingsFile()), !settings.isEmpty());
    // What is shown is a device that is there: OK takes it as it stands.
    QCOMPARE(RunModal([&] { dialog->OKButton->click(); }), int(QDialog::Accepted));
    // Read back through the same function the program uses, so this is what the next start would
    // find. A name that was merely shown as the device in use is now stored.
    QCOMPARE(QString::fromStdString(ReadMidiSettings(SettingsFile().toStdString()).midiOut), shownOut);
    QCOMPARE(QString::fromStdString(ReadMidiSettings(SettingsFile().toStdString()).midiIn), shownIn);
  }

  // With no input device the selection raises before it gets to the output. FormCreate still opens
  // output device 0 and shows its name, while the input has no name to show.
  void withNoDeviceInUseTheTextIsEmpty() {
    Make({}, {"Synth A"});
    StartUp();
    QCOMPARE(dialog->cMidiIn->currentText(), QString());
    QCOMPARE(dialog->cMidiOut->currentText(), QStringLiteral("Synth A"));
  }

  void aStoredNameNotInstalledIsShownAndDeviceZeroOpens() {
    // No input name is stored, so the input selection passes on device 0 and the single report
    // comes from the output.
    Store("[Midi]\nMidiOut=Gone Synth\n");
    StartUp();
    QCOMPARE(reports, QStringList{"MIDI output Device Gone Synth not installed"});
    QCOMPARE(dialog->cMidiOut->currentText(), QStringLiteral("Gone Synth"));
    // One entry: the selection failed before its open, so FormCreate found nothing to close and
    // opened device 0. The stored name is still shown, so the user can see what is missing.
    QCOMPARE(backend->log, (Names{"open Synth A"}));
  }

  // The input is selected first, and its error ends the selection. "Drum Box" is installed but is
  // not reached, so the list shows the stored name while "Synth A" is the device that is open.
  void aStoredInputNotInstalledLeavesTheOutputOnDeviceZero() {
    Store("[Midi]\nMidiIn=Gone Keys\nMidiOut=Drum Box\n");
    StartUp();
    QCOMPARE(reports, QStringList{"MIDI Input Device Gone Keys not installed "});
    QCOMPARE(backend->opened, std::string("Synth A"));
    QCOMPARE(dialog->cMidiOut->currentText(), QStringLiteral("Drum Box"));
  }

  void noDeviceOfADirectionGivesAnEmptyListAndNoError() {
    Make({}, {"Synth A"});
    // FormCreate alone, without the selection, which would raise "Invalid device ID" on an empty
    // list. What is tested is that filling the lists does not raise.
    Guarded([&] { dialog->FormCreate(); });
    QVERIFY(reports.isEmpty());
    QCOMPARE(dialog->cMidiIn->count(), 0);
    QCOMPARE(dialog->cMidiOut->count(), 1);
    Make({"Keys In"}, {});
    Guarded([&] { dialog->FormCreate(); });
    QVERIFY(reports.isEmpty());
    QCOMPARE(dialog->cMidiOut->count(), 0);
    QVERIFY(!output->IsOpen());
  }

  void okStoresBothTextsAndReopensTheOutputOnItsName() {
    StartUp();
    dialog->cMidiIn->setEditText(QStringLiteral("Pads In"));
    dialog->cMidiOut->setEditText(QStringLiteral("Drum Box"));
    // Drops the entries from start-up, so the comparison below covers what OK does.
    backend->log.clear();
    const int result = RunModal([&] { QTest::mouseClick(dialog->OKButton, Qt::LeftButton); });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(reports.isEmpty());
    // There was no file, so this shows the order in which the keys are first written. The pause is
    // stored even when it was not touched.
    QCOMPARE(FileText(SettingsFile()), std::string("[Midi]\nMidiIn=Pads In\nMidiOut=Drum Box\nMessagePause=0\n"));
    // The old device is closed before the new one is opened, because the port refuses a change of
    // device while it is open.
    QCOMPARE(backend->log, (Names{"close Synth A", "open Drum Box"}));
    // The input name is only stored; the input port takes it at the next start.
    QCOMPARE(input->DeviceID(), 0);
    QVERIFY(dialog->isHidden());
  }

  // An empty name is a valid choice for the output and stands for the first device, as it does at
  // start-up.
  void okWithAnEmptyOutputTextSelectsDeviceZero() {
    Store("[Midi]\nMidiOut=Drum Box\n");
    StartUp();
    dialog->cMidiOut->setEditText(QString());
    RunModal([&] { dialog->OKButton->click(); });
    QVERIFY(reports.isEmpty());
    // MidiOut was in the file and keeps its line; the two missing keys are added after it. MidiIn
    // gets "Keys In" because that text was on show, though the user never typed it.
    QCOMPARE(FileText(SettingsFile()), std::string("[Midi]\nMidiOut=\nMidiIn=Keys In\nMessagePause=0\n"));
    QCOMPARE(backend->opened, std::string("Synth A"));
    QCOMPARE(output->DeviceID(), 0);
  }

  // A typed name that is not installed (letter case counts) is said in the dialog, with the
  // names that are; nothing is written and no port changes until it is put right or cleared.
  void okWithANameNotInstalledSaysSoAndWritesNothing_data() {
    QTest::addColumn<QString>("typedIn");
    QTest::addColumn<QString>("typedOut");
    QTest::addColumn<QString>("problem");
    QTest::newRow("output, letter case") << "Keys In"
                                         << "corvan usb"
                                         << "There is no MIDI output device \"corvan usb\". Installed: Synth A, "
                                            "Corvan USB, Drum Box. Pick one, or clear the name for the first.";
    QTest::newRow("input") << "Typed Keys"
                           << "Drum Box"
                           << "There is no MIDI input device \"Typed Keys\". Installed: Keys In, Pads In. Pick "
                              "one, or clear the name for the first.";
    // With both names wrong, both complaints are given in one go, the input's first and a line
    // break between them.
    QTest::newRow("both") << "Typed Keys"
                          << "Gone Synth"
                          << "There is no MIDI input device \"Typed Keys\". Installed: Keys In, Pads In. Pick "
                             "one, or clear the name for the first.\nThere is no MIDI output device \"Gone "
                             "Synth\". Installed: Synth A, Corvan USB, Drum Box. Pick one, or clear the name for "
                             "the first.";
  }
  void okWithANameNotInstalledSaysSoAndWritesNothing() {
    QFETCH(QString, typedIn);
    QFETCH(QString, typedOut);
    QFETCH(QString, problem);
    StartUp();
    backend->log.clear();
    dialog->cMidiIn->setEditText(typedIn);
    dialog->cMidiOut->setEditText(typedOut);
    bool stayedOpen = false;
    QString said;
    // The results are picked up inside the step: once exec returns the dialog is hidden, and the
    // complaint of the first click could no longer be told from the state after the second.
    const int result = RunModal([&] {
      dialog->OKButton->click();
      stayedOpen = dialog->isVisible();
      said = dialog->lProblem->text();
      // Cleared, the names are good: OK then goes through.
      dialog->cMidiIn->setEditText(QString());
      dialog->cMidiOut->setEditText(QString());
      dialog->OKButton->click();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(said, problem);
    QVERIFY(reports.isEmpty());
    QCOMPARE(result, int(QDialog::Accepted));
    // Written by the second click. The names are stored as empty rather than as "Keys In" and
    // "Synth A", so the next start takes the first devices again.
    QCOMPARE(FileText(SettingsFile()), std::string("[Midi]\nMidiIn=\nMidiOut=\nMessagePause=0\n"));
    // The refused click left no entry. The accepted one closes and opens the output even though
    // the device is the same as before.
    QCOMPARE(backend->log, (Names{"close Synth A", "open Synth A"}));
  }

  void nothingIsWrittenWhileANameIsNotInstalled() {
    StartUp();
    backend->log.clear();
    dialog->cMidiOut->setEditText(QStringLiteral("Gone Synth"));
    // A pause of 40 would be valid by itself. It must still be held back, because OK takes the
    // settings together or not at all.
    dialog->sMessagePause->setValue(40);
    RunModal([&] {
      dialog->OKButton->click();
      dialog->OKButton->click();  // twice: still nothing
      dialog->reject();
    });
    QVERIFY(!QFile::exists(SettingsFile()));
    QVERIFY(backend->log.empty());
    // Still the value from before: the 40 in the spin box did not reach the port.
    QCOMPARE(output->MessagePause(), 0);
    QVERIFY(output->IsOpen());
    // Shown again, the dialog starts without the old complaint.
    QString said = QStringLiteral("(not shown)");
    // The placeholder set above tells a step that never ran from a complaint that was really
    // cleared.
    RunModal([&] {
      said = dialog->lProblem->text();
      dialog->reject();
    });
    QCOMPARE(said, QString());
  }

  void okWithAnUnwritableSettingsFileChangesNoPortAndCloses() {
    StartUp();
    // Root ignores file modes; a folder under a regular file binds everyone.
    const QString plain = folder->path() + QStringLiteral("/plain");
    std::ofstream(plain.toStdString()) << "x";
    // "plain" is a regular file, so no folder can be made below it and the write fails for any
    // user. init sets the variable anew for the next test.
    qputenv("XDG_CONFIG_HOME", (plain + QStringLiteral("/config")).toUtf8());
    dialog->cMidiOut->setEditText(QStringLiteral("Drum Box"));
    backend->log.clear();
    const int result = RunModal([&] { dialog->OKButton->click(); });
    QCOMPARE(result, int(QDialog::Accepted));
    // The write error goes to the reporter and not to the dialog's own complaint line, and the
    // dialog still ends as accepted.
    QCOMPARE(reports, QStringList{"Unable to write to CORVAN.INI"});
    // The file is written before the output is touched, so a failed write leaves "Synth A" open
    // without interruption.
    QVERIFY(backend->log.empty());
    QCOMPARE(backend->opened, std::string("Synth A"));
    QVERIFY(dialog->isHidden());
  }

  void enterInATypedNamePressesOk() {
    StartUp();
    bool wasVisible = false;
    bool refused = false;
    const int result = RunModal([&] {
      wasVisible = dialog->isVisible();
      dialog->cMidiOut->setFocus();
      dialog->cMidiOut->lineEdit()->selectAll();
      // Sent as single key presses, so completion would have its chance to act. In lower case the
      // name is not installed, and the Return after it must be refused.
      QTest::keyClicks(dialog->cMidiOut, QStringLiteral("drum box"));
      QTest::keyClick(dialog->cMidiOut, Qt::Key_Return);
      // Read while the dialog is still up: the first Return has to leave it open with a complaint
      // showing.
      refused = dialog->isVisible() && !dialog->lProblem->text().isEmpty();
      dialog->cMidiOut->lineEdit()->selectAll();
      QTest::keyClicks(dialog->cMidiOut, QStringLiteral("Drum Box"));
      // Return in the edit field reaches the default button, so this counts as a click on OK.
      QTest::keyClick(dialog->cMidiOut, Qt::Key_Return);
    });
    QVERIFY(wasVisible);
    QVERIFY(refused);
    QCOMPARE(result, int(QDialog::Accepted));
    // The typed text stays as typed: it never joins the list.
    QCOMPARE(dialog->cMidiOut->currentText(), QStringLiteral("Drum Box"));
    QCOMPARE(Items(dialog->cMidiOut), (QStringList{"Synth A", "Corvan USB", "Drum Box"}));
    QVERIFY(reports.isEmpty());
    QCOMPARE(backend->opened, std::string("Drum Box"));
  }

  // Closing discards nothing on screen: the dialog object lives on, and the texts are loaded by
  // FormCreate, not on each showing. Text left behind can therefore differ from both the file and
  // the open device.
  void closeBoxWritesNothingAndKeepsTheTextsAsLeft() {
    StartUp();
    backend->log.clear();
    RunModal([&] {
      dialog->cMidiIn->setEditText(QStringLiteral("Pads In"));
      dialog->cMidiOut->setEditText(QStringLiteral("Drum Box"));
      dialog->close();
    });
    QVERIFY(!QFile::exists(SettingsFile()));
    QVERIFY(backend->log.empty());
    QString shownIn, shownOut;
    // The second showing reads the texts before touching them, to see what the first one left.
    RunModal([&] {
      shownIn = dialog->cMidiIn->currentText();
      shownOut = dialog->cMidiOut->currentText();
      dialog->close();
    });
    QCOMPARE(shownIn, QStringLiteral("Pads In"));
    QCOMPARE(shownOut, QStringLiteral("Drum Box"));
  }

  // Cancel, and Escape wherever the focus is, end the dialog as the close box does: nothing
  // written, no port selected again.
  void cancelAndEscapeChangeNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape on OK") << "escape ok";
    QTest::newRow("Escape in a name") << "escape name";
    QTest::newRow("Escape in the pause") << "escape pause";
  }
  void cancelAndEscapeChangeNothing() {
    QFETCH(QString, how);
    Store("[Midi]\nMidiOut=Corvan USB\n");
    StartUp();
    const std::string before = FileText(SettingsFile());
    backend->log.clear();
    const int result = RunModal([&] {
      // Text and pause both differ from what is stored, so a value that slipped through would show
      // in the file, the log or the output.
      dialog->cMidiOut->setEditText(QStringLiteral("Drum Box"));
      dialog->sMessagePause->setValue(30);
      if (how == QLatin1String("cancel")) dialog->CancelButton->click();
      // Stays null for the Cancel row, where the click has already ended the dialog and no key is
      // sent.
      QWidget* target = how == QLatin1String("escape ok")      ? static_cast<QWidget*>(dialog->OKButton)
                        : how == QLatin1String("escape name")  ? static_cast<QWidget*>(dialog->cMidiOut)
                        : how == QLatin1String("escape pause") ? static_cast<QWidget*>(dialog->sMessagePause)
                                                               : nullptr;
      if (target) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
      }
      // Should it still be open, the test ends it and fails below.
      if (dialog->isVisible()) dialog->done(42);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(FileText(SettingsFile()), before);
    QVERIFY(backend->log.empty());
    QCOMPARE(backend->opened, std::string("Corvan USB"));
    QCOMPARE(output->MessagePause(), 0);
  }

  // The pause: shown from the file at creation, stored by OK and given to the output; the close
  // box keeps it as it was.
  void thePauseIsShownStoredAndGivenToTheOutput() {
    Store("[Midi]\nMidiOut=Corvan USB\nMessagePause=20\n");
    StartUp();
    // FormCreate puts the stored 20 into the spin box. It does not pass it to the output, whose
    // pause is still 0 further down.
    QCOMPARE(dialog->sMessagePause->value(), 20);
    RunModal([&] {
      dialog->sMessagePause->setValue(35);
      dialog->close();
    });
    // Neither the stored 20 nor the 35 left in the spin box has reached the output, since OK was
    // not pressed.
    QCOMPARE(output->MessagePause(), 0);
    QCOMPARE(FileText(SettingsFile()), std::string("[Midi]\nMidiOut=Corvan USB\nMessagePause=20\n"));

    RunModal([&] {
      dialog->sMessagePause->setFocus();
      dialog->sMessagePause->selectAll();
      // 2 and 25 lie within 0 to 100, but 250 does not, so the last 0 is refused and 25 remains.
      // The Up key then adds one, which gives the 26 expected below, and Return presses OK.
      QTest::keyClicks(dialog->sMessagePause, QStringLiteral("250"));  // stops at 100 ... 25
      QTest::keyClick(dialog->sMessagePause, Qt::Key_Up);
      QTest::keyClick(dialog->sMessagePause, Qt::Key_Return);
    });
    QVERIFY(reports.isEmpty());
    QCOMPARE(dialog->sMessagePause->value(), 26);
    QCOMPARE(output->MessagePause(), 26);
    // MessagePause is changed on its own line, and the missing MidiIn is added at the end, so the
    // key order differs from that of a new file.
    QCOMPARE(FileText(SettingsFile()), std::string("[Midi]\nMidiOut=Corvan USB\nMessagePause=26\nMidiIn=Keys In\n"));
    // OK closes and reopens the output to select it again, so it must be open afterwards.
    QVERIFY(output->IsOpen());
  }

  void okKeepsOtherSettingsInTheFile() {
    // The foreign section comes first, so a rewrite that kept only [Midi], or moved sections
    // about, would be noticed.
    Store("[Window]\nLeft=3\n\n[Midi]\nMidiOut=Corvan USB\n");
    StartUp();
    dialog->cMidiOut->setEditText(QStringLiteral("Drum Box"));
    RunModal([&] { dialog->OKButton->click(); });
    // The [Window] part and the blank line come through unchanged. Within [Midi] the stored key is
    // replaced in place and the missing ones follow it.
    QCOMPARE(FileText(SettingsFile()),
             std::string("[Window]\nLeft=3\n\n[Midi]\nMidiOut=Drum Box\nMidiIn=Keys In\nMessagePause=0\n"));
  }
};

// Creates the QApplication that widgets need before any test runs. The moc file has to be included
// here because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MididevsTest)
#include "MididevsTest.moc"
