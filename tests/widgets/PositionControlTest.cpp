// The knob and the vertical slider: value mapping, setting from code, keyboard, wheel and mouse
// steps, positions beyond the limits, and how they look (mark, sliding button, scale, fonts).
#include <cmath>
#include <memory>
#include <QAction>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include "editor/widgets/TAbDial.h"
#include "editor/widgets/TAbVSlider.h"
#include "WidgetTestSupport.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// Doubles as a loop value, for tests that run both controls through the same checks, and as a data
// column, for rows that name the control they apply to.
enum class Kind { Dial, Slider };

// Builds either control behind their common base, so one test body can drive both. The range is
// set before the caller sets a position. The large step defaults to 10; rows with a narrow range
// such as 0 to 9 pass 5. A fresh control stands at position 0, which many tests below use as their
// start.
std::unique_ptr<TAbPositionControl> Make(Kind kind, int lowP, int highP, double lowV, double highV, int large = 10) {
  std::unique_ptr<TAbPositionControl> c;
  if (kind == Kind::Dial)
    c = std::make_unique<TAbDial>();
  else
    c = std::make_unique<TAbVSlider>();
  c->SetRange(lowP, highP, lowV, highV);
  c->SetChangeLarge(large);
  return c;
}

// Every position the control moved to through its callback, in order.
struct Moves {
  // Grows by one entry per callback, so its length tells how often the callback ran and its
  // contents tell the path taken. A jump from 0 to 10 leaves one entry, while a drag over the same
  // distance leaves ten.
  std::vector<int> positions;
  // Takes over the control's single callback, so it is called after the starting position is set;
  // otherwise that set-up move would be recorded too. The lambda holds this, so the Moves object
  // must stay in place for as long as the control may run the callback.
  void Watch(TAbPositionControl* c) {
    c->OnValueChange = [this](TAbPositionControl* sender) { positions.push_back(sender->Position()); };
  }
};

// The indicator colours for focus, no focus and disabled, in that order. The drawing tests search
// grabbed images for exactly these values, so a change of shade in the controls has to be made
// here as well.
const QColor kRed(0xFF, 0, 0), kGreen(0, 0x80, 0), kGray(0x80, 0x80, 0x80);

}  // namespace

// Lets a Kind be held in a QVariant, which is how the test data tables store it for QFETCH. The
// macro specialises a template of Qt's, so it has to stand at global scope, outside the unnamed
// namespace that holds Kind.
Q_DECLARE_METATYPE(Kind)

class PositionControlTest : public QObject {
  Q_OBJECT

 private slots:
  // --- value mapping -------------------------------------------------------------------------

  void valueMapping_data() {
    // Each row below streams its cells in the order of these columns and with their types: a
    // double column needs 0.0, because a plain 0 would be an int and Qt Test stops on the
    // mismatch. String literals are converted for the QString columns.
    QTest::addColumn<int>("lowP");
    QTest::addColumn<int>("highP");
    QTest::addColumn<double>("lowV");
    QTest::addColumn<double>("highV");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("AmpVol lowest") << 0 << 100 << 0.0 << 100.0 << "##0" << 0 << 0.0 << "0";
    QTest::newRow("AmpVol highest") << 0 << 100 << 0.0 << 100.0 << "##0" << 100 << 100.0 << "100";
    QTest::newRow("CompTone lowest") << -50 << 50 << -50.0 << 50.0 << "##0" << -50 << -50.0 << "-50";
    QTest::newRow("CompTone highest") << -50 << 50 << -50.0 << 50.0 << "##0" << 50 << 50.0 << "50";
    QTest::newRow("ChorusPreDel 0") << 0 << 80 << 0.0 << 40.0 << "#0.0" << 0 << 0.0 << "0.0";
    // 80 positions cover 40.0, so one position is worth 0.5, and the format with one decimal is
    // what makes that half visible in the text.
    QTest::newRow("ChorusPreDel half step") << 0 << 80 << 0.0 << 40.0 << "#0.0" << 1 << 0.5 << "0.5";
    QTest::newRow("ChorusPreDel 5") << 0 << 80 << 0.0 << 40.0 << "#0.0" << 5 << 2.5 << "2.5";
    QTest::newRow("ChorusPreDel 80") << 0 << 80 << 0.0 << 40.0 << "#0.0" << 80 << 40.0 << "40.0";
    QTest::newRow("PreDelay lowest") << 0 << 100 << 0.0001 << 100.0 << "##0" << 0 << 0.0001 << "0";
    // The low end is lifted by 0.0001, so the span is 99.9999 and position 37 gives 0.0001 + 0.37
    // * 99.9999 = 37.000063. The text is rounded to a whole number by the format and still reads
    // 37.
    QTest::newRow("PreDelay 37") << 0 << 100 << 0.0001 << 100.0 << "##0" << 37 << 37.000063 << "37";
    QTest::newRow("PreDelay highest") << 0 << 100 << 0.0001 << 100.0 << "##0" << 100 << 100.0 << "100";
    QTest::newRow("HiMidf lowest") << -20 << 0 << -20.0 << 0.0001 << "##0" << -20 << -20.0 << "-20";
    // Ten of twenty positions up a span of 20.0001 gives -20 + 10.00005 = -9.99995. The text must
    // round to -10; cutting off the fraction would show -9.
    QTest::newRow("HiMidf start") << -20 << 0 << -20.0 << 0.0001 << "##0" << -10 << -9.99995 << "-10";
    QTest::newRow("HiMidf highest") << -20 << 0 << -20.0 << 0.0001 << "##0" << 0 << 0.0001 << "0";
    QTest::newRow("LoEQ lowest") << -20 << 20 << -20.0 << 20.0 << "##0" << -20 << -20.0 << "-20";
    QTest::newRow("MainBMP highest") << 20 << 232 << 20.0 << 232.0 << "##0" << 232 << 232.0 << "232";
    // This row and the next set positions outside the limits. They are neither clamped nor
    // refused: the same straight line is carried on past its ends, so 0 on a range from 1 gives
    // 0.0 and 107 on a range up to 100 gives 107.0.
    QTest::newRow("ReverbTime start, below range") << 1 << 100 << 1.0 << 100.0 << "##0" << 0 << 0.0 << "0";
    QTest::newRow("WAHRate note value") << 0 << 100 << 0.0 << 100.0 << "##0" << 107 << 107.0 << "107";
  }
  void valueMapping() {
    QFETCH(int, lowP);
    QFETCH(int, highP);
    QFETCH(double, lowV);
    QFETCH(double, highV);
    QFETCH(QString, format);
    QFETCH(int, position);
    QFETCH(double, value);
    QFETCH(QString, text);
    for (Kind kind : {Kind::Dial, Kind::Slider}) {
      auto c = Make(kind, lowP, highP, lowV, highV);
      c->SetValueFormat(format);
      c->SetPosition(position);
      QCOMPARE(c->Position(), position);
      // The tolerance is well below the smallest offset in the table: 37.000063 and 37 differ by
      // 0.000063, so a mapping that ignored the lifted low end would fail here. On failure the
      // value is printed with 12 digits, enough to show such a difference.
      QVERIFY2(std::abs(c->Value() - value) < 1e-6, qPrintable(QString::number(c->Value(), 'g', 12)));
      QCOMPARE(c->ValueText(), text);
    }
  }

