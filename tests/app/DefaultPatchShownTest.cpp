// File > New's patch as the window shows it: every control inside its limits, every list and
// button on a state it names, the name as written.
#include <QTest>

#include "editor/Catalogue.h"
#include "editor/TForm1.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TUpDown.h"
#include "protocol/PatchFile.h"
#include "RecordingPort.h"
#include "ShellFixture.h"

using namespace corvan;
using namespace corvan::testing;

// Loads the default patch file straight into a session's image, refreshes the form from it, then
// walks the catalogue and checks each row's widget by its control kind. The image is the shared
// state: the form is built on the session, and the button checks read both the caption and the
// stored value. The refresh has to come after the load, since the checks read what the widgets
// show.
class DefaultPatchShownTest : public QObject {
  Q_OBJECT
 private slots:
  void everyControlShowsItInsideItsLimits() {
    // Each object is built on the one before, so destruction in reverse order takes the form down
    // first.
    RecordingPort port;
    PatchSession session(port);
    TForm1 form(session);
    ReadPatchFile(CORVAN_DEFAULT_SYX, session.Image());
    // A copy, so that a write to the session's image during the refresh shows up in the
    // comparison.
    const PatchImage loaded = session.Image();
    form.RefreshControls();
    QVERIFY(session.Image() == loaded);  // a refresh sends back what it read

    for (const ControlSpec& row : Catalogue()) {
      const QString name = QString::fromLatin1(row.Name());
      QWidget* control = form.FindControl(name);
      // A failed check returns from the slot, so a missing control ends the test here, before the
      // casts below use it.
      QVERIFY2(control, row.Name());
      switch (row.Kind()) {
        case device::Control::Knob:
        case device::Control::Slider: {
          auto* c = qobject_cast<TAbPositionControl*>(control);
          QVERIFY2(c->Position() >= c->LowestPosition() && c->Position() <= c->HighestPosition(), row.Name());
          break;
        }
        case device::Control::List: {
          auto* c = qobject_cast<TComboBox*>(control);
          // An index of -1 would mean no item is selected.
          QVERIFY2(c->ItemIndex() >= 0, row.Name());
          break;
        }
        case device::Control::NoteList:  // the knob beside it holds a plain rate or time
          QCOMPARE(qobject_cast<TComboBox*>(control)->ItemIndex(), -1);
          break;
        case device::Control::UpDown: {
          auto* c = qobject_cast<TUpDown*>(control);
          QVERIFY2(c->Position() >= c->Minimum() && c->Position() <= c->Maximum(), row.Name());
          break;
        }
        case device::Control::OnOffButton:
        case device::Control::ModeButton: {
          auto* c = qobject_cast<TColor95Button*>(control);
          bool named = false;
          for (const char* state : row.Items()) named = named || c->Caption() == QLatin1String(state);
          QVERIFY2(named, row.Name());
          // The stored value must also index the row's states: with two states only 0 and 1 pass.
          const int v = session.Image().GetParam(row.Tag());
          QVERIFY2(v >= 0 && v < static_cast<int>(row.Items().size()), row.Name());
          break;
        }
        case device::Control::NameEdit:
          // The three trailing spaces count: a trimmed name would fail.
          QCOMPARE(qobject_cast<TEdit*>(control)->Text(), QStringLiteral("INIT PATCH   "));
          break;
        // For these kinds it is enough that the control was found.
        case device::Control::PositionEdit:
        case device::Control::NameCharacter:
        case device::Control::Field: break;
      }
    }
    // The pre-amp is on, the other blocks are off.
    QCOMPARE(form.Find<TColor95Button>(QStringLiteral("AmpOn"))->Caption(), QStringLiteral("On"));
    for (const char* off : {"CompOn", "WAHOn", "EQOn", "NSOn", "DelayOn", "ChorusOn", "RevOn"})
      QCOMPARE(form.Find<TColor95Button>(QString::fromLatin1(off))->Caption(), QStringLiteral("Off"));
  }
};

QTEST_MAIN(DefaultPatchShownTest)
#include "DefaultPatchShownTest.moc"
