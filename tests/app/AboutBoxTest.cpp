// The about box and the error report as the user sees them.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/ErrorReport.h"
#include "protocol/ErrorGuard.h"
#include "protocol/MidiSender.h"

using namespace corvan;

class AboutBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void drawsItsElements() {
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Corvan"));
    QCOMPARE(box.size(), QSize(303, 148));
    QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(box.Label1->text(), QStringLiteral("Corvan Basic Guitar Editor"));
    QCOMPARE(box.Label1->pos(), QPoint(16, 12));
    QCOMPARE(box.Label1->font().pointSize(), 10);
    QCOMPARE(box.OKButton->geometry(), QRect(210, 102, 55, 25));
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(box.Version->text(), QStringLiteral("Version " CORVAN_VERSION));
  }

  // The label is sized when the box is shown, to the whole of its text.
  void shownItsLabelHoldsItsWholeText() {
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.Label1->size(), box.Label1->sizeHint());
    QVERIFY(box.Label1->width() >= QFontMetrics(box.Label1->font()).horizontalAdvance(box.Label1->text()));
    QCOMPARE(box.Label1->pos(), QPoint(16, 12));
    // The version stands below the title, whole, and clear of the button.
    QVERIFY(box.Version->width() >= QFontMetrics(box.Version->font()).horizontalAdvance(box.Version->text()));
    QVERIFY(box.Version->geometry().top() >= box.Label1->geometry().bottom());
    QVERIFY(!box.Version->geometry().intersects(box.OKButton->geometry()));
  }

  void okClosesWithFocusOnIt() {
    TAboutBox box;
    bool hadFocus = false;
    QTimer::singleShot(0, &box, [&] {
      hadFocus = box.focusWidget() == box.OKButton;
      QTest::keyClick(box.OKButton, Qt::Key_Space);
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(hadFocus);
  }

  // Escape, on the button or on the box, leaves it open; OK then closes it.
  void escapeLeavesItOpen() {
    TAboutBox box;
    QList<bool> visible;
    QTimer::singleShot(0, &box, [&] {
      QTest::keyClick(box.OKButton, Qt::Key_Escape);
      visible << box.isVisible();
      QTest::keyClick(&box, Qt::Key_Escape);
      visible << box.isVisible();
      box.OKButton->click();
    });
    // A box that Escape closed would end exec before OK; one left open ends by the watchdog.
    QTimer::singleShot(10000, &box, [&] { box.done(-1); });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(visible, (QList<bool>{true, true}));
  }

  void errorReportHasTitleTextAndFullStop() {
    auto box = MakeErrorReport(QStringLiteral("File not found"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Corvan Editor"));
    QCOMPARE(box->text(), QStringLiteral("File not found."));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void guardShowsTheReportAndGoesOn() {
    InstallErrorReport();
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = box->windowTitle() + QLatin1Char('|') + box->text();
      box->accept();
    });
    bool after = false;
    Guarded([] { throw EmidioutputError("MIDI output refused the message"); });
    after = true;
    QVERIFY(after);
    QCOMPARE(shown, QStringLiteral("Corvan Editor|MIDI output refused the message."));
  }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