  // The fractions of the three shifted ranges never reach the device: the whole part of the
  // value (after the handler's offset) always names the position.
  void shiftedRangesTruncateToTheirPositions_data() {
    QTest::addColumn<int>("lowP");
    QTest::addColumn<int>("highP");
    QTest::addColumn<double>("lowV");
    QTest::addColumn<double>("highV");
    // Factor and offset stand for what a handler does with the value before it cuts off the
    // fraction: ChorusPreDel doubles its half steps, and HiMidf adds 20 to bring its negative
    // range up to zero.
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::newRow("PreDelay") << 0 << 100 << 0.0001 << 100.0 << 1.0 << 0.0;
    QTest::newRow("HiMidf") << -20 << 0 << -20.0 << 0.0001 << 1.0 << 20.0;
    QTest::newRow("ChorusPreDel") << 0 << 80 << 0.0 << 40.0 << 2.0 << 0.0;
  }
  void shiftedRangesTruncateToTheirPositions() {
    QFETCH(int, lowP);
    QFETCH(int, highP);
    QFETCH(double, lowV);
    QFETCH(double, highV);
    QFETCH(double, factor);
    QFETCH(double, offset);
    auto c = Make(Kind::Dial, lowP, highP, lowV, highV);
    for (int p = lowP; p <= highP; ++p) {
      // The offset must be added before the cut. For HiMidf at position -10 the value is -9.99995;
      // adding 20 gives 10.00005, which truncates to 10. Truncating first would give -9 and then
      // 11, one too many.
      const int device = int(std::trunc(c->ValueAt(p) * factor + offset));
      QCOMPARE(device, p - lowP);  // each of the three sends 0 at its lowest position
      c->SetValue(c->ValueAt(p));  // and the value set back lands on the same position
      QCOMPARE(c->Position(), p);
    }
  }

  void setValueGoesToTheNearestPosition_data() {
    QTest::addColumn<int>("lowP");
    QTest::addColumn<int>("highP");
    QTest::addColumn<double>("lowV");
    QTest::addColumn<double>("highV");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("position");
    // The exact place of 37.0 on this range is about 36.99994, so a conversion that dropped the
    // fraction would land on 36. Rounding to the nearest position gives 37.
    QTest::newRow("PreDelay 37, not 36") << 0 << 100 << 0.0001 << 100.0 << 37.0 << 37;
    QTest::newRow("PreDelay 1") << 0 << 100 << 0.0001 << 100.0 << 1.0 << 1;
    QTest::newRow("HiMidf -10") << -20 << 0 << -20.0 << 0.0001 << -10.0 << -10;
    QTest::newRow("HiMidf 0") << -20 << 0 << -20.0 << 0.0001 << 0.0 << 0;
    QTest::newRow("ChorusPreDel 2.5") << 0 << 80 << 0.0 << 40.0 << 2.5 << 5;
    QTest::newRow("ChorusPreDel 40") << 0 << 80 << 0.0 << 40.0 << 40.0 << 80;
    QTest::newRow("CompTone -50") << -50 << 50 << -50.0 << 50.0 << -50.0 << -50;
    // The halfway case: 10.5 goes up to 11, while 10.49 in the next row stays at 10. The two
    // negative rows show that rounding goes by distance there too: -3.6 becomes -4 and -3.4
    // becomes -3.
    QTest::newRow("rounds half away from zero") << 0 << 100 << 0.0 << 100.0 << 10.5 << 11;
    QTest::newRow("rounds down below the half") << 0 << 100 << 0.0 << 100.0 << 10.49 << 10;
    QTest::newRow("negative, nearer the lower") << -20 << 20 << -20.0 << 20.0 << -3.6 << -4;
    QTest::newRow("negative, nearer the higher") << -20 << 20 << -20.0 << 20.0 << -3.4 << -3;
    // SetValue does not clamp, so this row and the next three end outside their limits. In the
    // last one, 127.5 at 0.5 per position gives 255, far past the highest position of 80.
    QTest::newRow("note value kept beyond the limit") << 0 << 100 << 0.0 << 100.0 << 107.0 << 107;
    QTest::newRow("EQ slider beyond its limit") << -20 << 20 << -20.0 << 20.0 << 235.0 << 235;
    QTest::newRow("ReverbTime 0, below its range") << 1 << 100 << 1.0 << 100.0 << 0.0 << 0;
    QTest::newRow("ChorusPreDel beyond") << 0 << 80 << 0.0 << 40.0 << 127.5 << 255;
  }
  void setValueGoesToTheNearestPosition() {
    QFETCH(int, lowP);
    QFETCH(int, highP);
    QFETCH(double, lowV);
    QFETCH(double, highV);
    QFETCH(double, value);
    QFETCH(int, position);
    auto c = Make(Kind::Slider, lowP, highP, lowV, highV);
    // Starting one position off guarantees that SetValue has to move the control, so exactly one
    // callback is due in every row. Starting on the target would leave the list empty, since an
    // unchanged position runs nothing.
    c->SetPosition(position + 1);  // away from the target
    Moves moves;
    moves.Watch(c.get());
    c->SetValue(value);
    QCOMPARE(c->Position(), position);
    QCOMPARE(moves.positions, std::vector<int>{position});
  }

  // A text shown in the value box in place of the value is display only: the control does not
  // move and runs no callback, and the box draws that text until it is taken away.
  void shownTextTakesTheValueBoxOnly() {
    auto c = Make(Kind::Dial, 0, 100, 0, 100);
    c->resize(c->sizeHint());
    c->SetPosition(50);
    Moves moves;
    moves.Watch(c.get());
    // ValueBoxRect belongs to the dial and not to the common base, hence the cast; Make was asked
    // for a dial, so it holds. Only this rectangle is grabbed, which leaves the rest of the knob
    // out of the comparison.
    const QRect box = static_cast<TAbDial*>(c.get())->ValueBoxRect();
    const QImage plain = c->grab(box).toImage();
    c->SetShownText(QStringLiteral("8/3"));
    // BoxText is what the box draws, ValueText the formatted value of the position. They differ
    // only while a shown text is set, and handlers or edits that need the real value can still get
    // it from ValueText.
    QCOMPARE(c->BoxText(), QStringLiteral("8/3"));
    QCOMPARE(c->ValueText(), QStringLiteral("50"));
    QCOMPARE(c->Position(), 50);
    QVERIFY(moves.positions.empty());
    QVERIFY(c->grab(box).toImage() != plain);
    // An empty text ends the replacement. The box must then match the first picture pixel for
    // pixel, so nothing of the shown text may remain.
    c->SetShownText(QString());
    QCOMPARE(c->BoxText(), QStringLiteral("50"));
    QCOMPARE(c->grab(box).toImage(), plain);
    QVERIFY(moves.positions.empty());
  }

  // Beyond the limits the value set from code is the control's value (PreDelay's values stand a
  // hair below its positions there, so the mapping would give one less than was set); a step
  // back into the range, or new limits around the position, bring back the mapping.
  void valueSetBeyondTheLimitsIsKept() {
    auto c = Make(Kind::Dial, 0, 100, 0.0001, 100);
    // Mapping position 150 back would give 0.0001 + 1.5 * 99.9999 = 149.99995, which a handler
    // that drops the fraction would turn into 149. The control therefore keeps the 150 it was
    // given.
    c->SetValue(150);
    QCOMPARE(c->Position(), 150);
    QCOMPARE(c->Value(), 150.0);
    QCOMPARE(c->ValueText(), QStringLiteral("150"));
    // Inside the limits the given number is not kept: the value is again the mapped 37.000063 and
    // not the 37 that was set.
    c->SetValue(37);
    QCOMPARE(c->Value(), c->ValueAt(37));
    c->SetValue(255);
    // A step down from 255 goes to the limit, 100, and the kept 255 must be dropped with it;
    // otherwise position and value would disagree.
    QTest::keyClick(c.get(), Qt::Key_Down);
    QCOMPARE(c->Position(), 100);
    QCOMPARE(c->Value(), c->ValueAt(100));
    c->SetValue(120);
    // The position stays at 120 and is now inside the limits, so the kept value 120 gives way to
    // the mapping: 120 of 200 positions over 400 is 240.
    c->SetRange(0, 200, 0, 400);
    QCOMPARE(c->Value(), 240.0);
  }

