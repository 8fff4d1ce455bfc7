// Undo and redo through the real window: a knob drag, a mode-button click with its rebinding
// and start values, a typed name, each with the exact messages sent again; replays whose send
// fails; what merges into one step; and the unsaved-changes state with its listener.
#include <chrono>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "editor/widgets/TAbVSlider.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// The event goes out through sendEvent, so the widget has handled it by the time this returns and
// a test can check the result on its next line. `button` is the one that caused the event,
// `buttons` those held after it: a move passes NoButton with the left one held, a release the left
// one with none held.
void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A vertical drag on a knob, from its dial's centre, through each rise in pixels.
void Drag(QWidget* knob, std::initializer_list<int> rises, const std::function<void()>& between = {}) {
  // Each rise is measured from this press point, not from the move before, so {10, 20, 32} ends 32
  // pixels up, not 62.
  const QPointF start(knob->width() / 2.0, knob->height() - 16.0);
  Mouse(knob, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  for (const int rise : rises) {
    // Runs after the press and before each move, which lets a test advance its clock while the
    // button is held.
    if (between) between();
    Mouse(knob, QEvent::MouseMove, start - QPointF(0, rise), Qt::NoButton, Qt::LeftButton);
  }
  // The release repeats the last rise so that it adds no movement of its own. The list must hold
  // at least one rise, because its last element is read here.
  Mouse(knob, QEvent::MouseButtonRelease, start - QPointF(0, *std::prev(rises.end())), Qt::LeftButton, Qt::NoButton);
}

void Wheel(QWidget* widget, int angle) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  // Only the angle delta is filled in. Qt counts it in eighths of a degree, so one notch of a
  // common wheel is 120.
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

// A double-click as the window system delivers it: press, release, double-click, release.
void DoubleClick(QWidget* widget, QPointF at) {
  Mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  Mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A value typed into the control's value box, ended with Enter.
void Type(QWidget* control, const QString& text) {
  // The cast is unchecked: the widget handed in must be a TAbPositionControl, that is, a control
  // with a value box.
  auto* position = static_cast<TAbPositionControl*>(control);
  position->OpenValueEditor(text);
  QTest::keyClick(position->ValueEditor(), Qt::Key_Return);
}

// The history's clock, moved on by the test.
struct TestClock {
  // Time stands still except for Wait, so whether two inputs merge depends on the test's script
  // and not on how fast the machine runs it.
  EditHistory::Clock::time_point now{};
  void Install(TForm1& form) {
    // The lambda keeps a pointer to this clock, so the clock must stay in place and alive for as
    // long as the history asks for the time.
    form.History().Now = [this] { return now; };
  }
  void Wait(std::chrono::milliseconds span) { now += span; }
};

void PutName(WindowFixture& w, const char* name) {
  // Names fill exactly 13 characters: shorter ones are padded with spaces, longer ones cut.
  // "Clean" puts 67 ('C') at address 8, its last letter at 16, and 32 (space) at the even
  // addresses 18 to 32.
  const std::string padded = (std::string(name) + std::string(13, ' ')).substr(0, 13);
  for (int i = 0; i < 13; ++i) w.Put(8 + 2 * i, static_cast<unsigned char>(padded[static_cast<std::size_t>(i)]));
}

// Builds the 13 messages a replayed name should send. Redo sends them from address 8 up to 32;
// undo replays a step last message first, so `backwards` starts at 32.
std::vector<Sent> NameMessages(const char* name, bool backwards) {
  const std::string padded = (std::string(name) + std::string(13, ' ')).substr(0, 13);
  std::vector<Sent> out;
  for (int i = 0; i < 13; ++i)
    out.push_back({8 + 2 * i, static_cast<unsigned char>(padded[static_cast<std::size_t>(i)])});
  if (backwards) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// Each test builds its own window fixture, so no history, image or message list carries over from
// one to the next. A slot ending in _data fills the table for the slot of the same name, which
// then runs once for each row.
class HistoryTest : public QObject {
  Q_OBJECT
 private slots:
  void knobDragComesBackWhole();
  void wahTypeClickComesBackWithItsRebindingAndStartValues();
  void compressorTypeClickComesBackWithItsStartValues();
  void typedNameComesBackWhole();
  void undoAndRedoFromTheKeysInTheNameEdit();
  void failedReplayLeavesTheStepWhereItWas_data();
  void failedReplayLeavesTheStepWhereItWas();
  void mergeRules_data();
  void mergeRules();
  void aNewChangeDropsWhatCouldBeRedone();
  void typedValueAndDoubleClickAreOneMessageAndOneStep_data();
  void typedValueAndDoubleClickAreOneMessageAndOneStep();
  void unsavedChanges();
  void refreshIsNoChange();
  void freshHistory();
};

void HistoryTest::knobDragComesBackWhole() {
  WindowFixture w;
  w.Put(200, 50);
  // Put changes only the stored value, so the knob shows 50 only after this refresh. The refresh
  // sends messages too, which is why the list is cleared before the drag.
  w.Form().RefreshControls();
  TAbPositionControl* knob = w.Position("AmpVol");
  QCOMPARE(knob->Value(), 50.0);
  QVERIFY(!w.Form().CanUndo());
  w.ClearSent();
  Drag(knob, {10, 20, 32});
  QCOMPARE(knob->Value(), 75.0);
  // Three moves give 25 messages: the drag sends each whole value from 51 to 75, not just the
  // three it lands on.
  QCOMPARE(w.Messages().size(), std::size_t(25));
  QVERIFY(w.Form().CanUndo());
  QVERIFY(w.Form().Undo1->isEnabled());
  QVERIFY(!w.Form().Redo1->isEnabled());

  w.ClearSent();
  w.Form().Undo1->trigger();
  // The step keeps the value before the drag and the one after it, so undo answers 25 messages
  // with one, and redo below does the same with 75.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{200, 50}}));
  QCOMPARE(knob->Value(), 50.0);
  QCOMPARE(w.Stored(200), 50);
  QVERIFY(!w.Form().Undo1->isEnabled());
  QVERIFY(w.Form().Redo1->isEnabled());

  w.ClearSent();
  w.Form().Redo1->trigger();
  QCOMPARE(w.Messages(), (std::vector<Sent>{{200, 75}}));
  QCOMPARE(knob->Value(), 75.0);
  QCOMPARE(w.Stored(200), 75);
}

// A Pedal patch switched to Auto: the type, then 0 to the addresses the knobs still carry. Undo
// sends the old values, last first, and shows Pedal again as a refresh would; redo shows Auto
// with the knobs on their Auto addresses.
void HistoryTest::wahTypeClickComesBackWithItsRebindingAndStartValues() {
  WindowFixture w;
  w.Put(178, 0);
  w.Put(180, 64);
  w.Put(182, 30);
  w.Put(184, 20);
  w.Put(186, 40);
  w.Form().RefreshControls();
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Pedal"));
  w.ClearSent();
  Click(w.Button("WAHType"));
  // The two zeros go to 180 and 182, the Pedal addresses, because the knobs move to 184 and 186
  // only after the start values are sent. All three messages form one step.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 1}, {180, 0}, {182, 0}}));
  QCOMPARE(w.Form().History().Size(), std::size_t(1));

  w.ClearSent();
  w.Form().Undo();
  // The type goes back last, the reverse of the click's order.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{182, 30}, {180, 64}, {178, 0}}));
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Pedal"));
  QCOMPARE(Tag(w.Widget("WAH1")), 180);
  QCOMPARE(Tag(w.Widget("WAH2")), 182);
  QCOMPARE(w.Position("WAH1")->Value(), 64.0);
  QCOMPARE(w.Position("WAH2")->Value(), 30.0);
  QCOMPARE(w.Label("WAH1Label")->Text(), QStringLiteral("Pedal"));
  QVERIFY(w.Widget("WAHMode")->isHidden());
  QVERIFY(w.Widget("WAHPeak")->isHidden());

  w.ClearSent();
  w.Form().Redo();
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 1}, {180, 0}, {182, 0}}));
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Auto"));
  QCOMPARE(Tag(w.Widget("WAH1")), 184);
  QCOMPARE(Tag(w.Widget("WAH2")), 186);
  // The click's zeros went to 180 and 182, so 184 and 186 still hold the 20 and 40 put there at
  // the start, and the rebound knobs show those.
  QCOMPARE(w.Position("WAH1")->Value(), 20.0);
  QCOMPARE(w.Position("WAH2")->Value(), 40.0);
  QCOMPARE(w.Button("WAHMode")->Caption(), QStringLiteral("LPF"));
  QVERIFY(!w.Widget("WAHMode")->isHidden());
  QVERIFY(!w.Widget("WAHPeak")->isHidden());
}

