// Compare on the editor's own simulated Corvan: each switch sends one data-set message for each
// address that differs, in address order, and nothing else; after it, the device plays what
// the window shows, and the edit comes back whole.
#include <QFile>
#include <QTest>

#include "data/DefaultPatch.h"
#include "device/Compare.h"
#include "midi/Settings.h"
#include "SimulatedEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

using Edit = std::function<void(SimulatedEditor&)>;

// The addresses in the device's memory, not positions in the file, at which two images differ. The
// tests compare this list whole with the addresses sent, so order and repeats count too.
std::vector<std::int32_t> Differing(const PatchImage& a, const PatchImage& b) {
  return device::DifferingAddresses(device::MemoryFromImage(a), device::MemoryFromImage(b));
}

// Types over the old name as a user would: with everything selected, the first key replaces it. An
// empty text would type nothing and leave the name as it was.
void TypeName(SimulatedEditor& e, const QString& text) {
  TEdit* name = e.Find<TEdit>("Patchname");
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, text);
}

// Everything a switch must leave: the device holds the image, every control shows it.
void ExpectDevicePlaysTheWindow(SimulatedEditor& editor) {
  // QVERIFY2 leaves only this helper: the test is marked as failed, but its caller runs on. The
  // message may be evaluated even when the check passes, hence the empty text where there is no
  // difference.
  const std::optional<std::string> memory = editor.MemoryDifference();
  QVERIFY2(!memory, memory ? memory->c_str() : "");
  const std::optional<std::string> control = editor.ControlDifference();
  QVERIFY2(!control, control ? control->c_str() : "");
}

}  // namespace

