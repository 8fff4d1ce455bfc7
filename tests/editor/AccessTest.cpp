// Controls that say what they are: tooltips and accessible names and values over the whole
// layout table, kept current as values and modes change; the Tab order through the panels; the
// up-down from the keyboard.
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QMap>
#include <QTest>

#include "device/Texts.h"
#include "editor/Catalogue.h"
#include "tests/support/CatalogueFacts.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// What the control shows as its tooltip when the mouse rests on it.
QString ToolTip(QWidget* control) {
  // The event is sent, not posted, so the control has handled it by the time toolTip() is read. A
  // text that the control sets while handling the event is therefore the one returned.
  QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(control, &event);
  return control->toolTip();
}

QString AccessibleText(QWidget* control, QAccessible::Text text) {
  // Qt's own list interface gives the chosen item as the name on this platform and the
  // widget's accessible name elsewhere.
  if (text == QAccessible::Name && qobject_cast<QComboBox*>(control)) return control->accessibleName();
  // The interface belongs to Qt's accessibility cache, so it is not deleted here. A control
  // without one yields a marker text, which makes the comparison fail with a readable message
  // instead of dereferencing null.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(text) : QStringLiteral("<no interface>");
}

// A patch in which every parameter holds a value of its own: a third into its range, 1 for
// the buttons and lists, the second note for the note-value lists; the WAH in Auto. Where two
// controls share an address, the one later in the table wins.
QMap<int, int> Values() {
  // Keyed by address, not by control, so a second control at the same address replaces the first
  // one's value.
  QMap<int, int> values;
  for (const ControlSpec& row : Catalogue()) {
    if (!row.EditsParameter() || row.Kind() == device::Control::NameEdit) continue;
    const device::ParamRow& p = row.Device();
    // Counting up from deviceMin keeps the value in range when the range does not start at 0. The
    // division drops the remainder: 0 to 100 gives 33.
    int v = p.deviceMin + (p.deviceMax - p.deviceMin) / 3;
    if (row.IsButton() || row.Kind() == device::Control::List) v = 1;
    if (row.Kind() == device::Control::NoteList) v = device::kNoteValueBase + 1;
    // The WAH type button gets 1, which is Auto, and in that mode such a control works on its
    // other address. The value has to be stored there, or the lookup by the widget's tag would not
    // find it.
    values[p.mode == device::ModeRule::WahAddress ? p.otherAddress : p.address] = v;
  }
  return values;
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first to fill the
// table for its partner. Each test builds its own WindowFixture, so no patch value or focus
// carries over from one to the next.
class AccessTest : public QObject {
  Q_OBJECT
 private slots:
  void everyControlSaysWhatItIs_data();
  void everyControlSaysWhatItIs();
  void examples_data();
  void examples();
  void keptCurrent();
  void labelsAndCaptions_data();
  void labelsAndCaptions();
  void tabOrderFollowsThePanels();
  void hiddenControlsAreSkipped();
  void upDownTakesPlusAndMinus();
};

// One row for each control, named after it, so a failure says which control is wrong. The name
// edit is left out because its text spans 13 addresses and has no single value; examples() covers
// it.
void AccessTest::everyControlSaysWhatItIs_data() {
  QTest::addColumn<QString>("control");
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Kind() != device::Control::NameEdit)
      QTest::newRow(row.Name()) << QString::fromLatin1(row.Name());
}

void AccessTest::everyControlSaysWhatItIs() {
  QFETCH(QString, control);
  WindowFixture w;
  const QMap<int, int> values = Values();
  // All values go in before the refresh, since the value at one address, such as a type, can
  // change the label and address of another control.
  for (auto v = values.begin(); v != values.end(); ++v) w.Put(v.key(), v.value());
  w.Form().RefreshControls();
  QWidget* widget = w.Form().FindControl(control);
  const ControlSpec& row = *FindSpec(control.toStdString());
  // Read from the widget after the refresh, not from the table row, because the address can depend
  // on the mode: WAH1 is at 180 in Pedal and at 184 in Auto.
  const int address = Tag(widget);
  const int v = values.value(address);
  // Comp1 and Comp2 under Limiter (CompType 1), WAH1 and WAH2 under Auto.
  const QString label = QString::fromLatin1(device::Label(*row.param, 1));
  // The expected texts come from the same device functions for every row, so this test checks that
  // each control is tied to the right parameter. The exact wording is pinned by the literals in
  // examples_data().
  const QString shown = QString::fromStdString(device::Text(*row.param, v));
  const QString range = QString::fromStdString(device::ShownRange(*row.param));
  // The first arg() fills %1 to %3 in a single pass, and the second fills the remaining %4 with
  // the address.
  QCOMPARE(ToolTip(widget), QStringLiteral("%1: %2 (%3), address %4").arg(label, shown, range).arg(address));
  QCOMPARE(AccessibleText(widget, QAccessible::Name), label);
  QCOMPARE(AccessibleText(widget, QAccessible::Value), shown);
  // A mask test, since Qt's stronger focus policies contain the Tab bit along with others.
  QVERIFY(widget->focusPolicy() & Qt::TabFocus);
}