  void callbackOnlyWhenThePositionChanges() {
    auto c = Make(Kind::Dial, 0, 100, 0, 100);
    Moves moves;
    moves.Watch(c.get());
    // The control already stands at 0, so none of these three calls may run the callback. What
    // counts is the position and not the value: 0.4 is a different value but rounds to the same
    // position.
    c->SetValue(0);
    c->SetValue(0.4);  // still position 0
    c->SetPosition(0);
    QVERIFY(moves.positions.empty());
    c->SetValue(42);
    c->SetValue(42.2);
    QCOMPARE(moves.positions, std::vector<int>{42});
    // Disabling blocks the user's input only. Code that brings the controls up to date must still
    // be able to move them, with the callback running as usual.
    c->setEnabled(false);  // a refresh still moves a disabled control, and its handler runs
    c->SetValue(7);
    QCOMPARE(moves.positions, (std::vector<int>{42, 7}));
    c->SetRange(0, 9, 0, 9);  // new limits keep the position, run nothing
    QCOMPARE(c->Position(), 7);
    QCOMPARE(moves.positions.size(), size_t(2));
  }

  // --- keyboard ------------------------------------------------------------------------------

  void keySteps_data() {
    QTest::addColumn<int>("lowP");
    QTest::addColumn<int>("highP");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");  // the position after the key; it moved if it differs
    // The keys are copied into ints because the column is an int and the enum's own type would not
    // match it; keySteps turns them back into Qt::Key.
    const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right;
    const int pgUp = Qt::Key_PageUp, pgDn = Qt::Key_PageDown, home = Qt::Key_Home, end = Qt::Key_End;
    QTest::newRow("Up raises") << 0 << 100 << 10 << 50 << up << 51;
    QTest::newRow("Right raises") << 0 << 100 << 10 << 50 << right << 51;
    QTest::newRow("Down lowers") << 0 << 100 << 10 << 50 << down << 49;
    QTest::newRow("Left lowers") << 0 << 100 << 10 << 50 << left << 49;
    QTest::newRow("PgUp by ten") << 0 << 100 << 10 << 50 << pgUp << 60;
    QTest::newRow("PgDn by ten") << 0 << 100 << 10 << 50 << pgDn << 40;
    QTest::newRow("Home") << 0 << 100 << 10 << 50 << home << 0;
    QTest::newRow("End") << 0 << 100 << 10 << 50 << end << 100;
    // A step that would pass the limit is shortened to reach it: 95 + 10 = 105 becomes 100. The
    // step is not dropped, so the end can be reached from any position.
    QTest::newRow("PgUp stops at the limit") << 0 << 100 << 10 << 95 << pgUp << 100;
    QTest::newRow("PgDn stops at the limit") << 0 << 100 << 10 << 4 << pgDn << 0;
    QTest::newRow("Up at the highest") << 0 << 100 << 10 << 100 << up << 100;
    QTest::newRow("PgUp at the highest") << 0 << 100 << 10 << 100 << pgUp << 100;
    QTest::newRow("End at the highest") << 0 << 100 << 10 << 100 << end << 100;
    QTest::newRow("Down at the lowest") << 0 << 100 << 10 << 0 << down << 0;
    QTest::newRow("Home at the lowest") << 0 << 100 << 10 << 0 << home << 0;
    QTest::newRow("High Cut PgUp by five") << 0 << 9 << 5 << 0 << pgUp << 5;
    QTest::newRow("High Cut PgUp to the limit") << 0 << 9 << 5 << 7 << pgUp << 9;
    QTest::newRow("High Cut PgDn to the limit") << 0 << 9 << 5 << 3 << pgDn << 0;
    QTest::newRow("RevDens PgUp by five") << 0 << 10 << 5 << 4 << pgUp << 9;
    QTest::newRow("AmpMicSet PgUp by five") << -20 << -10 << 5 << -20 << pgUp << -15;
    QTest::newRow("EQ gain PgUp by ten") << -20 << 20 << 10 << -20 << pgUp << -10;
    QTest::newRow("CompTone Home") << -50 << 50 << 10 << 0 << home << -50;
    // ReverbTime starts one below its range: a raising step enters it, a lowering one does
    // nothing (clamping it into the range would move it up).
    QTest::newRow("ReverbTime 0, Up") << 1 << 100 << 10 << 0 << up << 1;
    QTest::newRow("ReverbTime 0, Down") << 1 << 100 << 10 << 0 << down << 0;
    // The step is counted from the real position 0, giving 10. Moving to the limit first and then
    // stepping would give 11.
    QTest::newRow("ReverbTime 0, PgUp") << 1 << 100 << 10 << 0 << pgUp << 10;
    QTest::newRow("ReverbTime 0, PgDn") << 1 << 100 << 10 << 0 << pgDn << 0;
    // Home raises the control here, since the lowest position lies above where it stands. Home and
    // End go to their limit from either side, as End does from 107 further down.
    QTest::newRow("ReverbTime 0, Home") << 1 << 100 << 10 << 0 << home << 1;
    QTest::newRow("ReverbTime 0, End") << 1 << 100 << 10 << 0 << end << 100;
    // A note value on a rate knob: lowering steps land in the range, raising ones keep it.
    QTest::newRow("note value, Up") << 0 << 100 << 10 << 107 << up << 107;
    // The clamped target, 100, would lie below 107, so a key meant to raise would lower the
    // control. Such a step is left out altogether, and the callback does not run.
    QTest::newRow("note value, PgUp") << 0 << 100 << 10 << 107 << pgUp << 107;
    QTest::newRow("note value, Down") << 0 << 100 << 10 << 107 << down << 100;
    // Counted from the real position: 107 - 10 = 97. Down in the row before works the same way,
    // but 106 is still beyond the limit and is clamped to 100.
    QTest::newRow("note value, PgDn") << 0 << 100 << 10 << 107 << pgDn << 97;
    QTest::newRow("note value, Home") << 0 << 100 << 10 << 107 << home << 0;
    QTest::newRow("note value, End") << 0 << 100 << 10 << 107 << end << 100;
    QTest::newRow("EQ slider far beyond, Down") << -20 << 20 << 10 << 235 << down << 20;
  }
  void keySteps() {
    QFETCH(int, lowP);
    QFETCH(int, highP);
    QFETCH(int, large);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    for (Kind kind : {Kind::Dial, Kind::Slider}) {
      // The value range equals the position range, so these rows depend on the step logic alone
      // and not on any conversion between position and value.
      auto c = Make(kind, lowP, highP, lowP, highP, large);
      c->SetPosition(start);
      Moves moves;
      moves.Watch(c.get());
      QTest::keyClick(c.get(), Qt::Key(key));
      QCOMPARE(c->Position(), expected);
      // Ties the callback to real movement: one call with the final position, or none where the
      // key changes nothing. A large step also counts as one move and does not report the
      // positions it passes.
      QCOMPARE(moves.positions, expected == start ? std::vector<int>{} : std::vector<int>{expected});
    }
  }