void HistoryTest::compressorTypeClickComesBackWithItsStartValues() {
  WindowFixture w;
  w.Put(168, 70);
  w.Put(170, 10);
  w.Form().RefreshControls();
  w.ClearSent();
  Click(w.Button("CompType"));
  // The new type brings start values of its own, 20 and 60, which overwrite 70 and 10. The step
  // must therefore remember all three addresses, or undo would restore the type and lose the two
  // settings.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{166, 1}, {168, 20}, {170, 60}}));
  w.ClearSent();
  w.Form().Undo();
  QCOMPARE(w.Messages(), (std::vector<Sent>{{170, 10}, {168, 70}, {166, 0}}));
  QCOMPARE(w.Button("CompType")->Caption(), QStringLiteral("Comp"));
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Sustain"));
  QCOMPARE(w.Position("Comp1")->Value(), 70.0);
  QCOMPARE(w.Position("Comp2")->Value(), 10.0);
}

void HistoryTest::typedNameComesBackWhole() {
  WindowFixture w;
  PutName(w, "Clean");
  w.Form().RefreshControls();
  TEdit* name = w.Edit("Patchname");
  QCOMPARE(name->Text(), QStringLiteral("Clean        "));
  name->setCursorPosition(5);
  // Selects the eight padding spaces after "Clean", so the typed letters replace them and the text
  // stays within 13 characters.
  name->setSelection(5, 8);
  w.ClearSent();
  QTest::keyClicks(name, QStringLiteral("Lead"));
  // Each key sends the whole name again, so four letters make 4 * 13 = 52 messages, yet the run of
  // keys merges into one step.
  QCOMPARE(w.Messages().size(), std::size_t(4 * 13));
  QCOMPARE(w.Form().History().Size(), std::size_t(1));

  w.ClearSent();
  w.Form().Undo();
  QCOMPARE(w.Messages(), NameMessages("Clean", true));
  QCOMPARE(name->Text(), QStringLiteral("Clean        "));
  w.ClearSent();
  w.Form().Redo();
  // Redo sends only the final name, 13 messages, and none of the states between "CleanL" and
  // "CleanLead".
  QCOMPARE(w.Messages(), NameMessages("CleanLead", false));
  QCOMPARE(name->Text(), QStringLiteral("CleanLead    "));
}

