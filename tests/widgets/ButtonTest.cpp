// The colour button (caption colour by face, embossed when disabled, mouse and Space clicks) and
// the up-down (limits, no wrap, buddy text, clicks, arrow keys ignored).
#include <QFontInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <stdexcept>

#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TUpDown.h"
#include "WidgetTestSupport.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// Darkest and lightest pixel of the caption's area, away from the button's edges.
struct Extremes {
  // Both fields hold sums of red, green and blue, from 0 for black to 765 for white. They start at
  // the wrong ends so that the first pixel scanned replaces both.
  int darkest = 255 * 3;
  int lightest = 0;
};
// Skips a margin of three pixels on each side. An image of 41 by 21 is scanned over x 3 to 37 and
// y 3 to 17, while one with six pixels or fewer in either direction yields the starting values,
// with darkest above lightest.
Extremes CaptionExtremes(const QImage& image) {
  Extremes e;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x) {
      const QColor c(image.pixel(x, y));
      const int sum = c.red() + c.green() + c.blue();
      e.darkest = std::min(e.darkest, sum);
      e.lightest = std::max(e.lightest, sum);
    }
  return e;
}

}  // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the suffix then runs once per row.
class ButtonTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows fit one rule: a face is light when at least two of its three channels reach 128.
  // Purple (128, 0, 128) is therefore light, while lime (0, 255, 0) is dark although it looks
  // bright, so a weighted brightness formula would not do in its place.
  void lightFace_data() {
    QTest::addColumn<QColor>("face");
    QTest::addColumn<bool>("light");
    QTest::newRow("silver") << QColor(0xC0, 0xC0, 0xC0) << true;
    QTest::newRow("light yellow") << QColor(0xFF, 0xFF, 0x80) << true;
    QTest::newRow("orange") << QColor(0xFF, 0x80, 0x40) << true;
    QTest::newRow("purple") << QColor(0x80, 0x00, 0x80) << true;
    QTest::newRow("lime") << QColor(0x00, 0xFF, 0x00) << false;
    QTest::newRow("just below on two") << QColor(0x7F, 0xFF, 0x7F) << false;
    QTest::newRow("128 counts as not below") << QColor(0x80, 0x80, 0x7F) << true;
    QTest::newRow("black") << QColor(0, 0, 0) << false;
  }
  // Checks the static rule and the colour a button derives from it, so the two cannot drift apart.
  void lightFace() {
    QFETCH(QColor, face);
    QFETCH(bool, light);
    TColor95Button button;
    button.SetColor(face);
    QCOMPARE(TColor95Button::IsLight(face), light);
    QCOMPARE(button.CaptionColour(), light ? QColor(Qt::black) : QColor(Qt::white));
  }

  void captionDrawnBlackOrWhiteOrEmbossed_data() {
    QTest::addColumn<QColor>("face");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("ink");  // "black", "white" or "embossed"
    QTest::newRow("black on silver") << QColor(0xC0, 0xC0, 0xC0) << true << "black";
    QTest::newRow("black on orange") << QColor(0xFF, 0x80, 0x40) << true << "black";
    QTest::newRow("white on lime") << QColor(0x00, 0xFF, 0x00) << true << "white";
    QTest::newRow("embossed on silver") << QColor(0xC0, 0xC0, 0xC0) << false << "embossed";
    QTest::newRow("embossed on lime") << QColor(0x00, 0xFF, 0x00) << false << "embossed";
  }
  void captionDrawnBlackOrWhiteOrEmbossed() {
    QFETCH(QColor, face);
    QFETCH(bool, enabled);
    QFETCH(QString, ink);
    TColor95Button button;
    button.resize(41, 21);
    button.SetColor(face);
    button.setEnabled(enabled);
    // Taken after the colour and the enabled state are set and before the caption, so that the
    // caption is the only difference between this picture and the next.
    const Extremes blank = CaptionExtremes(Grab(&button));  // the face alone
    button.SetCaption(QStringLiteral("Off"));
    const Extremes e = CaptionExtremes(Grab(&button));
    if (ink == QLatin1String("black")) {
      // A sum below 60 means less than 20 per channel on average, which takes a nearly black
      // pixel. The lightest pixel must be the same as on the blank face, so a shadow beside the
      // letters would fail here.
      QVERIFY2(e.darkest < 60, qPrintable(QString::number(e.darkest)));
      QCOMPARE(e.lightest, blank.lightest);
    } else if (ink == QLatin1String("white")) {
      // Mirrors the black case: above 720 of 765 is nearly white, and nothing darker than the bare
      // face may appear.
      QVERIFY2(e.lightest > 3 * 240, qPrintable(QString::number(e.lightest)));
      QCOMPARE(e.darkest, blank.darkest);
    } else {
      // A white shadow under gray letters: lighter than the face, but never black.
      QVERIFY(e.lightest > 3 * 240);
      // Pure lime sums to just 255, so the bound of 180 has to stay below that for the face itself
      // to pass.
      QVERIFY2(e.darkest > 3 * 60, qPrintable(QString::number(e.darkest)));
      const QImage image = Grab(&button);
      bool grayInk = false;
      for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
          const QColor c(image.pixel(x, y));
          // Each channel must lie between 109 and 147. The sum used above could not tell gray from
          // a colour: (128, 128, 128) and (255, 128, 1) both add up to 384. Plain silver does not
          // pass, being 64 away on each channel.
          grayInk |= std::abs(c.red() - 0x80) < 20 && std::abs(c.green() - 0x80) < 20 && std::abs(c.blue() - 0x80) < 20;
        }
      QVERIFY(grayInk);
    }
  }

  void faceIsAGradientOfItsColour() {
    TColor95Button button;
    button.resize(41, 21);
    button.SetColor(QColor(0xFF, 0x80, 0x40));
    const QImage image = Grab(&button);
    // Column 20 is the middle of the 41 pixels, and rows 2 and 18 lie just inside the upper and
    // lower edges. The nominal colour is expected near the bottom, with the lighter end at the
    // top.
    const QColor top(image.pixel(20, 2)), bottom(image.pixel(20, 18));
    QVERIFY(top != bottom);
    QVERIFY(top.lightness() > bottom.lightness());
    QVERIFY(std::abs(bottom.red() - 0xFF) < 8 && std::abs(bottom.green() - 0x80) < 24 &&
            std::abs(bottom.blue() - 0x40) < 24);
  }

  void clicksByMouseAndSpace() {
    QWidget host;
    auto* button = new TColor95Button(&host);
    button->setGeometry(4, 4, 41, 21);
    int clicks = 0;
    button->OnClick = [&](TColor95Button* sender) {
      // A failing QCOMPARE returns from the lambda only, so the click is then not counted either.
      QCOMPARE(sender, button);
      ++clicks;
    };
    QVERIFY(ShowActive(&host));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(clicks, 1);
    Press(button, QPointF(20, 10));  // pressed here, let go elsewhere: no click
    // x 80 lies outside the button, which is 41 pixels wide.
    DragTo(button, QPointF(80, 10));
    Release(button, QPointF(80, 10));
    QCOMPARE(clicks, 1);
    button->setFocus();
    // A widget gets the keyboard focus only in an active window, hence ShowActive above, and the
    // focus may arrive late, hence the polling.
    QTRY_VERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks, 2);
    // Return must not act as a click, unlike Space.
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(clicks, 2);
    button->SetCaption(QStringLiteral("On"));  // from code: nothing runs
    button->SetColor(QColor(0, 0xFF, 0));
    QCOMPARE(clicks, 2);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(clicks, 2);
  }

  // Covers the keyboard and the mouse path. An exception must not travel through Qt's event
  // dispatch, so it has to end up as a report, and the second report shows that a failed click
  // leaves the button working.
  void clickErrorIsReported() {
    ReportCapture capture;
    TColor95Button button;
    button.resize(41, 21);
    button.OnClick = [](TColor95Button*) { throw std::runtime_error("Port gone"); };
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(capture.reports, (std::vector<std::string>{"Port gone", "Port gone"}));
  }

  void buttonFont() {
    TColor95Button button;
    // QFontInfo describes the font that was really matched, not the one asked for, so this fails
    // on a machine where Liberation Sans is not installed.
    const QFontInfo info(button.font());
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(info.pixelSize(), 11);
    QCOMPARE(button.sizeHint(), QSize(41, 21));
  }

  // --- up-down -------------------------------------------------------------------------------

  void upDownArrows_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << 0 << 8 << 3 << true << 4;
    QTest::newRow("down") << 0 << 8 << 3 << false << 2;
    QTest::newRow("no wrap from 8") << 0 << 8 << 8 << true << 8;
    QTest::newRow("no wrap from 0") << 0 << 8 << 0 << false << 0;
    QTest::newRow("to the highest") << 0 << 8 << 7 << true << 8;
    // One step down from 12 would be 11, still above the maximum, so the position lands on 8.
    QTest::newRow("beyond, towards the range") << 0 << 8 << 12 << false << 8;
    // Clamping here would move the position down on a click on the up arrow, so it stays at 12 and
    // no click is reported.
    QTest::newRow("beyond, away from the range") << 0 << 8 << 12 << true << 12;
    QTest::newRow("own limits, at the top") << 2 << 5 << 5 << true << 5;
    QTest::newRow("own limits, at the bottom") << 2 << 5 << 2 << false << 2;
    QTest::newRow("own limits, inside") << 2 << 5 << 3 << true << 4;
  }
  void upDownArrows() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);
    QLineEdit buddy;
    TUpDown upDown;
    upDown.resize(15, 19);
    upDown.SetRange(minimum, maximum);
    upDown.SetBuddy(&buddy);
    upDown.SetPosition(start);
    std::vector<int> clicks;
    // Records the position as seen from inside the handler, which shows that it has already
    // changed when OnClick runs.
    upDown.OnClick = [&](TUpDown* sender) { clicks.push_back(sender->Position()); };
    // With a height of 19, y 3 falls on the up arrow and y 16 on the down arrow.
    QTest::mouseClick(&upDown, Qt::LeftButton, Qt::NoModifier, up ? QPoint(7, 3) : QPoint(7, 16));
    QCOMPARE(upDown.Position(), expected);
    QCOMPARE(buddy.text(), QString::number(expected));
    // OnClick runs only if the position changed: a click at a limit is silent.
    QCOMPARE(clicks, expected == start ? std::vector<int>{} : std::vector<int>{expected});
  }

  void upDownFromCodeRunsNothing() {
    QLocale::setDefault(QLocale(QLocale::German));  // a group separator would show as "1.234"
    QLineEdit buddy;
    buddy.setReadOnly(true);
    TUpDown upDown;
    int clicks = 0;
    upDown.OnClick = [&](TUpDown*) { ++clicks; };
    upDown.SetBuddy(&buddy);
    // Attaching the buddy writes the current position into it at once, without waiting for a
    // change.
    QCOMPARE(buddy.text(), QStringLiteral("0"));
    upDown.SetPosition(5);
    QCOMPARE(buddy.text(), QStringLiteral("5"));
    upDown.SetPosition(1234);  // kept, never clamped
    QCOMPARE(upDown.Position(), 1234);
    QCOMPARE(buddy.text(), QStringLiteral("1234"));
    QCOMPARE(clicks, 0);
    // The default locale belongs to the whole process, so the tests that run later would otherwise
    // format numbers the German way.
    QLocale::setDefault(QLocale::c());
  }

  void upDownIgnoresArrowKeys() {
    QWidget host;
    auto* upDown = new TUpDown(&host);
    upDown->SetPosition(4);
    int clicks = 0;
    upDown->OnClick = [&](TUpDown*) { ++clicks; };
    // Sent by hand so that the accepted flag can be read afterwards. Qt hands a key event that
    // stays unaccepted on to the parent widget.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(upDown, &up);
    QVERIFY(!up.isAccepted());
    QTest::keyClick(upDown, Qt::Key_Down);
    QCOMPARE(upDown->Position(), 4);
    QCOMPARE(clicks, 0);
  }

  void upDownClickErrorIsReported() {
    ReportCapture capture;
    TUpDown upDown;
    upDown.resize(15, 19);
    upDown.OnClick = [](TUpDown*) { throw std::runtime_error("Port gone"); };
    QTest::mouseClick(&upDown, Qt::LeftButton, Qt::NoModifier, QPoint(7, 3));
    // The step from 0 to 1 is made before the handler runs and is not taken back when the handler
    // throws.
    QCOMPARE(upDown.Position(), 1);
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
  }

  void upDownDisabledTakesNoClick() {
    QWidget host;
    auto* upDown = new TUpDown(&host);
    upDown->setGeometry(0, 0, 15, 19);
    int clicks = 0;
    upDown->OnClick = [&](TUpDown*) { ++clicks; };
    host.show();
    upDown->setEnabled(false);
    // The same point on an enabled up-down would move it from 0 to 1, so a position of 0 shows
    // that the click was dropped.
    QTest::mouseClick(upDown, Qt::LeftButton, Qt::NoModifier, QPoint(7, 3));
    QCOMPARE(upDown->Position(), 0);
    QCOMPARE(clicks, 0);
  }
};

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(ButtonTest)
#include "ButtonTest.moc"