  void repeatedKeysRunTheCallbackOncePerStep() {
    auto c = Make(Kind::Dial, 0, 9, 0, 9, 5);
    Moves moves;
    moves.Watch(c.get());
    // Twelve presses from 0 on a range up to 9: nine of them move the knob, and the last three
    // find it at its limit and must stay silent.
    for (int i = 0; i < 12; ++i) QTest::keyClick(c.get(), Qt::Key_Up);
    QCOMPARE(moves.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }

  void otherKeysGoToTheParent() {
    QWidget parent;
    auto* c = new TAbDial(&parent);
    Moves moves;
    moves.Watch(c);
    // A key event starts out accepted, so finding it not accepted shows that the control passed it
    // on. Qt then offers it to the parent, which is how keys the knob has no use for reach the
    // window. A letter is used because a digit would open the value editor.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(c, &a);
    QVERIFY(!a.isAccepted());
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(c, &up);
    QVERIFY(up.isAccepted());
    QCOMPARE(moves.positions, std::vector<int>{1});
  }

  void errorInTheCallbackIsReportedAndStaysInside() {
    // Declared first, so that it collects every report made while the control handles input. The
    // controls catch a callback's exception during user input and hand over its text, since an
    // exception must not travel through Qt's event handling.
    ReportCapture capture;
    auto c = Make(Kind::Dial, 0, 100, 0, 100);
    c->OnValueChange = [](TAbPositionControl*) { throw std::runtime_error("Output port is not open"); };
    QTest::keyClick(c.get(), Qt::Key_Up);  // would end the test if it escaped
    // The position is stored before the callback runs and is not taken back when it throws. The
    // next key therefore steps on from 1, and Page Up reaches 11.
    QCOMPARE(c->Position(), 1);            // the control already shows the step
    QCOMPARE(capture.reports, std::vector<std::string>{"Output port is not open"});
    QTest::keyClick(c.get(), Qt::Key_PageUp);
    QCOMPARE(c->Position(), 11);
    QCOMPARE(capture.reports.size(), size_t(2));
  }

  // The counterpart of the test above: when code calls SetValue, the exception goes straight to
  // that caller and is not reported as well. The caller can handle it, and the user would
  // otherwise be told about the same failure twice.
  void errorFromCodeReachesTheCaller() {
    ReportCapture capture;
    auto c = Make(Kind::Slider, -20, 20, -20, 20);
    c->OnValueChange = [](TAbPositionControl*) { throw std::runtime_error("send failed"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c->SetValue(5));
    QVERIFY(capture.reports.empty());
  }

  // --- wheel ---------------------------------------------------------------------------------

  void wheelNotchesStepOnePositionEach() {
    for (Kind kind : {Kind::Dial, Kind::Slider}) {
      auto c = Make(kind, 0, 100, 0, 100);
      c->SetPosition(50);
      Moves moves;
      moves.Watch(c.get());
      // 120 is the wheel delta Qt gives for one notch. From 50 the three calls make one step up,
      // three up and one down: 51, then 52, 53, 54, then 53.
      SendWheel(c.get(), 120);
      SendWheel(c.get(), 360);  // three notches at once: three steps, three callbacks
      SendWheel(c.get(), -120);
      QCOMPARE(moves.positions, (std::vector<int>{51, 52, 53, 54, 53}));
    }
  }

  void wheelAccumulatesFineDeltas() {
    auto c = Make(Kind::Dial, 0, 100, 0, 100);
    Moves moves;
    moves.Watch(c.get());
    // High-resolution wheels and touchpads send parts of a notch. The control adds them up and
    // steps only when a whole 120 is reached: 40 and 40 do nothing, and the third 40 completes the
    // notch.
    SendWheel(c.get(), 40);
    SendWheel(c.get(), 40);
    QVERIFY(moves.positions.empty());
    SendWheel(c.get(), 40);
    QCOMPARE(moves.positions, std::vector<int>{1});
    // The remainder survives a change of direction: 100 - 60 leaves 40, and 80 more makes 120, so
    // one step follows. If turning back cleared the remainder, the last 80 would fall short.
    SendWheel(c.get(), 100);  // 100 pending
    SendWheel(c.get(), -60);  // 40 pending
    SendWheel(c.get(), 80);   // a full notch
    QCOMPARE(moves.positions, (std::vector<int>{1, 2}));
  }

  void wheelStopsAtTheLimitsAndFromBeyondThem() {
    auto c = Make(Kind::Dial, 0, 100, 0, 100);
    c->SetPosition(99);
    Moves moves;
    moves.Watch(c.get());
    // Three notches, but only one position is left, so the callback runs once. The unused notches
    // are not saved up; if they were, the two notches down at the end of this test would be eaten
    // by them.
    SendWheel(c.get(), 360);
    QCOMPARE(moves.positions, std::vector<int>{100});
    c->SetPosition(107);
    // SetPosition runs the callback as well, so the 107 just recorded is removed before the wheel
    // is tested.
    moves.positions.clear();
    SendWheel(c.get(), 120);
    QVERIFY(moves.positions.empty());
    QCOMPARE(c->Position(), 107);
    // The first notch down brings the control from 107 to its limit, 100, and the second makes an
    // ordinary step to 99.
    SendWheel(c.get(), -240);
    QCOMPARE(moves.positions, (std::vector<int>{100, 99}));
  }

  void wheelErrorEndsTheRemainingNotches() {
    ReportCapture capture;
    auto c = Make(Kind::Slider, 0, 100, 0, 100);
    int calls = 0;
    c->OnValueChange = [&](TAbPositionControl*) {
      if (++calls == 2) throw std::runtime_error("Port gone");
    };
    // 600 is five notches. The second callback throws, so the loop stops with the control at 2 and
    // the other three notches are dropped. Carrying on could report the same broken port once per
    // notch.
    SendWheel(c.get(), 600);
    QCOMPARE(calls, 2);
    QCOMPARE(c->Position(), 2);
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
  }

  // --- mouse ---------------------------------------------------------------------------------

  void knobTurnsByVerticalDragOnePositionAtATime() {
    TAbDial dial;
    dial.resize(33, 57);
    dial.SetRange(0, 100, 0, 100);
    QCOMPARE(dial.cursor().shape(), Qt::CrossCursor);
    Moves moves;
    moves.Watch(&dial);
    const QPointF start(16, 40);
    Press(&dial, start);
    QVERIFY(moves.positions.empty());  // a press alone turns nothing
    // kDragSpan is the pointer travel that covers the whole range, so a quarter of it is 25 of 100
    // positions. Moving up raises the knob. Though this is a single mouse move, each position on
    // the way gets its own callback.
    DragTo(&dial, start - QPointF(0, TAbDial::kDragSpan / 4.0));
    std::vector<int> expected;
    for (int p = 1; p <= 25; ++p) expected.push_back(p);
    QCOMPARE(moves.positions, expected);
    DragTo(&dial, start - QPointF(0, TAbDial::kDragSpan * 2.0));  // far above: stops at the highest
    QCOMPARE(dial.Position(), 100);
    QCOMPARE(moves.positions.size(), size_t(100));
    // The distance is measured from the press and not from the overshoot: nine tenths of the span
    // means 90, however far above the pointer had been. On the way back 99 down to 90 add ten
    // calls to the hundred before.
    DragTo(&dial, start - QPointF(0, TAbDial::kDragSpan * 0.9));
    QCOMPARE(dial.Position(), 90);
    QCOMPARE(moves.positions.back(), 90);
    QCOMPARE(moves.positions.size(), size_t(110));
    Release(&dial, start);
    DragTo(&dial, start - QPointF(0, 50));  // no button held: nothing
    QCOMPARE(dial.Position(), 90);
  }

  void knobDragCoversAFewPositionsOverTheSameDistance() {
    TAbDial dial;
    dial.resize(33, 36);
    dial.SetRange(0, 9, 0, 9);
    Moves moves;
    moves.Watch(&dial);
    Press(&dial, QPointF(16, 30));
    // The span stays the same for a range of ten positions, so a full sweep of the pointer gives
    // nine steps, and each step takes a longer movement than on a 0 to 100 knob.
    DragTo(&dial, QPointF(16, 30 - TAbDial::kDragSpan));
    QCOMPARE(moves.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }

  void knobDragFromBeyondTheLimit() {
    TAbDial dial;
    dial.resize(33, 57);
    dial.SetRange(0, 100, 0, 100);
    dial.SetPosition(107);
    Moves moves;
    moves.Watch(&dial);
    Press(&dial, QPointF(16, 40));
    DragTo(&dial, QPointF(16, 20));  // upwards: it is drawn at the highest already
    QCOMPARE(dial.Position(), 107);
    QVERIFY(moves.positions.empty());
    // Two positions' worth of travel below the press point, plus 0.2 pixel so that rounding cannot
    // leave it short. The drag counts from the limit where the knob is drawn: it comes back to 100
    // and then goes down two. Counted from 107, it would end at 105, still out of range.
    DragTo(&dial, QPointF(16, 40 + 2 * TAbDial::kDragSpan / 100.0 + 0.2));
    QCOMPARE(moves.positions, (std::vector<int>{100, 99, 98}));
  }

  void knobDragEndsAtAnError() {
    ReportCapture capture;
    TAbDial dial;
    dial.resize(33, 57);
    int calls = 0;
    dial.OnValueChange = [&](TAbPositionControl*) {
      if (++calls == 3) throw std::runtime_error("Port gone");
    };
    Press(&dial, QPointF(16, 40));
    // This drag would pass many positions in one go. The third callback throws, which stops the
    // walk and ends the drag as a whole, so the move that follows no longer counts although the
    // button was never released.
    DragTo(&dial, QPointF(16, 0));
    DragTo(&dial, QPointF(16, -20));
    QCOMPARE(calls, 3);
    QCOMPARE(dial.Position(), 3);
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
  }

  void sliderClickInTheTrenchJumpsThenDrags() {
    TAbVSlider slider;
    slider.resize(42, 100);
    slider.SetRange(-20, 20, -20, 20);
    slider.SetSliderName(QStringLiteral("Hi-EQ"));
    QVERIFY(!slider.testAttribute(Qt::WA_SetCursor));  // the default cursor
    // Where the button stands at a position tells where a click means that position.
    const auto middle = [&](int position) {
      // Moves the slider as a side effect, so the heights are measured before Moves starts
      // watching. Half the button size is added as a fraction because QRect::center() would round
      // to a whole pixel.
      slider.SetPosition(position);
      return slider.ButtonRect().top() + TAbVSlider::kButtonSize / 2.0;
    };
    const double y10 = middle(10), y12 = middle(12), y20 = middle(20);
    // The call for -20 is evaluated last and leaves the slider at its lowest position, well away
    // from the spot clicked next. The press is then certain to hit the trench and not the button.
    QVERIFY(middle(-20) > y10 && y10 > y12 && y12 > y20);  // higher position, higher button
    Moves moves;
    moves.Watch(&slider);
    const QPointF click(slider.TrenchRect().center().x(), y10);
    Press(&slider, click);
    QCOMPARE(slider.Position(), 10);
    QCOMPARE(moves.positions, std::vector<int>{10});  // the jump is one change
    DragTo(&slider, QPointF(click.x(), y12));
    QCOMPARE(moves.positions, (std::vector<int>{10, 11, 12}));
    Release(&slider, QPointF(click.x(), y12));
    // The ends of the trench lie half a button or so beyond the middle of the button at its
    // limits, so these two clicks also check that the result is held inside the range.
    Press(&slider, QPointF(click.x(), slider.TrenchRect().top()));
    QCOMPARE(slider.Position(), 20);
    Release(&slider, QPointF(click.x(), 0));
    Press(&slider, QPointF(click.x(), slider.TrenchRect().bottom()));
    QCOMPARE(slider.Position(), -20);
    Release(&slider, QPointF(click.x(), 0));
  }

  void sliderPressOnTheButtonDoesNotJump() {
    TAbVSlider slider;
    slider.resize(17, 65);
    slider.SetShowValue(false);
    slider.SetRange(-20, -10, -20, -10);
    slider.SetPosition(-15);
    Moves moves;
    moves.Watch(&slider);
    const QRect button = slider.ButtonRect();
    // Pressing near the button's upper edge must not centre the button on the pointer. The drag
    // remembers where the button was gripped and counts movement from there.
    Press(&slider, QPointF(button.center().x(), button.top() + 1));  // off its centre
    QVERIFY(moves.positions.empty());
    DragTo(&slider, QPointF(button.center().x(), button.top() + 2));  // a pixel is no position
    QVERIFY(moves.positions.empty());
    // Far above the widget: the drag continues outside its area and stops at the highest position,
    // with one callback for every position passed.
    DragTo(&slider, QPointF(button.center().x(), -100));
    QCOMPARE(moves.positions, (std::vector<int>{-14, -13, -12, -11, -10}));
  }

  void sliderClickOnTheNameDoesNothing() {
    TAbVSlider slider;
    slider.resize(42, 86);
    slider.SetShowValue(false);
    slider.SetSliderName(QStringLiteral("Lo-M-Q"));
    slider.SetRange(-20, -15, -20, -15);
    slider.SetPosition(-20);
    Moves moves;
    moves.Watch(&slider);
    // The press lands in the bottom rows, where the name is drawn. What a drag does is settled at
    // the press, so moving up across the trench afterwards still changes nothing.
    Press(&slider, QPointF(21, 84));
    DragTo(&slider, QPointF(21, 0));
    QVERIFY(moves.positions.empty());
  }

  // --- typed values, the default, fine drags ---------------------------------------------------

  // What Enter in the value box does with a typed text: the nearest position, or a refusal that
  // gives the range and moves nothing.
  void typedValue_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("lowP");
    QTest::addColumn<int>("highP");
    QTest::addColumn<double>("lowV");
    QTest::addColumn<double>("highV");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");  // where it goes; the start, 3, where refused
    QTest::addColumn<QString>("problem");
    QTest::newRow("knob") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                          << ""
                          << "75" << 75 << "";
    QTest::newRow("highest") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                             << ""
                             << "100" << 100 << "";
    // Typed input is stricter than SetValue: code may set 107 on this range, but a typed number
    // beyond the limits is refused and not clamped. The message repeats the text as typed and
    // gives the range.
    QTest::newRow("above") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                           << ""
                           << "101" << 3 << "101 is out of range: 0 to 100.";
    QTest::newRow("below") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                           << ""
                           << "-1" << 3 << "-1 is out of range: 0 to 100.";
    QTest::newRow("no number") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                               << ""
                               << "loud" << 3 << "\"loud\" is no number: type one from 0 to 100.";
    QTest::newRow("empty") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                           << ""
                           << "" << 3 << "\"\" is no number: type one from 0 to 100.";
    QTest::newRow("between steps: nearest") << Kind::Dial << 0 << 100 << 0.0 << 100.0 << "##0"
                                            << ""
                                            << "41.6" << 42 << "";
    QTest::newRow("negative range") << Kind::Dial << -50 << 50 << -50.0 << 50.0 << "##0"
                                    << ""
                                    << "-12" << -12 << "";
    QTest::newRow("half steps") << Kind::Dial << 0 << 80 << 0.0 << 40.0 << "#0.0"
                                << ""
                                << "2.5" << 5 << "";
    // 2.3 at 0.5 per position is 4.6 positions, which goes to 5. The box will then show 2.5, the
    // nearest value the control can hold.
    QTest::newRow("half steps, off a step") << Kind::Dial << 0 << 80 << 0.0 << 40.0 << "#0.0"
                                            << ""
                                            << "2.3" << 5 << "";
    // The limits in the message are written in the control's own format, hence 0.0 and 40.0 here.
    // Where a unit is set, as in the last slider row, it follows the upper limit.
    QTest::newRow("half steps, above") << Kind::Dial << 0 << 80 << 0.0 << 40.0 << "#0.0"
                                       << ""
                                       << "40.5" << 3 << "40.5 is out of range: 0.0 to 40.0.";
    // The unit may be typed after the number, with or without a space, and is removed before the
    // number is read. This lets a user copy the way the box shows its value.
    QTest::newRow("with its unit") << Kind::Slider << -20 << 20 << -20.0 << 20.0 << "##0"
                                   << "dB"
                                   << "-5 dB" << -5 << "";
    QTest::newRow("unit, no space") << Kind::Slider << -20 << 20 << -20.0 << 20.0 << "##0"
                                    << "dB"
                                    << "7dB" << 7 << "";
    QTest::newRow("slider above") << Kind::Slider << -20 << 20 << -20.0 << 20.0 << "##0"
                                  << "dB"
                                  << "21" << 3 << "21 is out of range: -20 to 20 dB.";
  }
  void typedValue() {
    QFETCH(Kind, kind);
    QFETCH(int, lowP);
    QFETCH(int, highP);
    QFETCH(double, lowV);
    QFETCH(double, highV);
    QFETCH(QString, format);
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(QString, problem);
    auto c = Make(kind, lowP, highP, lowV, highV);
    // Both sizes leave room for the value box, in which the editor opens.
    c->resize(kind == Kind::Dial ? QSize(33, 57) : QSize(42, 100));
    c->SetValueFormat(format);
    c->SetUnit(unit);
    c->SetPosition(3);
    Moves moves;
    moves.Watch(c.get());
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c.get()));
    c->OpenValueEditor();
    QLineEdit* edit = c->ValueEditor();
    QVERIFY(edit && edit->isVisible());
    QCOMPARE(edit->text(), c->ValueText());  // the box's value, selected, to type over
    QVERIFY(edit->hasSelectedText());
    // Cleared explicitly so that the row with the empty text really submits nothing; typing no
    // characters over the selection would leave the old value in place and accept it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(c->Position(), position);
    QCOMPARE(c->EditProblem(), problem);
    if (problem.isEmpty()) {
      // One change, straight to the value, and the box shows it again.
      QCOMPARE(moves.positions, position == 3 ? std::vector<int>{} : std::vector<int>{position});
      QVERIFY(!c->Editing());
    } else {
      QVERIFY(moves.positions.empty());
      QVERIFY(c->Editing());  // left open to put right
      QTest::keyClick(edit, Qt::Key_Escape);
      QVERIFY(!c->Editing());
      QCOMPARE(c->Position(), 3);
    }
  }