// The keys reach the window's history, not the edit's own undo, from the name edit too.
void HistoryTest::undoAndRedoFromTheKeysInTheNameEdit() {
  WindowFixture w;
  w.Form().show();
  // Key shortcuts and focus work only in an active window, so the test waits for that before
  // typing.
  QVERIFY(QTest::qWaitForWindowActive(&w.Form()));
  TEdit* name = w.Edit("Patchname");
  name->setFocus();
  // With nothing to undo, the keys leave the text alone.
  QTest::keyClicks(name, QStringLiteral("Hi"));
  // Empties the history but leaves the typed text. The edit's own undo could still take "Hi" back,
  // so text that survives Ctrl+Z shows the key never got that far.
  w.Form().StartFreshHistory();
  QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(name->Text(), QStringLiteral("Hi"));

  QTest::keyClicks(name, QStringLiteral("gh"));
  QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
  // Undo writes the name back from its 13 stored characters, which is why "Hi" now carries eleven
  // spaces.
  QCOMPARE(name->Text(), QStringLiteral("Hi           "));
  QTest::keyClick(name, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(name->Text(), QStringLiteral("High         "));
  QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
  // Ctrl+Shift+Z is a second key for redo, beside Ctrl+Y.
  QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(name->Text(), QStringLiteral("High         "));
}

void HistoryTest::failedReplayLeavesTheStepWhereItWas_data() {
  QTest::addColumn<bool>("redo");
  // Counted from 1 within the replay, so a value of 3 lets two messages out before the refusal.
  QTest::addColumn<int>("failingMessage");
  QTest::newRow("undo, first message") << false << 1;
  QTest::newRow("undo, second message") << false << 2;
  QTest::newRow("redo, first message") << true << 1;
  QTest::newRow("redo, third message") << true << 3;
}

void HistoryTest::failedReplayLeavesTheStepWhereItWas() {
  QFETCH(bool, redo);
  QFETCH(int, failingMessage);
  WindowFixture w;
  w.Put(168, 70);
  w.Put(170, 10);
  w.Form().RefreshControls();
  Click(w.Button("CompType"));
  // The redo rows need a step that has been undone, so they start at position 0; the undo rows
  // start at position 1.
  if (redo) w.Form().Undo();
  const std::size_t position = w.Form().History().Position();
  const bool unsaved = w.Form().HasUnsavedChanges();

  ReportRecorder reports;
  w.ClearSent();
  // For "undo, second message", {170, 10} goes out and {168, 70} is refused. The history must not
  // move although part of the step has already been sent.
  w.port.FailAt(failingMessage, false);
  (redo ? w.Form().Redo1 : w.Form().Undo1)->trigger();
  // One failed replay makes one report, however many messages were left to send.
  QCOMPARE(reports.reports, (std::vector<std::string>{"MIDI output refused the message"}));
  QCOMPARE(w.Messages().size(), std::size_t(failingMessage - 1));
  QCOMPARE(w.Form().History().Position(), position);
  QCOMPARE(w.Form().HasUnsavedChanges(), unsaved);
  QCOMPARE(w.Form().CanUndo(), !redo);
  QCOMPARE(w.Form().CanRedo(), redo);

  // Given again, the command goes out whole and moves the step.
  w.ClearSent();
  (redo ? w.Form().Redo1 : w.Form().Undo1)->trigger();
  // The second try sends all three messages, including those that got through the first time: a
  // replay starts from the beginning of the step and does not resume.
  QCOMPARE(w.Messages(), redo ? (std::vector<Sent>{{166, 1}, {168, 20}, {170, 60}})
                              : (std::vector<Sent>{{170, 10}, {168, 70}, {166, 0}}));
  QCOMPARE(w.Form().History().Position(), redo ? position + 1 : position - 1);
  QCOMPARE(w.Button("CompType")->Caption(), redo ? QStringLiteral("Limiter") : QStringLiteral("Comp"));
}

// Inputs as words: "key:C" an Up key on C, "wheel:C" a notch, "drag:C" a drag with long pauses
// between its moves, "click:C" a click, "wait" a pause longer than the merge window, "save".
void HistoryTest::mergeRules_data() {
  QTest::addColumn<QString>("inputs");
  QTest::addColumn<int>("steps");
  QTest::newRow("a run of keys on one knob") << "key:AmpVol key:AmpVol key:AmpVol" << 1;
  QTest::newRow("wheel notches on one slider") << "wheel:HiEQ wheel:HiEQ wheel:HiEQ" << 1;
  QTest::newRow("keys then notches on one knob") << "key:AmpVol wheel:AmpVol" << 1;
  QTest::newRow("two controls") << "key:AmpVol key:AmpBass" << 2;
  // A change can join only the latest step. The AmpBass key stands between the two AmpVol keys, so
  // the last one starts a third step.
  QTest::newRow("back to the first control") << "key:AmpVol key:AmpBass key:AmpVol" << 3;
  QTest::newRow("a pause between keys") << "key:AmpVol wait key:AmpVol" << 2;
  QTest::newRow("a drag with pauses") << "drag:AmpVol" << 1;
  QTest::newRow("two drags") << "drag:AmpVol drag:AmpVol" << 2;
  QTest::newRow("a key after a drag") << "drag:AmpVol key:AmpVol" << 2;
  QTest::newRow("two clicks on one button") << "click:AmpOn click:AmpOn" << 2;
  QTest::newRow("a save between keys") << "key:AmpVol save key:AmpVol" << 2;
  // The position goes 1, 2, back to 1 with the undo, then 2 again: the last key makes a new step
  // and does not join the AmpVol step it now follows.
  QTest::newRow("an undo between keys") << "key:AmpVol key:AmpBass undo key:AmpBass" << 2;
  QTest::newRow("keys, then a typed value") << "key:AmpVol type:AmpVol" << 2;
  QTest::newRow("a typed value, then keys") << "type:AmpVol key:AmpVol" << 2;
  QTest::newRow("two typed values") << "type:AmpVol type:AmpVol" << 2;
  QTest::newRow("keys, then a double-click") << "key:AmpVol dblclick:AmpVol" << 2;
  // The first press jumps the slider to the pointer and the double-click then sets the default.
  // Both belong to one gesture, so one undo must take back both.
  QTest::newRow("a double-click in a slider's trench: its jump and the default") << "dblclick:HiMidf" << 1;
}

void HistoryTest::mergeRules() {
  QFETCH(QString, inputs);
  QFETCH(int, steps);
  WindowFixture w;
  TestClock clock;
  clock.Install(w.Form());
  int typed = 0;
  for (const QString& input : inputs.split(QLatin1Char(' '))) {
    const QStringList parts = input.split(QLatin1Char(':'));
    const QByteArray control = parts.value(1).toLatin1();
    // Inputs come 100 ms apart, close enough to merge, so only the rule under test or a "wait" can
    // split them.
    clock.Wait(std::chrono::milliseconds(100));
    if (parts[0] == QLatin1String("key")) {
      QTest::keyClick(w.Widget(control.constData()), Qt::Key_Up);
    } else if (parts[0] == QLatin1String("wheel")) {
      Wheel(w.Widget(control.constData()), 120);
    } else if (parts[0] == QLatin1String("drag")) {
      Drag(w.Widget(control.constData()), {4, 8, 12}, [&] { clock.Wait(std::chrono::seconds(5)); });
    } else if (parts[0] == QLatin1String("click")) {
      Click(w.Widget(control.constData()));
    } else if (parts[0] == QLatin1String("type")) {
      // Each typed value differs from the last, 10 and then 20, so the second is a real change and
      // not a repeat.
      Type(w.Widget(control.constData()), QString::number(++typed * 10));
    } else if (parts[0] == QLatin1String("dblclick")) {
      // The knob's dial; high in the slider's trench.
      QWidget* c = w.Widget(control.constData());
      DoubleClick(c, QPointF(c->width() / 2.0, qobject_cast<TAbVSlider*>(c) ? 20.0 : c->height() - 12.0));
    } else if (parts[0] == QLatin1String("wait")) {
      // One millisecond past the window, the shortest pause that has to split a run.
      clock.Wait(EditHistory::kMergeWindow + std::chrono::milliseconds(1));
    } else if (parts[0] == QLatin1String("save")) {
      w.Form().MarkSaved();
    } else if (parts[0] == QLatin1String("undo")) {
      w.Form().Undo();
    }
  }
  // Position counts the steps now applied; Size would also count steps that were undone and could
  // still be redone.
  QCOMPARE(int(w.Form().History().Position()), steps);
}

// A typed value, and a double-click on a knob or on a slider's button, each send one message and
// make one step, which undo takes back with one message (the image's value before, 0 in a window
// that has loaded nothing); a typed value out of range sends none.
void HistoryTest::typedValueAndDoubleClickAreOneMessageAndOneStep_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("input");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("sent");  // -1: nothing
  QTest::newRow("Volume typed") << "AmpVol"
                                << "type 75" << 200 << 75;
  QTest::newRow("Volume out of range") << "AmpVol"
                                       << "type 101" << 200 << -1;
  // The box takes the unit along with the number. Sliders send their value plus 20, so -5 dB goes
  // out as 15.
  QTest::newRow("EQ typed, with its unit") << "LoEQ"
                                           << "type -5 dB" << 226 << 15;
  // This knob sends twice its value, so that half steps fit whole numbers: 12.5 goes out as 25.
  QTest::newRow("half steps typed") << "ChorusPreDel"
                                    << "type 12.5" << 324 << 25;
  QTest::newRow("Volume double-clicked") << "AmpVol"
                                         << "dblclick" << 200 << 50;
  QTest::newRow("mic level double-clicked") << "AmpMicLevel"
                                            << "dblclick" << 218 << 100;
  QTest::newRow("frequency slider double-clicked on its button") << "LoMidf"
                                                                 << "dblclick button" << 228 << 6;
  QTest::newRow("tempo double-clicked on its button") << "MainBMP"
                                                      << "dblclick button" << 352 << 120;
}

