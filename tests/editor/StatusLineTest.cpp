// The status line under the panels: what it says of the port, of the last message sent, of
// messages lost and of the patch the device plays, as the user's actions and the application
// tell it.
#include <functional>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

// Drives a whole window over a recording port and checks the text of its status line, which joins
// port, last message, lost messages and patch state. Table rows carry the act to perform as a
// function taking the fixture, so one test body serves knobs, lists, buttons and typing. Each body
// builds its own WindowFixture, acts on it and reads the text back, so no state passes between
// rows. The metatype declaration lets QTest keep such a function in a data column and QFETCH take
// it out again.
Q_DECLARE_METATYPE(std::function<void(WindowFixture&)>)

namespace {
using Action = std::function<void(WindowFixture&)>;
}

class StatusLineTest : public QObject {
  Q_OBJECT
 private slots:
  void LastMessageInWords_data();
  void LastMessageInWords();
  void ManySendsShowTheLastOnceTheLoopReturns();
  void AFailedSendIsNotCalledSent();
  void PortUndeliveredAndOwnPatch_data();
  void PortUndeliveredAndOwnPatch();
  void WholePatchSendNamesThePatch();
  void LineLiesUnderThePanels();
};

void StatusLineTest::LastMessageInWords_data() {
  QTest::addColumn<Action>("act");
  QTest::addColumn<QString>("words");
  QTest::newRow("knob turned") << Action([](WindowFixture& w) { w.Position("AmpVol")->SetValue(53); })
                               << QStringLiteral("Sent: Pre-Amp Volume = 53");
  QTest::newRow("knob by key") << Action([](WindowFixture& w) {
    w.Position("AmpVol")->SetValue(53);
    QTest::keyClick(w.Position("AmpVol"), Qt::Key_Up);
  }) << QStringLiteral("Sent: Pre-Amp Volume = 54");
  // The line uses the read-out's form of the value and not the raw position: 25 appears as "2.5
  // s".
  QTest::newRow("knob with a read-out text") << Action([](WindowFixture& w) { w.Position("ReverbTime")->SetValue(25); })
                                             << QStringLiteral("Sent: Reverb Time = 2.5 s");
  QTest::newRow("list pick") << Action([](WindowFixture& w) { w.Pick("ChorusBPM", 0); })
                             << QStringLiteral("Sent: Chorus BPM = 4.0");
  // Two sends in a row: the line names the later one, so the list's text must give way to the
  // knob's.
  QTest::newRow("knob after its list") << Action([](WindowFixture& w) {
    w.Pick("ChorusBPM", 0);
    w.Position("ChorusRate")->SetValue(40);
  }) << QStringLiteral("Sent: Chorus Rate = 40");
  // The click changes what the first compressor knob is called, and the line must use the new
  // name, Threshold, not the Sustain it starts with.
  QTest::newRow("label by the mode shown") << Action([](WindowFixture& w) {
    QTest::mouseClick(w.Button("CompType"), Qt::LeftButton);
    w.Position("Comp1")->SetValue(30);
  }) << QStringLiteral("Sent: Compressor Threshold = 30");
  QTest::newRow("name typed") << Action([](WindowFixture& w) {
    w.Edit("Patchname")->setFocus();
    QTest::keyClicks(w.Edit("Patchname"), QStringLiteral("Crunch"));
  }) << QStringLiteral("Sent: Main Patch Name = \"Crunch\"");
}

void StatusLineTest::LastMessageInWords() {
  QFETCH(Action, act);
  QFETCH(QString, words);
  WindowFixture w;
  // Checked before the act, so that the words found afterwards can only come from the act itself.
  QVERIFY2(w.Form().StatusText().contains(QStringLiteral("Nothing sent yet")), qPrintable(w.Form().StatusText()));
  act(w);
  const QString text = w.Form().StatusText();
  QVERIFY2(text.contains(words), qPrintable(text));
  QVERIFY2(!text.contains(QStringLiteral("Nothing sent")), qPrintable(text));
}

// The send pays for a flag; the words follow when the event loop comes back, naming the last.
void StatusLineTest::ManySendsShowTheLastOnceTheLoopReturns() {
  WindowFixture w;
  // The label is read directly here. StatusText() already has the new words right after a send, as
  // LastMessageInWords shows, so it could not reveal that the label is still waiting.
  const auto* line = w.Form().findChild<QLabel*>(QStringLiteral("StatusLine"));
  QVERIFY(line);
  // 51 sends, 10 to 60, with no return to the event loop between them; the label must still hold
  // its first text afterwards.
  for (int v = 10; v <= 60; ++v) w.Position("AmpVol")->SetValue(v);
  QVERIFY2(line->text().contains(QStringLiteral("Nothing sent yet")), qPrintable(line->text()));
  // QTRY runs the event loop while it waits, which is what lets the label catch up.
  QTRY_VERIFY_WITH_TIMEOUT(line->text().contains(QStringLiteral("Sent: Pre-Amp Volume = 60")), 5000);
}