  // How an edit starts and ends without a change: Escape, leaving it; how it starts: a click on
  // the value box, F2, or a digit typed on the focused control.
  void valueBoxEditStartsAndEnds() {
    TAbDial dial;
    dial.resize(33, 57);
    dial.SetRange(0, 100, 0, 100);
    dial.SetPosition(20);
    Moves moves;
    moves.Watch(&dial);
    dial.show();
    // Waits for the window to be active and not just visible, since the checks on keyboard focus
    // below have no meaning in a window without it.
    QVERIFY(QTest::qWaitForWindowActive(&dial));
    const QPointF box = QRectF(dial.ValueBoxRect()).center();
    // The editor opens on a press and release at the same spot. The press alone cannot decide
    // this, because it may also be the start of a drag, as the last part of this test shows.
    Press(&dial, box);
    Release(&dial, box);
    QVERIFY(dial.Editing());
    // The typed 99 must be thrown away by Escape. The later comparison proves it: the next Up key
    // steps from 20 to 21, and that is the first move recorded.
    QTest::keyClicks(dial.ValueEditor(), QStringLiteral("99"));
    QTest::keyClick(dial.ValueEditor(), Qt::Key_Escape);
    QVERIFY(!dial.Editing());
    QVERIFY(dial.hasFocus());  // back on the knob, whose keys step again
    QTest::keyClick(&dial, Qt::Key_Up);
    QCOMPARE(moves.positions, std::vector<int>{21});

    QTest::keyClick(&dial, Qt::Key_F2);
    QVERIFY(dial.Editing());
    // The arrow must not travel from the edit to the knob beneath it, as unhandled keys normally
    // go on to the parent widget; the knob would then move while a number is being typed.
    QTest::keyClick(dial.ValueEditor(), Qt::Key_Up);  // an arrow in the edit steps nothing
    QCOMPARE(dial.Position(), 21);
    dial.setFocus();  // leaving the edit
    QVERIFY(!dial.Editing());

    // The digit that opens the editor replaces the old value and becomes the first character. The
    // following 0 makes it 60, and Enter on the number pad confirms just as Return does.
    QTest::keyClick(&dial, Qt::Key_6);
    QVERIFY(dial.Editing());
    QCOMPARE(dial.ValueEditor()->text(), QStringLiteral("6"));
    QTest::keyClick(dial.ValueEditor(), Qt::Key_0);
    QTest::keyClick(dial.ValueEditor(), Qt::Key_Enter);
    QCOMPARE(moves.positions, (std::vector<int>{21, 60}));

    // A drag that starts on the box turns the knob and opens nothing.
    Press(&dial, box);
    DragTo(&dial, box - QPointF(0, 10));
    Release(&dial, box - QPointF(0, 10));
    QVERIFY(!dial.Editing());
    QVERIFY(dial.Position() > 60);
  }