void HistoryTest::typedValueAndDoubleClickAreOneMessageAndOneStep() {
  QFETCH(QString, control);
  QFETCH(QString, input);
  QFETCH(int, address);
  QFETCH(int, sent);
  WindowFixture w;
  QWidget* c = w.Widget(control.toLatin1().constData());
  if (input.startsWith(QLatin1String("type ")))
    Type(c, input.mid(5));
  else if (input == QLatin1String("dblclick button"))
    DoubleClick(c, QRectF(static_cast<TAbVSlider*>(c)->ButtonRect()).center());
  else
    DoubleClick(c, QPointF(c->width() / 2.0, c->height() - 12.0));
  if (sent < 0) {
    // A refused value must leave no trace: no message, and no step that would undo nothing.
    QCOMPARE(w.Messages(), std::vector<Sent>{});
    QVERIFY(!w.Form().CanUndo());
    return;
  }
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, sent}}));
  QCOMPARE(w.Stored(address), sent);
  QCOMPARE(w.Form().History().Size(), std::size_t(1));
  w.ClearSent();
  w.Form().Undo();
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, 0}}));
  QVERIFY(!w.Form().CanUndo());
}

// A new step after an undo drops the step that could have been redone; the saved place with it.
void HistoryTest::aNewChangeDropsWhatCouldBeRedone() {
  WindowFixture w;
  QTest::keyClick(w.Widget("AmpVol"), Qt::Key_Up);
  w.Form().MarkSaved();
  w.Form().Undo();
  QVERIFY(w.Form().HasUnsavedChanges());
  // The save was made at position 1 and the undo went to 0. This key brings the position to 1
  // again, but with a different step, so comparing positions alone would wrongly report the patch
  // as saved.
  QTest::keyClick(w.Widget("AmpBass"), Qt::Key_Up);
  QVERIFY(!w.Form().CanRedo());
  QCOMPARE(w.Form().History().Size(), std::size_t(1));
  // Back where the history stood, but not at what was saved.
  QVERIFY(w.Form().HasUnsavedChanges());
  // At position 0 the patch still differs from the saved one, whose step was dropped, so no undo
  // or redo can reach the saved state any more.
  w.Form().Undo();
  QVERIFY(w.Form().HasUnsavedChanges());
}