// The expected texts are written out by hand and depend on the values that examples() puts.
// Changing a value there means changing the rows for that address here.
void AccessTest::examples_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("toolTip");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("value");
  QTest::newRow("knob") << "AmpVol"
                        << "Pre-Amp Volume: 50 (0 to 100), address 200"
                        << "Pre-Amp Volume"
                        << "50";
  // The device holds 60 at address 172 and the shown value is 50 lower, hence 10.
  QTest::newRow("offset 50") << "CompTone"
                             << "Compressor Tone: 10 (-50 to 50), address 172"
                             << "Compressor Tone"
                             << "10";
  QTest::newRow("WAH knob, Pedal") << "WAH1"
                                   << "WAH Pedal: 64 (0 to 100), address 180"
                                   << "WAH Pedal"
                                   << "64";
  QTest::newRow("read-out") << "MainBMP"
                            << "Main Tempo: BPM: 100 (40 to GLOBAL), address 352"
                            << "Main Tempo"
                            << "BPM: 100";
  // The 15 at address 226 is shown 20 lower, as -5. The range names the unit once, after its upper
  // end.
  QTest::newRow("unit said once") << "LoEQ"
                                  << "EQ Lo-EQ: -5 dB (-20 to 20 dB), address 226"
                                  << "EQ Lo-EQ"
                                  << "-5 dB";
  // Each device step is half a millisecond, so 5 reads as 2.5 ms.
  QTest::newRow("half steps") << "ChorusPreDel"
                              << "Chorus PreDelay: 2.5 ms (0.0 to 40.0 ms), address 324"
                              << "Chorus PreDelay"
                              << "2.5 ms";
  QTest::newRow("read-out with a unit") << "DelayTime"
                                        << "Delay Time: 400 ms (0 to 1800 ms), address 304"
                                        << "Delay Time"
                                        << "400 ms";
  // The words before the colon are part of the value text, so they follow the label here, while
  // the range leaves them out.
  QTest::newRow("read-out words said once") << "AmpMicSet"
                                            << "Pre-Amp Mic Setting: Mic Setting: 4 cm (CENT to 10 cm), address 216"
                                            << "Pre-Amp Mic Setting"
                                            << "Mic Setting: 4 cm";
  QTest::newRow("read-out table") << "RevHiCut"
                                  << "Reverb High Cut: 2 kHz (700 Hz to FLAT), address 342"
                                  << "Reverb High Cut"
                                  << "2 kHz";
  QTest::newRow("spelt as a guitarist reads it") << "NSTreshold"
                                                 << "Noise Suppressor Threshold: 50 (0 to 100), address 246"
                                                 << "Noise Suppressor Threshold"
                                                 << "50";
  // States count from 0, so the 2 at address 214 is the third. Three states are all spelt out,
  // whereas a longer list gives only its first and last entry.
  QTest::newRow("three states") << "AmpGain"
                                << "Pre-Amp Gain: High (Low, Mid or High), address 214"
                                << "Pre-Amp Gain"
                                << "High";
  QTest::newRow("note-value list") << "ChorusBPM"
                                   << "Chorus BPM: 1.0 (4.0 to 1/4), address 320"
                                   << "Chorus BPM"
                                   << "1.0";
  QTest::newRow("on/off button") << "AmpOn"
                                 << "Pre-Amp On: On (Off or On), address 196"
                                 << "Pre-Amp On"
                                 << "On";
  QTest::newRow("mode button") << "WAHType"
                               << "WAH Type: Pedal (Pedal or Auto), address 178"
                               << "WAH Type"
                               << "Pedal";
  QTest::newRow("list") << "AmpType"
                        << "Pre-Amp Type: CRUNCH (JC-120 to FUZZ), address 198"
                        << "Pre-Amp Type" << QString::fromLatin1(device::AmpTypes()[2]);
  QTest::newRow("up-down") << "AmpPos"
                           << "Pre-Amp FX Position: 3 (0 to 8), address 222"
                           << "Pre-Amp FX Position"
                           << "3";
  // The edit beside the up-down shares its address and must describe itself in the same words.
  QTest::newRow("its edit") << "tAmpPos"
                            << "Pre-Amp FX Position: 3 (0 to 8), address 222"
                            << "Pre-Amp FX Position"
                            << "3";
  // Four letters and nine blanks make the 13 characters. The trailing blanks are kept in both the
  // tooltip and the value.
  QTest::newRow("name edit") << "Patchname"
                             << "Main Patch Name: \"Lead         \" (13 characters), addresses 8 to 32"
                             << "Main Patch Name"
                             << "Lead         ";
}