  // A menu shortcut of the window works while the edit has the keys (Ctrl+Z would otherwise be
  // the edit's own undo); the cut key cuts, as in any text field, also where a menu item has it.
  void menuShortcutsComeBeforeTheEdit() {
    QWidget window;
    auto* dial = new TAbDial(&window);
    dial->resize(33, 57);
    int undone = 0, exited = 0;
    auto* undo = new QAction(&window);
    // Both actions are added to the window itself, so their shortcuts apply whichever child has
    // the focus. A line edit normally claims such keys for itself before shortcuts are looked at.
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    window.addAction(undo);
    connect(undo, &QAction::triggered, [&] { ++undone; });
    auto* exit = new QAction(&window);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    window.addAction(exit);
    connect(exit, &QAction::triggered, [&] { ++exited; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    dial->OpenValueEditor(QStringLiteral("42"));
    // Gives the edit something of its own to undo: 42 becomes 4. If Ctrl+Z went to the edit, the
    // text would be 42 again, so the check on the text shows who received the key.
    QTest::keyClick(dial->ValueEditor(), Qt::Key_Backspace);
    QTest::keyClick(dial->ValueEditor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone, 1);
    QCOMPARE(dial->ValueEditor()->text(), QStringLiteral("4"));  // the edit's own undo did not run
    dial->ValueEditor()->selectAll();
    QTest::keyClick(dial->ValueEditor(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(exited, 0);
    QCOMPARE(dial->ValueEditor()->text(), QString());  // cut
  }

  void noValueBoxNoEdit() {
    TAbVSlider slider;
    slider.resize(17, 65);
    slider.SetShowValue(false);
    slider.SetRange(20, 232, 20, 232);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // With the value box hidden, none of the three ways into the editor may open it: a digit, F2,
    // or a click at the top of the widget.
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_5);
    QTest::keyClick(&slider, Qt::Key_F2);
    Press(&slider, QPointF(8, 1));
    Release(&slider, QPointF(8, 1));
    QVERIFY(!slider.Editing());
  }

  void typedValueErrorIsReportedOnce() {
    ReportCapture capture;
    TAbDial dial;
    dial.resize(33, 57);
    dial.OnValueChange = [](TAbPositionControl*) { throw std::runtime_error("Port gone"); };
    dial.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dial));
    dial.OpenValueEditor(QStringLiteral("30"));
    // The handler's failure is reported once and the editor closes, because the text itself was
    // valid. Only a refused text keeps the editor open. Closing it moves the focus, and that must
    // not submit the value a second time.
    QTest::keyClick(dial.ValueEditor(), Qt::Key_Return);
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
    QVERIFY(!dial.Editing());
  }

  // A double-click sets the default the owner gives, as one change; without one it does nothing.
  void doubleClickSetsTheDefault_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("knob's dial") << Kind::Dial << QPointF(16, 40);
    // The first click in the trench jumps there, as a click does; the second sets the default.
    QTest::newRow("slider's trench") << Kind::Slider << QPointF(21, 30);
  }
  void doubleClickSetsTheDefault() {
    QFETCH(Kind, kind);
    QFETCH(QPointF, at);
    auto c = kind == Kind::Dial ? Make(kind, 0, 100, 0, 100) : Make(kind, -20, 20, -20, 20);
    c->resize(kind == Kind::Dial ? QSize(33, 57) : QSize(42, 100));
    const int start = kind == Kind::Dial ? 10 : -10;
    const double fallback = kind == Kind::Dial ? 50.0 : 0.0;
    std::vector<int> clicked;  // what the click alone does
    // Asked of the slider beforehand, so the expected jump follows its real geometry and no number
    // is fixed here. On the knob a click moves nothing, and the list stays empty.
    if (kind == Kind::Slider) clicked.push_back(static_cast<TAbVSlider*>(c.get())->PositionAtY(at.y()));
    c->SetPosition(start);
    Moves seen;
    seen.Watch(c.get());
    DoubleClick(c.get(), at);
    QCOMPARE(seen.positions, clicked);  // no default given: the clicks only
    c->SetPosition(start);
    seen.positions.clear();
    // DefaultValue is a function, so the owner can answer at the time of the double-click. It
    // returns an optional, which leaves room for the answer that there is no default at the
    // moment.
    c->DefaultValue = [fallback]() -> std::optional<double> { return fallback; };
    DoubleClick(c.get(), at);
    // The cast to a position works because both ranges map one to one. The slider is expected to
    // make two moves, the click's jump and then 0; the knob makes one, to 50.
    clicked.push_back(static_cast<int>(fallback));
    QCOMPARE(seen.positions, clicked);
    QVERIFY(!c->Editing());
  }