void HistoryTest::unsavedChanges() {
  WindowFixture w;
  std::vector<bool> told;
  w.Form().SetUnsavedChangesListener([&](bool unsaved) { told.push_back(unsaved); });
  QVERIFY(!w.Form().HasUnsavedChanges());
  Click(w.Button("CompType"));  // three messages, one change of state
  QVERIFY(w.Form().HasUnsavedChanges());
  QTest::keyClick(w.Widget("AmpVol"), Qt::Key_Up);
  // The listener hears only changes of state: the click's three messages and the key after it give
  // a single call.
  QCOMPARE(told, (std::vector<bool>{true}));
  w.Form().Undo();
  QVERIFY(w.Form().HasUnsavedChanges());
  w.Form().Undo();
  QVERIFY(!w.Form().HasUnsavedChanges());
  w.Form().Redo();
  // The first undo leaves one step applied and tells nothing. The second reaches the starting
  // point, which counts as saved, and the redo leaves it again.
  QCOMPARE(told, (std::vector<bool>{true, false, true}));
  w.Form().MarkSaved();
  QVERIFY(!w.Form().HasUnsavedChanges());
  // A key right after the save is a change of its own, even within the merge window.
  QTest::keyClick(w.Widget("CompLevel"), Qt::Key_Up);
  QVERIFY(w.Form().HasUnsavedChanges());
  w.Form().Undo();
  QVERIFY(!w.Form().HasUnsavedChanges());
  w.Form().Redo();
  w.Form().Undo();
  // The save was made with one step applied. The undo before this one returns to it; this one goes
  // past it to the state before the save, which is unsaved again.
  w.Form().Undo();
  QVERIFY(w.Form().HasUnsavedChanges());
  QCOMPARE(told, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
}

// A refresh sends what the image holds: no step, and the state stays as it was, saved or not.
void HistoryTest::refreshIsNoChange() {
  WindowFixture w;
  std::vector<bool> told;
  w.Form().SetUnsavedChangesListener([&](bool unsaved) { told.push_back(unsaved); });
  // Values put straight into the image make no step and tell the listener nothing, so whatever
  // follows must come from the refresh.
  w.Put(200, 80);
  w.Put(168, 5);
  w.ClearSent();
  w.Form().RefreshControls();
  QVERIFY(!w.Messages().empty());
  QVERIFY(!w.Form().HasUnsavedChanges());
  QVERIFY(!w.Form().CanUndo());
  QTest::keyClick(w.Widget("AmpVol"), Qt::Key_Up);
  w.Put(202, 90);
  w.Form().RefreshControls();
  QVERIFY(w.Form().HasUnsavedChanges());
  QCOMPARE(w.Form().History().Size(), std::size_t(1));
  // The one call comes from the AmpVol key; neither refresh adds another, whether the state was
  // saved or not.
  QCOMPARE(told, (std::vector<bool>{true}));
}

void HistoryTest::freshHistory() {
  WindowFixture w;
  std::vector<bool> told;
  w.Form().SetUnsavedChangesListener([&](bool unsaved) { told.push_back(unsaved); });
  QTest::keyClick(w.Widget("AmpVol"), Qt::Key_Up);
  QTest::keyClick(w.Widget("AmpBass"), Qt::Key_Up);
  // Leaves one step to undo and one to redo, so the fresh start has to clear both directions.
  w.Form().Undo();
  w.Form().StartFreshHistory();
  QVERIFY(!w.Form().HasUnsavedChanges());
  QVERIFY(!w.Form().Undo1->isEnabled());
  QVERIFY(!w.Form().Redo1->isEnabled());
  QCOMPARE(told, (std::vector<bool>{true, false}));
  w.ClearSent();
  // Both actions are disabled by now, so triggering them must send nothing.
  w.Form().Undo1->trigger();
  w.Form().Redo1->trigger();
  QVERIFY(w.Messages().empty());
}

// The tests build real widgets, which need the application object this macro creates.
QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