// Every row runs against this one patch. The 0 at address 178 matters beyond its own row: it
// selects Pedal, without which WAH1 would have another name and address.
void AccessTest::examples() {
  QFETCH(QString, control);
  QFETCH(QString, toolTip);
  QFETCH(QString, name);
  QFETCH(QString, value);
  WindowFixture w;
  w.Put(200, 50);
  w.Put(172, 60);
  w.Put(178, 0);
  w.Put(180, 64);
  w.Put(352, 100);
  w.Put(196, 1);
  w.Put(198, 2);
  w.Put(222, 3);
  w.Put(226, 15);
  w.Put(324, 5);
  w.Put(216, 4);
  w.Put(342, 3);
  w.Put(246, 50);
  w.Put(214, 2);
  w.Put(304, 20);
  w.Put(320, 107);
  const char* lead = "Lead         ";
  // Characters lie two addresses apart: the first at 8, the second at 10 and the thirteenth at 8 +
  // 2 * 12 = 32.
  for (int i = 0; i < 13; ++i) w.Put(8 + 2 * i, lead[i]);
  w.Form().RefreshControls();
  QWidget* widget = w.Form().FindControl(control);
  QCOMPARE(ToolTip(widget), toolTip);
  QCOMPARE(AccessibleText(widget, QAccessible::Name), name);
  QCOMPARE(AccessibleText(widget, QAccessible::Value), value);
}

// The tooltip's label is the device's word, spelt right; the caption on the panel stays as the
// window has always drawn it.
void AccessTest::labelsAndCaptions_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("compType");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("caption");
  QTest::newRow("noise suppressor") << "NSTreshold" << 0 << "Noise Suppressor Threshold"
                                    << "Treshold";
  // The same knob is tested twice. With 1 at address 166 it is a threshold, with 0 it is the
  // sustain, and both label and caption must follow.
  QTest::newRow("limiter") << "Comp1" << 1 << "Compressor Threshold"
                           << "Threshold";
  QTest::newRow("compressor") << "Comp1" << 0 << "Compressor Sustain"
                              << "Sustain";
  QTest::newRow("plain") << "AmpVol" << 0 << "Pre-Amp Volume"
                         << "Volume";
}

void AccessTest::labelsAndCaptions() {
  QFETCH(QString, control);
  QFETCH(int, compType);
  QFETCH(QString, label);
  QFETCH(QString, caption);
  WindowFixture w;
  w.Put(166, compType);
  w.Form().RefreshControls();
  QWidget* widget = w.Form().FindControl(control);
  // The colon is included so that a longer label beginning with the same words does not pass. The
  // rest of the tooltip depends on values this test does not set.
  QVERIFY(ToolTip(widget).startsWith(label + QStringLiteral(": ")));
  QCOMPARE(AccessibleText(widget, QAccessible::Name), label);
  const ControlSpec& row = *FindSpec(control.toStdString());
  // A row may name its caption itself; otherwise the name is built from the control's, as in
  // AmpVolCaption for AmpVol.
  const QString captionName =
      row.caption.name ? QString::fromLatin1(row.caption.name) : control + QStringLiteral("Caption");
  QCOMPARE(w.Label(captionName.toLatin1().constData())->Text(), caption);
}