void StatusLineTest::AFailedSendIsNotCalledSent() {
  WindowFixture w;
  w.Position("AmpVol")->SetValue(53);
  // Only the next send fails. The turn to 54 therefore reaches nobody, and the line has to go on
  // naming 53, the last value that went out.
  w.port.FailNext();
  Guarded([&] { w.Position("AmpVol")->SetValue(54); });
  const QString text = w.Form().StatusText();
  QVERIFY2(text.contains(QStringLiteral("Sent: Pre-Amp Volume = 53")), qPrintable(text));
}

void StatusLineTest::PortUndeliveredAndOwnPatch_data() {
  QTest::addColumn<Action>("act");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("notShown");
  const QString own = QStringLiteral("The device plays its own patch: nothing to save until New or Open");
  // An empty act shows the state before anybody has told the window about a port, a loss or a
  // patch.
  QTest::newRow("at start") << Action([](WindowFixture&) {}) << QStringList{QStringLiteral("MIDI out: no device"), own}
                            << QStringList{QStringLiteral("not delivered")};
  QTest::newRow("open port") << Action([](WindowFixture& w) {
    w.Form().ShowPort(QStringLiteral("Corvan Simulator"), true);
  }) << QStringList{QStringLiteral("MIDI out: Corvan Simulator (open)")}
                             << QStringList{QStringLiteral("no device")};
  QTest::newRow("closed port") << Action([](WindowFixture& w) {
    w.Form().ShowPort(QStringLiteral("USB MIDI 1"), false);
  }) << QStringList{QStringLiteral("MIDI out: USB MIDI 1 (closed)")}
                               << QStringList{QStringLiteral("(open)")};
  // One and three are both tried because the wording changes between "message" and "messages".
  QTest::newRow("one lost") << Action([](WindowFixture& w) { w.Form().ShowUndelivered(1); })
                            << QStringList{QStringLiteral("1 message not delivered")} << QStringList{};
  QTest::newRow("three lost") << Action([](WindowFixture& w) { w.Form().ShowUndelivered(3); })
                              << QStringList{QStringLiteral("3 messages not delivered")} << QStringList{};
  QTest::newRow("patch loaded") << Action([](WindowFixture& w) { w.Form().ShowPatchLoaded(true); }) << QStringList{}
                                << QStringList{own};
  // The hint must come back when the patch is no longer loaded, so a flag that is only ever set
  // would fail here.
  QTest::newRow("loaded, then not") << Action([](WindowFixture& w) {
    w.Form().ShowPatchLoaded(true);
    w.Form().ShowPatchLoaded(false);
  }) << QStringList{own} << QStringList{};
}

void StatusLineTest::PortUndeliveredAndOwnPatch() {
  QFETCH(Action, act);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, notShown);
  WindowFixture w;
  act(w);
  const QString text = w.Form().StatusText();
  // The part looked for is put into the failure text, since a row may list several.
  for (const QString& part : shown) QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in: ") + text));
  for (const QString& part : notShown)
    QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
}

// A load's refresh sends the knobs that move; the line names the patch, not the last of them.
void StatusLineTest::WholePatchSendNamesThePatch() {
  WindowFixture w;
  // Six letters and seven blanks fill the thirteen places of the name; the line shows it without
  // the blanks.
  const char* name = "CRUNCH       ";
  // Each character takes two addresses, so "C" goes to offset 0, "R" to 2 and the last blank to
  // 24.
  for (int i = 0; i < kPatchNameLength; ++i) w.Put(kPatchNameAddress + 2 * i, name[i]);
  // 200 is the volume knob's address. Changing it makes RefreshControls move a knob, so there is a
  // single message that could wrongly take the line.
  w.Put(200, 77);
  w.Form().RefreshControls();
  w.Form().ShowPatchSent();
  QVERIFY2(w.Form().StatusText().contains(QStringLiteral("Sent: the whole patch \"CRUNCH\"")),
           qPrintable(w.Form().StatusText()));
  // The patch's name does not stick: the next knob turned takes the line back.
  w.Position("AmpVol")->SetValue(53);
  QVERIFY2(w.Form().StatusText().contains(QStringLiteral("Sent: Pre-Amp Volume = 53")),
           qPrintable(w.Form().StatusText()));
}

void StatusLineTest::LineLiesUnderThePanels() {
  WindowFixture w;
  w.Form().FormCreate();
  w.Form().show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.Form(), 5000));
  const QStatusBar* bar = w.Form().statusBar();
  QCOMPARE(w.Form().centralWidget()->size(), QSize(794, 531));
  QVERIFY(bar->isVisible());
  // QRect's bottom() is the last row inside, so the row after it is where the bar has to begin,
  // with no gap.
  QCOMPARE(bar->y(), w.Form().centralWidget()->geometry().bottom() + 1);
  QCOMPARE(bar->geometry().bottom(), w.Form().height() - 1);
}

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