  // With Shift a drag goes a quarter as fast, and never more than a position a pixel: the tempo
  // slider (213 positions on 17 x 65) then moves one BPM a pixel. Pressing or letting go of
  // Shift mid-drag goes on from where the control stands.
  void shiftDragIsFine() {
    TAbDial dial;
    dial.resize(33, 57);
    dial.SetRange(0, 100, 0, 100);
    Moves moves;
    moves.Watch(&dial);
    const QPointF start(16, 40);
    ShiftPress(&dial, start);
    ShiftDragTo(&dial, start - QPointF(0, TAbDial::kDragSpan / 4.0));
    // A quarter of the speed makes 32 pixels count as 8, and 8 of 128 is 6.25 positions, so the
    // knob stands at 6.
    QCOMPARE(dial.Position(), 6);  // 32 pixels: a quarter of 25
    DragTo(&dial, start - QPointF(0, TAbDial::kDragSpan / 4.0 + TAbDial::kDragSpan / 10.0));
    QCOMPARE(dial.Position(), 16);  // Shift let go: 12.8 more pixels at the full rate
    Release(&dial, start);
    // Checks the whole path, including the moment Shift is released: each callback is exactly one
    // position above the last, so the change of speed causes neither a jump nor a step back.
    for (std::size_t i = 1; i < moves.positions.size(); ++i) QCOMPARE(moves.positions[i] - moves.positions[i - 1], 1);

    // 212 steps on a slider only 65 pixels high are more than three positions a pixel at full
    // speed, so single values cannot be reached without Shift. This is the case the limit of one
    // position a pixel is for.
    TAbVSlider tempo;
    tempo.resize(17, 65);
    tempo.SetShowValue(false);
    tempo.SetRange(20, 232, 20, 232);
    tempo.SetPosition(100);
    Moves bpm;
    bpm.Watch(&tempo);
    const QRect button = tempo.ButtonRect();
    const QPointF grip(button.center().x(), button.center().y());
    ShiftPress(&tempo, grip);
    for (int pixel = 1; pixel <= 12; ++pixel) {
      ShiftDragTo(&tempo, grip - QPointF(0, pixel));
      QCOMPARE(tempo.Position(), 100 + pixel);
    }
    QCOMPARE(bpm.positions.size(), std::size_t(12));
    // Shift let go: the button stays where it is and follows the pointer from there.
    DragTo(&tempo, grip - QPointF(0, 12));
    QCOMPARE(tempo.Position(), 112);
    DragTo(&tempo, grip - QPointF(0, 13));
    // One more pixel now moves more than one position, which shows that the full rate is back.
    QVERIFY(tempo.Position() > 113);
    Release(&tempo, grip);
  }

  void disabledTakesNoUserInput() {
    for (Kind kind : {Kind::Dial, Kind::Slider}) {
      auto c = Make(kind, 0, 100, 0, 100);
      c->resize(42, 100);
      c->SetPosition(50);
      c->setEnabled(false);
      Moves moves;
      moves.Watch(c.get());
      QTest::keyClick(c.get(), Qt::Key_Up);
      SendWheel(c.get(), 120);
      // This point lies inside both kinds at the size set above, and the drag runs over the full
      // height, so an enabled control would have had every chance to react.
      Press(c.get(), QPointF(21, 95));
      DragTo(c.get(), QPointF(21, 0));
      Release(c.get(), QPointF(21, 0));
      QVERIFY(moves.positions.empty());
      c->SetValue(60);  // but a refresh moves it
      QCOMPARE(moves.positions, std::vector<int>{60});
    }
  }

  // --- look ----------------------------------------------------------------------------------

  void knobMarkSweepsAndIsDrawnAtTheNearerEnd() {
    QWidget host;
    auto* dial = new TAbDial(&host);
    dial->setGeometry(0, 0, 33, 57);
    dial->SetBackground(QColor(0x00, 0x59, 0x84));
    dial->SetRange(0, 100, 0, 100);
    host.resize(40, 60);
    host.show();
    const QPointF centre = QRectF(dial->DialRect()).center();
    // Finds the mark by its colour and returns its offset from the middle of the dial, with y
    // growing downwards. If no mark is found, the far-off point (999, 999) fails the checks on low
    // and mid, and for high it fails the check on symmetry.
    auto markAt = [&](int position) {
      dial->SetPosition(position);
      const ColourSpot spot = FindColour(Grab(dial), kGreen);
      return spot.count > 0 ? spot.centre - centre : QPointF(999, 999);
    };
    const QPointF low = markAt(0), mid = markAt(50), high = markAt(100);
    QVERIFY(low.x() < -3 && low.y() > 3);                                           // lower left
    QVERIFY(std::abs(mid.x()) < 1 && mid.y() < -3);                                 // straight up
    QVERIFY(high.x() > 3 && high.y() > 3);                                          // lower right
    QVERIFY(std::abs(low.x() + high.x()) < 1 && std::abs(low.y() - high.y()) < 1);  // 270 degrees, symmetric

    dial->SetShowValue(false);  // the box shows the stored value; the dial itself must not differ
    dial->SetPosition(100);
    // The pictures at 100 and 107 must be identical, not merely similar: beyond the limit the mark
    // stays at the end of its sweep. The second half does the same below a range that starts at 1.
    const QImage atHighest = Grab(dial);
    dial->SetPosition(107);
    QCOMPARE(Grab(dial), atHighest);
    dial->SetRange(1, 100, 1, 100);
    dial->SetPosition(1);
    const QImage atLowest = Grab(dial);
    dial->SetPosition(0);
    QCOMPARE(Grab(dial), atLowest);
  }