// Lets an Edit be a column of test data, for addColumn and QFETCH. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class CompareTest : public QObject {
  Q_OBJECT
 private slots:
  // trigger() on a disabled action does nothing, so the device's count must stay the same and the
  // window must not enter the comparison.
  void beforeAnyPatchThereIsNothingToCompare() {
    SimulatedEditor editor;
    QVERIFY(!editor.Form().Compare1->isEnabled());
    QVERIFY(!editor.Form().SetReference1->isEnabled());
    const std::uint64_t before = editor.Received();
    editor.Form().Compare1->trigger();
    QCOMPARE(editor.Received(), before);
    QVERIFY(!editor.Form().Comparing());
  }

  // Open, edit, Compare, Compare: the reference's values go out for exactly the addresses
  // the edit changed, then the edit's values for the same addresses.
  void switchesSendOnlyWhatDiffers_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<std::vector<std::int32_t>>("expected");  // empty: as many as differ
    // Tells the two uses of an empty expected apart: with true the edit must change nothing, with
    // false it must change something, whichever addresses those are.
    QTest::addColumn<bool>("none");
    QTest::newRow("nothing different") << Edit([](SimulatedEditor&) {}) << std::vector<std::int32_t>{} << true;
    // 200 is the address of AmpVol, the one the Save and Undo rows further down read with
    // GetParam(200). One key press must change that address alone.
    QTest::newRow("one knob") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    }) << std::vector<std::int32_t>{200}
                              << false;
    QTest::newRow("knob in the second message")
        << Edit([](SimulatedEditor& e) { QTest::keyClick(e.Find<TAbPositionControl>("MainLevel"), Qt::Key_Home); })
        << std::vector<std::int32_t>{} << false;
    QTest::newRow("name") << Edit([](SimulatedEditor& e) { TypeName(e, QStringLiteral("Lead")); })
                          << std::vector<std::int32_t>{} << false;
    QTest::newRow("WAH type") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TColor95Button>("WAHType"), Qt::Key_Space);
    }) << std::vector<std::int32_t>{}
                              << false;
    // The type is switched first and the knobs are turned after it, so that one switch has to
    // carry the type together with values set under it.
    QTest::newRow("WAH type and its knobs") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TColor95Button>("WAHType"), Qt::Key_Space);
      QTest::keyClick(e.Find<TAbPositionControl>("WAH1"), Qt::Key_End);
      QTest::keyClick(e.Find<TAbPositionControl>("WAH2"), Qt::Key_Home);
    }) << std::vector<std::int32_t>{} << false;
    // Five knobs, a button and the name differ at once, so that the order of the addresses sent is
    // put to the test.
    QTest::newRow("many") << Edit([](SimulatedEditor& e) {
      for (const char* knob : {"AmpVol", "AmpBass", "MainLevel", "EQLevel", "DelayFeedback"})
        QTest::keyClick(e.Find<TAbPositionControl>(knob), Qt::Key_End);
      QTest::keyClick(e.Find<TColor95Button>("RevOn"), Qt::Key_Space);
      TypeName(e, QStringLiteral("Solo"));
    }) << std::vector<std::int32_t>{}
                          << false;
  }
  void switchesSendOnlyWhatDiffers() {
    QFETCH(Edit, edit);
    QFETCH(std::vector<std::int32_t>, expected);
    QFETCH(bool, none);
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    // Taken right after Open, before the edit: the patch as opened is what Compare must show.
    const PatchImage reference = editor.App().Session().Image();
    edit(editor);
    const PatchImage edited = editor.App().Session().Image();
    const std::vector<std::int32_t> differing = Differing(reference, edited);
    // Guards the row itself: were a knob already at the end its key sends it to, the edit would
    // change nothing and the rest would prove nothing.
    QCOMPARE(differing.empty(), none);
    if (!expected.empty()) QCOMPARE(differing, expected);
    ExpectDevicePlaysTheWindow(editor);

    // Made after the edit, so that the edit's own messages stay out of the first Take. The second
    // Take must hold only what the switch back sent.
    SentAddresses sent(editor);
    form.Compare1->trigger();
    QVERIFY(form.Comparing());
    QCOMPARE(sent.Take(), differing);
    QCOMPARE(device::MemoryFromImage(editor.App().Session().Image()), device::MemoryFromImage(reference));
    ExpectDevicePlaysTheWindow(editor);
    QVERIFY(editor.shell.reports.empty());

    form.Compare1->trigger();
    QVERIFY(!form.Comparing());
    QCOMPARE(sent.Take(), differing);
    // Here the whole images are compared, not just the memory they stand for, as the edit has to
    // come back exactly as it was left.
    QCOMPARE(editor.App().Session().Image(), edited);
    ExpectDevicePlaysTheWindow(editor);
    QVERIFY(editor.shell.reports.empty());
  }

  // While the reference is shown: controls take nothing, the caption says how to get back, and
  // each command that would change or save the edit switches back to it first.
  void theReferenceShownTakesNoEdits() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    const QString caption = form.windowTitle();
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    // Ctrl+B works from the name field too: the field claims no such key.
    form.activateWindow();
    // Qt runs a shortcut only in the active window, so without this wait Ctrl+B could get lost.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TEdit* name = editor.Find<TEdit>("Patchname");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(form.Comparing());
    QVERIFY(form.windowTitle().contains(QLatin1String("showing the reference")));
    QVERIFY(form.windowTitle().contains(QLatin1String("Ctrl+B")));
    // Counted after the switch, whose own messages must not be mistaken for edits. A knob, a
    // button and the name are then tried in turn.
    const std::uint64_t before = editor.Received();
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpBass"), Qt::Key_Up);
    QTest::keyClick(editor.Find<TColor95Button>("RevOn"), Qt::Key_Space);
    TypeName(editor, QStringLiteral("X"));
    QCOMPARE(editor.Received(), before);
    form.Compare1->trigger();
    QCOMPARE(form.windowTitle(), caption);
    QVERIFY(editor.Find<TAbPositionControl>("AmpBass")->isEnabled());
  }

  void commandsOnTheEditSwitchBackFirst_data() {
    QTest::addColumn<Edit>("command");
    QTest::addColumn<std::int32_t>("volume");  // AmpVol after the command
    // AmpVol starts at 50 and the test's key press makes it 51. Undo must go back to the edit and
    // then take that step back, giving 50; the other commands leave the edit at 51.
    QTest::newRow("Undo") << Edit([](SimulatedEditor& e) { e.Form().Undo1->trigger(); }) << 50;
    QTest::newRow("Set as Reference") << Edit([](SimulatedEditor& e) { e.Form().SetReference1->trigger(); }) << 51;
    QTest::newRow("Send Patch") << Edit([](SimulatedEditor& e) { e.App().Form1().SendPatch1->trigger(); }) << 51;
    QTest::newRow("Save") << Edit([](SimulatedEditor& e) { e.Form().Save1->trigger(); }) << 51;
  }
  void commandsOnTheEditSwitchBackFirst() {
    QFETCH(Edit, command);
    QFETCH(std::int32_t, volume);
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    const QString path = editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes());
    editor.Open(path);
    QCOMPARE(editor.App().Session().Image().GetParam(200), 50);
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    form.Compare1->trigger();
    // The reference shows 50 again, the same value that Undo must leave. In that row only the
    // Comparing check below tells an undone edit from a reference still shown.
    QCOMPARE(editor.App().Session().Image().GetParam(200), 50);
    command(editor);
    QVERIFY(!form.Comparing());
    QCOMPARE(editor.App().Session().Image().GetParam(200), volume);
    ExpectDevicePlaysTheWindow(editor);
    QVERIFY(editor.shell.reports.empty());
    // Whatever was saved is the edit, never the reference shown.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    PatchImage saved;
    // PatchImage counts its bytes from one and the file from zero: file byte 0 goes to saved[1].
    // The second limit keeps a longer file from running past the image.
    for (int i = 0; i < bytes.size() && i < kPatchSize; ++i) saved[i + 1] = static_cast<std::uint8_t>(bytes[i]);
    // Only the Save row writes the file, so only there does it hold 51; after the other commands
    // it must still hold the 50 it was made with.
    const bool wasSave = QByteArray(QTest::currentDataTag()) == "Save";
    QCOMPARE(saved.GetParam(200), wasSave ? 51 : 50);
  }

  // Set as Reference takes the edit as it stands: Compare then has nothing to send.
  void afterSetAsReferenceNothingDiffers() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    form.SetReference1->trigger();
    const std::uint64_t before = editor.Received();
    form.Compare1->trigger();
    // The switch still takes place, though there is nothing to send: the state must not depend on
    // a difference.
    QVERIFY(form.Comparing());
    QCOMPARE(editor.Received(), before);
  }

  // Show Differences: the controls marked are those whose value differs from the reference,
  // each with "Reference: TEXT" in its tooltip and accessible description.
  void differencesAreMarkedAndTold_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("marked");
    // Left empty, the test skips the check of the tooltip's text, as in the button row, where only
    // the mark is checked.
    QTest::addColumn<QString>("reference");  // what the first marked control's tooltip adds
    QTest::newRow("nothing") << Edit([](SimulatedEditor&) {}) << QStringList{} << QString();
    QTest::newRow("knob") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    }) << QStringList{"AmpVol"}
                          << QStringLiteral("Reference: 50");
    QTest::newRow("button") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TColor95Button>("RevOn"), Qt::Key_Space);
    }) << QStringList{"RevOn"}
                            << QString();
    // The reference is told in quotes with its padding, 13 characters in all: "INIT PATCH" and
    // three spaces.
    QTest::newRow("name") << Edit([](SimulatedEditor& e) { TypeName(e, QStringLiteral("Lead")); })
                          << QStringList{"Patchname"} << QStringLiteral("Reference: \"INIT PATCH   \"");
    // The value goes from 50 to 51 and back. What counts is the value against the reference, not
    // that the knob was touched; the undone row asks the same of Undo.
    QTest::newRow("turned and turned back") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
      QTest::keyClick(e.Find<TAbPositionControl>("AmpVol"), Qt::Key_Down);
    }) << QStringList{} << QString();
    QTest::newRow("undone") << Edit([](SimulatedEditor& e) {
      QTest::keyClick(e.Find<TAbPositionControl>("AmpBass"), Qt::Key_End);
      e.Form().Undo1->trigger();
    }) << QStringList{} << QString();
  }
  void differencesAreMarkedAndTold() {
    QFETCH(Edit, edit);
    QFETCH(QStringList, marked);
    QFETCH(QString, reference);
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    // The action is a toggle, so the marks must be off when a row begins. Turned on before the
    // patch is opened, they have to follow both the opening and the edit.
    form.ShowDifferences1->trigger();
    QVERIFY(form.ShowsDifferences());
    QVERIFY(ReadShowDifferences());
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    edit(editor);
    QStringList found;
    for (QWidget* widget : form.findChildren<QWidget*>())
      if (form.IsControl(widget) && form.ReferenceText(widget)) found << widget->objectName();
    // The order found is that of findChildren. No row marks more than one control, so that order
    // cannot upset the comparison.
    QCOMPARE(found, marked);
    int marks = 0;
    for (QWidget* mark : form.findChildren<QWidget*>(QStringLiteral("DifferenceMark"))) {
      // A mark that is hidden still exists as a child of the form, so only the visible ones are
      // counted.
      if (!mark->isVisible()) continue;
      ++marks;
      QWidget* control = form.FindControl(marked.value(0));
      QVERIFY(control);
      // geometry() is relative to the parent, so this holds only for a mark and a control with the
      // same parent. The mark must enclose the control.
      QVERIFY(mark->geometry().contains(control->geometry()));
    }
    QCOMPARE(marks, marked.size());
    if (!reference.isEmpty()) {
      QWidget* control = form.FindControl(marked.front());
      // The reference has to be the tooltip's last line, on a line of its own after the usual
      // text.
      QVERIFY2(form.ToolTipText(control).endsWith(QLatin1Char('\n') + reference),
               qPrintable(form.ToolTipText(control)));
    }
    // Off, nothing is marked and the tooltips say nothing of the reference.
    form.ShowDifferences1->trigger();
    // The stored setting must be off again too, not just the marks in this window.
    QVERIFY(!ReadShowDifferences());
    for (QWidget* mark : form.findChildren<QWidget*>(QStringLiteral("DifferenceMark"))) QVERIFY(!mark->isVisible());
    for (const QString& name : marked)
      QVERIFY(!form.ToolTipText(form.FindControl(name)).contains(QLatin1String("Reference:")));
  }
};

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