// A turn, a click that changes the mode, and an undo: each is what the next look says.
void AccessTest::keptCurrent() {
  // RefreshControls() is called just once, before the edits. From then on the key, the click and
  // the undo must bring the texts up to date by themselves.
  WindowFixture w;
  w.Put(200, 50);
  w.Put(178, 0);
  w.Form().RefreshControls();
  QWidget* volume = w.Widget("AmpVol");
  QTest::keyClick(volume, Qt::Key_Up);
  QCOMPARE(ToolTip(volume), QStringLiteral("Pre-Amp Volume: 51 (0 to 100), address 200"));
  QCOMPARE(AccessibleText(volume, QAccessible::Value), QStringLiteral("51"));
  QWidget* wah1 = w.Widget("WAH1");
  QCOMPARE(AccessibleText(wah1, QAccessible::Name), QStringLiteral("WAH Pedal"));
  // The click turns Pedal into Auto, which moves WAH1 from address 180 to 184. No value was put at
  // either, so both tooltips show 0.
  QTest::mouseClick(w.Widget("WAHType"), Qt::LeftButton);
  QCOMPARE(AccessibleText(wah1, QAccessible::Name), QStringLiteral("WAH Sens"));
  QCOMPARE(ToolTip(wah1), QStringLiteral("WAH Sens: 0 (0 to 100), address 184"));
  QCOMPARE(AccessibleText(w.Widget("WAHType"), QAccessible::Value), QStringLiteral("Auto"));
  // One undo takes back the latest edit, the click, so WAH1 returns to its Pedal name and address.
  w.Form().Undo();
  QCOMPARE(ToolTip(wah1), QStringLiteral("WAH Pedal: 0 (0 to 100), address 180"));
}

void AccessTest::tabOrderFollowsThePanels() {
  WindowFixture w;
  w.Form().show();
  // Without an active window QApplication::focusWidget() can be null, and the loop below
  // dereferences it.
  QVERIFY(QTest::qWaitForWindowActive(&w.Form()));
  const QStringList expected = QString::fromLatin1(kTabOrder).split(QLatin1Char(' '));
  w.Widget("AmpVol")->setFocus();
  QStringList visited;
  for (int i = 0; i < expected.size(); ++i) {
    // The name is noted before Tab is pressed, so AmpVol itself is the first entry and has to come
    // first in kTabOrder.
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(visited, expected);
  // And back, from AmpBass.
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EQLevel"));
}

void AccessTest::hiddenControlsAreSkipped() {
  WindowFixture w;
  w.Put(178, 0);  // Pedal
  w.Put(302, 0);  // Single
  w.Form().RefreshControls();
  w.Form().show();
  QVERIFY(QTest::qWaitForWindowActive(&w.Form()));
  w.Widget("WAH2")->setFocus();
  QStringList visited;
  for (int i = 0; i < 3; ++i) {
    // Tab comes before the name is noted, so WAH2 is not in the list. A hidden control that still
    // took the focus would appear as a wrong name among the three.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited, (QStringList{"WAHType", "WAHOn", "NSTreshold"}));
  w.Widget("FineTime")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DelayBPM"));
}

void AccessTest::upDownTakesPlusAndMinus() {
  WindowFixture w;
  w.Form().show();
  QVERIFY(QTest::qWaitForWindowActive(&w.Form()));
  TUpDown* upDown = w.UpDown("AmpPos");
  upDown->setFocus();
  QVERIFY(upDown->hasFocus());
  // The arrow keys must leave the value alone. This is checked before the other keys, because the
  // messages accumulate over the test.
  QTest::keyClick(upDown, Qt::Key_Up);
  QTest::keyClick(upDown, Qt::Key_Down);
  QVERIFY(w.Messages().empty());
  QTest::keyClick(upDown, Qt::Key_Plus);
  // The plus on the number pad arrives as the same key with a modifier, and must count just like
  // the plain one.
  QTest::keyClick(upDown, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(upDown, Qt::Key_Minus);
  // Starting from 0, the keys give 1, 2 and 1, with one message to address 222 for each change.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{222, 1}, {222, 2}, {222, 1}}));
  QCOMPARE(w.Edit("tAmpPos")->Text(), QStringLiteral("1"));
  // No wrap below 0.
  QTest::keyClick(upDown, Qt::Key_Minus);
  // The first minus goes from 1 to 0 and sends the fourth message. This second one finds the value
  // at its lower limit and sends nothing, so the count stays at 4.
  QTest::keyClick(upDown, Qt::Key_Minus);
  QCOMPARE(upDown->Position(), 0);
  QCOMPARE(w.Messages().size(), std::size_t(4));
}

// The macro supplies main(), with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AccessTest)
#include "AccessTest.moc"