  void indicatorColour_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("state");  // 0 no focus, 1 focus, 2 disabled
    QTest::addColumn<QColor>("colour");
    QTest::newRow("knob without focus") << Kind::Dial << 0 << kGreen;
    QTest::newRow("knob with focus") << Kind::Dial << 1 << kRed;
    QTest::newRow("knob disabled") << Kind::Dial << 2 << kGray;
    QTest::newRow("slider without focus") << Kind::Slider << 0 << kGreen;
    QTest::newRow("slider with focus") << Kind::Slider << 1 << kRed;
    QTest::newRow("slider disabled") << Kind::Slider << 2 << kGray;
  }
  void indicatorColour() {
    QFETCH(Kind, kind);
    QFETCH(int, state);
    QFETCH(QColor, colour);
    QWidget host;
    host.resize(120, 120);
    auto* other = new TAbDial(&host);  // somewhere for the focus to be
    other->setGeometry(60, 0, 33, 57);
    // The cast gives both branches a common type; pointers to two different derived classes would
    // not convert to each other in a conditional expression.
    TAbPositionControl* c =
        kind == Kind::Dial ? static_cast<TAbPositionControl*>(new TAbDial(&host)) : new TAbVSlider(&host);
    c->setGeometry(0, 0, 42, 100);
    c->SetBackground(QColor(0x52, 0x52, 0x52));
    c->SetRange(0, 100, 0, 100);
    c->SetPosition(50);
    QVERIFY(ShowActive(&host));
    // Where the mark or the button stands, found on the enabled control without focus.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // The reference picture gives the place of the indicator. The same pixel is then read again in
    // the state under test, which works because neither focus nor disabling moves the mark or the
    // button.
    const ColourSpot plain = FindColour(Grab(c), kGreen);
    QVERIFY(plain.count > 4);
    if (state == 1) {
      c->setFocus();
      QTRY_VERIFY(c->hasFocus());
    }
    if (state == 2) c->setEnabled(false);
    const QImage image = Grab(c);
    QCOMPARE(QColor(image.pixel(plain.centre.toPoint())), colour);
    // The other state colours must be absent from the whole picture, so no part of the indicator
    // may keep its old colour. When the control is disabled, this covers both red and green.
    for (const QColor& wrong : {kRed, kGreen})
      if (wrong != colour) QCOMPARE(FindColour(image, wrong).count, 0);
    QCOMPARE(c->IndicatorColour(), colour);
  }

  void sliderButtonFollowsThePosition() {
    TAbVSlider slider;
    slider.resize(42, 100);
    slider.SetBackground(QColor(0x00, 0x59, 0x59));
    slider.SetRange(-20, 20, -20, 20);
    auto buttonY = [&](int position) {
      slider.SetPosition(position);
      return FindColour(Grab(&slider), kGreen).centre.y();
    };
    const double low = buttonY(-20), mid = buttonY(0), high = buttonY(20);
    QVERIFY(low > mid && mid > high);
    // The middle position is drawn halfway between the two ends, within a pixel, so the travel is
    // even and centred.
    QVERIFY(std::abs((low + high) / 2 - mid) < 1);
    QCOMPARE(buttonY(235), high);  // beyond the limit: drawn at the nearer end
    QCOMPARE(buttonY(-40), low);
    // The pointer stands on the scale at the button's height.
    slider.SetPosition(0);
    // The search is limited to the scale, with two rows added above and below, so that nothing of
    // the same colour elsewhere in the slider can count as the pointer.
    const ColourSpot pointer =
        FindColour(Grab(&slider), slider.PointerColour(), slider.ScaleRect().adjusted(0, -2, 0, 2));
    QVERIFY(pointer.count > 0);
    QVERIFY(std::abs(pointer.centre.y() - mid) < 1.5);
  }

  void sliderScaleHasItsSteps_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("subSteps");
    QTest::addColumn<QColor>("tick");
    QTest::addColumn<QColor>("pointer");
    // Ten steps with two sub-steps each make 20 intervals and so 21 ticks, of which 11 are long.
    // With the lowest one hidden, 20 and 10 remain to be counted. The second row has 5 intervals
    // and 6 ticks, all long.
    QTest::newRow("EQ sliders") << QSize(42, 86) << 10 << 2 << kGray << QColor(0x80, 0, 0);
    QTest::newRow("AmpMicSet, MainBMP") << QSize(17, 65) << 5 << 1 << QColor(0xC0, 0xC0, 0xC0) << QColor(0, 0xFF, 0);
  }
  void sliderScaleHasItsSteps() {
    QFETCH(QSize, size);
    QFETCH(int, steps);
    QFETCH(int, subSteps);
    QFETCH(QColor, tick);
    QFETCH(QColor, pointer);
    TAbVSlider slider;
    slider.resize(size);
    slider.SetShowValue(false);
    slider.SetBackground(QColor(0x00, 0x59, 0x59));
    slider.SetScale(steps, subSteps, tick, pointer);
    slider.SetRange(0, 10, 0, 10);
    slider.SetPosition(0);  // the pointer covers the lowest tick
    const QImage image = Grab(&slider);
    const QRect scale = slider.ScaleRect();
    // Counts the rows in which one column of the picture has exactly the tick colour. At the left
    // edge of the scale every tick is met; near the right edge only the long ones reach that far.
    auto rowsWithTick = [&](int x) {
      int rows = 0;
      for (int y = 0; y < image.height(); ++y) rows += image.pixel(x, y) == tick.rgb();
      return rows;
    };
    QCOMPARE(rowsWithTick(scale.left()), steps * subSteps);  // every tick but the covered one
    QCOMPARE(rowsWithTick(scale.right() - 1), steps);        // long ticks only
    QVERIFY(FindColour(image, pointer, scale.adjusted(0, -2, 0, 2)).count > 0);
  }

  // The EQ sliders stand 42 wide and at most two pixels apart, so a name drawn wider than its
  // own slider runs into the next one ("Hi-M-EQLo-M-EQ").
  void sliderNameStaysInsideItsWidth_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole");
    for (const char* name : {"Hi-EQ", "Hi-M-EQ", "Lo-M-EQ", "Lo-EQ", "Hi-M-f", "Lo-M-f", "Hi-M-Q", "Lo-M-Q", "Level"})
      QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("far too long, elided") << QStringLiteral("Lo-Mid-Frequency") << false;
  }
  void sliderNameStaysInsideItsWidth() {
    QFETCH(QString, name);
    QFETCH(bool, whole);
    const QColor panel(0x00, 0x59, 0x59);
    TAbVSlider slider;
    slider.resize(42, 100);
    slider.SetBackground(panel);
    slider.SetRange(-20, 20, -20, 20);
    slider.SetSliderName(name);
    const QImage image = Grab(&slider);
    const QRect strip = slider.NameRect();
    QVERIFY(!strip.isEmpty());
    int ink = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Everything that is not the plain panel colour counts as ink, including the faint edge
        // pixels of smoothed letters. The scan covers the full width of the widget, so ink outside
        // the name's own strip is found too.
        if (image.pixel(x, y) == panel.rgb()) continue;
        ++ink;
        // One column of tolerance beyond the margin on each side leaves room for such edge pixels.
        QVERIFY2(x >= TAbVSlider::kNameMargin - 1 && x <= image.width() - TAbVSlider::kNameMargin,
                 qPrintable(QStringLiteral("ink at column %1").arg(x)));
      }
    QVERIFY(ink > 0);
    // The EQ names are shown whole, narrower where they must be; only a name that even the
    // narrow face cannot hold is cut short.
    QCOMPARE(slider.NameText() == name, whole);
    // A name that was cut must end in the single ellipsis character, so that the user can see
    // something is missing.
    if (!whole) QVERIFY(slider.NameText().endsWith(QChar(0x2026)));
  }

  void fontsAreNamedExplicitly() {
    TAbDial dial;
    TAbVSlider slider;
    for (QWidget* w : {static_cast<QWidget*>(&dial), static_cast<QWidget*>(&slider)}) {
      // QFontInfo describes the font really in use after matching, while QFont would only repeat
      // what was asked for. A machine without Liberation Sans therefore fails here, as the drawing
      // would use a substitute with other widths.
      const QFontInfo info(w->font());
      QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
      QCOMPARE(info.pixelSize(), 11);
      QVERIFY(!info.fixedPitch());
    }
    // The suggested height depends on the value box: 57 with it and 36 without, so hiding the box
    // gives up 21 rows while the width stays the same.
    QCOMPARE(dial.sizeHint(), QSize(33, 57));
    dial.SetShowValue(false);
    QCOMPARE(dial.sizeHint(), QSize(33, 36));
  }
};

// Supplies main() with an application object and runs each private slot as a test, feeding it the
// rows of the slot with the same name plus _data. The generated moc code is included below it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PositionControlTest)
#include "PositionControlTest.moc"
