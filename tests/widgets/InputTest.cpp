// The pick-only list, the edit and the self-sizing label.
#include <QAbstractItemView>
#include <QClipboard>
#include <QFontInfo>
#include <QTest>
#include <stdexcept>

#include "editor/widgets/Fonts.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "WidgetTestSupport.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// The tests rely on the order and the count: "1.0" is item 6, "1/4" is item 12, and 13 is the
// first index past the end. Thirteen items are also more than the eight that a dropped list shows,
// so it has to scroll.
const QStringList kNoteValues = {"4.0", "3.0", "8/3", "2.0", "1.5", "4/3", "1.0",
                                 "3/4", "2/3", "1/2", "3/8", "1/3", "1/4"};
// The background expected of both the list and the edit.
const QColor kListColour(0xFF, 0xFF, 0xD7);

// Collects the indices passed to OnChange. The handler keeps a pointer to this object, so a Picks
// must not be copied or moved to another place while its list can still run OnChange. An index
// that differs from the list's own ItemIndex() fails the test and is not recorded.
struct Picks {
  std::vector<int> indices;
  void Watch(TComboBox* list) {
    list->OnChange = [this](TComboBox* sender, int index) {
      QCOMPARE(sender->ItemIndex(), index);
      indices.push_back(index);
    };
  }
};

}  // namespace

class InputTest : public QObject {
  Q_OBJECT

 private slots:
  // --- list ----------------------------------------------------------------------------------

  void fillingAndSettingFromCodeRunNothing() {
    TComboBox list;
    Picks picks;
    picks.Watch(&list);
    list.SetItems(kNoteValues);
    QCOMPARE(list.count(), 13);
    QCOMPARE(list.ItemIndex(), -1);  // Qt alone would select the first item
    QCOMPARE(list.Text(), QString());
    list.SetItemIndex(6);
    QCOMPARE(list.Text(), QStringLiteral("1.0"));
    list.SetItemIndex(13);  // names no item: empty
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(list.Text(), QString());
    list.SetItemIndex(3);
    // Any index outside the items counts as none: -6 reads back as -1, just as 13 did.
    list.SetItemIndex(-6);
    QCOMPARE(list.ItemIndex(), -1);
    // Selects an item again so that the empty text below has something to clear.
    list.SetItemIndex(3);
    list.SetText(QString());  // what a knob does to its tempo list
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(list.Text(), QString());
    // A text is looked up among the items, so the selection moves to the matching index.
    list.SetText(QStringLiteral("1/4"));
    QCOMPARE(list.ItemIndex(), 12);
    list.SetItems({"ROOM 1", "ROOM 2"});  // refilling empties it again
    QCOMPARE(list.ItemIndex(), -1);
    // Checked once at the end, so it covers all the calls above: filling, valid and invalid
    // indices, texts and refilling.
    QVERIFY(picks.indices.empty());
  }

  void isPickOnly() {
    TComboBox list;
    list.SetItems(kNoteValues);
    QVERIFY(!list.isEditable());
    QVERIFY(list.lineEdit() == nullptr);
    // Qt's pick-only combo box searches its items for typed text. No note value starts with 9, so
    // the selection stays empty; a digit such as 3 could find "3.0".
    QTest::keyClicks(&list, "9");  // no text can be typed in
    QCOMPARE(list.Text(), QString());
  }

  void userPickRunsOnChange() {
    QWidget host;
    auto* list = new TComboBox(&host);
    list->setGeometry(4, 4, 57, 21);
    list->SetItems(kNoteValues);
    Picks picks;
    picks.Watch(list);
    QVERIFY(ShowActive(&host));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);  // on the closed list: picks the next item
    // The list started with no selection, at -1, so the first step down reaches item 0.
    QCOMPARE(picks.indices, std::vector<int>{0});
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    // The highlight starts at item 0, and two steps take it to item 2. Return makes the pick, and
    // index 1 is missing from the recorded picks because moving through the open list reports
    // nothing.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(list->ItemIndex(), 2);
    QCOMPARE(picks.indices, (std::vector<int>{0, 2}));
  }

  void dropsEightItemsOfThirteenPixels() {
    QWidget host;
    auto* list = new TComboBox(&host);
    list->setGeometry(4, 4, 125, 21);
    list->SetItems(kNoteValues);
    QVERIFY(ShowActive(&host));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).height(), TComboBox::kItemHeight);
    // The list drops below the control as a scrolling list of eight, not the whole list.
    const int viewport = view->viewport()->height();
    // At 13 pixels an item, eight items need 104 pixels and nine need 117. The bounds leave room
    // for a few spare pixels but not for a ninth whole item; all thirteen would take 169.
    QVERIFY2(viewport >= 8 * 13 && viewport < 9 * 13, qPrintable(QString::number(viewport)));
    QVERIFY(view->window()->geometry().top() >= list->mapToGlobal(QPoint(0, 0)).y());
    list->hidePopup();
  }

  void listLook() {
    QWidget host;
    auto* list = new TComboBox(&host);
    list->setGeometry(0, 0, 97, 21);
    list->SetItems({"ROOM 1", "ROOM 2"});
    QCOMPARE(list->sizeHint().height(), TComboBox::kHeight);
    host.resize(100, 30);
    host.show();
    const QImage image = Grab(list);
    // No item is selected after SetItems, so there is no text at the sampled points and they show
    // the bare background.
    QCOMPARE(QColor(image.pixel(6, 10)), kListColour);
    QCOMPARE(QColor(image.pixel(40, 3)), kListColour);
    QCOMPARE(list->maxVisibleItems(), 8);
  }

  // A list paints through a shared styled list until it is first dropped, and itself after: in
  // every state it shows the same pixels as a list with the style sheet of its own.
  void listPaintsAsAListWithItsOwnStyleSheet_data() {
    // Each row with a drop repeats an earlier row with the same index, enabled state and focus, so
    // both ways of painting are compared in the same state.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("an item shown") << 1 << true << false << false;
    QTest::newRow("no item") << -1 << true << false << false;
    QTest::newRow("disabled") << 2 << false << false << false;
    QTest::newRow("with the focus") << 0 << true << true << false;
    QTest::newRow("after a drop") << 1 << true << false << true;
    QTest::newRow("disabled after a drop") << 2 << false << false << true;
    QTest::newRow("with the focus after a drop") << 0 << true << true << true;
  }
  void listPaintsAsAListWithItsOwnStyleSheet() {
    QFETCH(int, index);
    QFETCH(bool, enabled);
    QFETCH(bool, focused);
    QFETCH(bool, dropped);
    QWidget host;
    host.resize(240, 40);
    auto* list = new TComboBox(&host);
    auto* reference = new QComboBox(&host);
    reference->setEditable(false);
    reference->setFont(SansSerifFont(11));
    // The reference is a plain QComboBox carrying the same style sheet, font and number of visible
    // items. A change to the look of TComboBox that goes beyond StyleSheet() has to be repeated
    // here.
    reference->setStyleSheet(TComboBox::StyleSheet());
    reference->setMaxVisibleItems(TComboBox::kVisibleItems);
    const QStringList items = {"HALL 1", "4/3", "Mic Setting: CENT"};
    // The cast gives both elements the same type, without which the braced list cannot be deduced.
    for (QComboBox* each : {static_cast<QComboBox*>(list), reference}) {
      each->addItems(items);
      // Has to follow addItems: Qt selects the first item when an empty box is filled, which would
      // undo the -1 of the row without an item.
      each->setCurrentIndex(index);
      each->setEnabled(enabled);
    }
    list->setGeometry(4, 4, 97, 21);
    // The same size and the same y as the list, since the pictures are compared pixel by pixel.
    reference->setGeometry(120, 4, 97, 21);
    QVERIFY(ShowActive(&host));
    if (dropped) {
      list->showPopup();
      QTRY_VERIFY(list->view()->isVisible());
      list->hidePopup();
      // Waits for the list to close, so that the picture shows the control at rest after its first
      // drop.
      QTRY_VERIFY(!list->view()->isVisible());
    }
    // Focuses and grabs one box at a time. Only one widget can hold the focus, so giving it to
    // both before taking the pictures would leave the first one painted without it.
    auto shown = [&](QComboBox* each) {
      if (focused) each->setFocus();
      return Grab(each);
    };
    const QImage ours = shown(list);
    const QImage expected = shown(reference);
    // The loops below run over the size of one picture and index both, so the sizes must agree
    // first.
    QCOMPARE(ours.size(), expected.size());
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x)
        if (ours.pixel(x, y) != expected.pixel(x, y))
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3; a list with its own style sheet shows %4")
                               .arg(x)
                               .arg(y)
                               .arg(QColor(ours.pixel(x, y)).name(), QColor(expected.pixel(x, y)).name())));
  }

  void pickErrorIsReported() {
    ReportCapture capture;
    TComboBox list;
    list.SetItems(kNoteValues);
    list.OnChange = [](TComboBox*, int) { throw std::runtime_error("Port gone"); };
    QTest::keyClick(&list, Qt::Key_Down);
    // The pick stands even though its handler threw: the error is reported and the selection is
    // not rolled back.
    QCOMPARE(list.ItemIndex(), 0);
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
  }

  // --- edit ----------------------------------------------------------------------------------

  void setTextEndsAtTheFirstNul_data() {
    // The last column counts the OnChange calls, which depend on the text after the cut. "Le"
    // followed by a NUL is cut to "Le", equal to what the edit held, so nothing runs; a NUL in
    // front empties "Lead", which counts as one change.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    // Appended as a QChar because a QString made from a C string literal would itself end at the
    // NUL.
    const QChar nul(0);
    QTest::newRow("plain") << ""
                           << "Lead"
                           << "Lead" << 1;
    QTest::newRow("the same text") << "Lead"
                                   << "Lead"
                                   << "Lead" << 0;
    QTest::newRow("a NUL appended") << "Le" << QString("Le") + nul << "Le" << 0;
    QTest::newRow("text after a NUL") << "" << QString("AB") + nul + "CD"
                                      << "AB" << 1;
    QTest::newRow("NUL first") << "Lead" << QString(nul) + "X"
                               << "" << 1;
    QTest::newRow("empty") << "Lead"
                           << ""
                           << "" << 1;
    QTest::newRow("Latin-1 above 127") << "" << QString(QChar(0xE9)) << QString(QChar(0xE9)) << 1;
  }
  void setTextEndsAtTheFirstNul() {
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(QString, after);
    QFETCH(int, changes);
    TEdit edit;
    // Done before the handler is attached, so the starting text is not counted.
    edit.SetText(before);
    int calls = 0;
    edit.OnChange = [&](TEdit* sender) {
      QCOMPARE(sender->Text(), after);
      ++calls;
    };
    edit.SetText(written);
    QCOMPARE(edit.Text(), after);
    QCOMPARE(calls, changes);
  }

  // The refresh writes the name a character at a time; a code 0 drops out and the next
  // character follows what remains.
  void nameBuiltACharacterAtATime() {
    TEdit edit;
    edit.SetMaxLength(13);
    int calls = 0;
    edit.OnChange = [&](TEdit*) { ++calls; };
    // The edit is already empty, so this runs no OnChange. The three calls counted below come from
    // "A", "AB" and the final text with U+00E9; the code 0 leaves "A" as it was.
    edit.SetText(QString());
    for (int code : {int('A'), 0, int('B'), 0xE9}) edit.SetText(edit.Text() + QChar(code));
    QCOMPARE(edit.Text(), QString("AB") + QChar(0xE9));
    QCOMPARE(calls, 3);
  }

  void setTextErrorReachesTheCaller() {
    ReportCapture capture;
    TEdit edit;
    edit.OnChange = [](TEdit*) { throw std::runtime_error("send failed"); };
    // A change made from code has a caller who can deal with the failure, so the exception passes
    // through SetText and nothing is reported. Typing, tested next, has no such caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, edit.SetText(QStringLiteral("X")));
    QVERIFY(capture.reports.empty());
  }

  void typingRunsOnChangeUnderTheGuard() {
    ReportCapture capture;
    TEdit edit;
    edit.SetMaxLength(13);
    std::vector<QString> seen;
    edit.OnChange = [&](TEdit* sender) {
      // Recorded before the throw, so "Cr" appears in the list. The character stays in the edit
      // despite the error, and the next key continues from it to "Cru".
      seen.push_back(sender->Text());
      if (sender->Text() == QLatin1String("Cr")) throw std::runtime_error("Port gone");
    };
    QTest::keyClicks(&edit, "Cru");
    QCOMPARE(seen, (std::vector<QString>{"C", "Cr", "Cru"}));
    QCOMPARE(capture.reports, std::vector<std::string>{"Port gone"});
    QTest::keyClicks(&edit, "nch Lead Tone");  // 16 in all, 13 kept
    QCOMPARE(edit.Text(), QStringLiteral("Crunch Lead T"));
  }

  void latin1Validator_data() {
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("plain, checked") << true << "Drive"
                                    << "Drive";
    QTest::newRow("Latin-1 letter, checked") << true << QString("Caf") + QChar(0xE9) << QString("Caf") + QChar(0xE9);
    // A paste is taken or refused as a whole: the 5 is not kept when the euro sign beside it is
    // outside Latin-1.
    QTest::newRow("euro sign, checked") << true << QString("5") + QChar(0x20AC) << "";
    // Differs from SetText, which would keep the part before the NUL.
    QTest::newRow("NUL, checked") << true << QString("a") + QChar(0) + "b"
                                  << "";
    QTest::newRow("euro sign, unchecked") << false << QString("5") + QChar(0x20AC) << QString("5") + QChar(0x20AC);
  }
  void latin1Validator() {
    QFETCH(bool, latin1);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    TEdit edit;
    edit.SetLatin1Only(latin1);
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QCOMPARE(edit.Text(), after);
  }

  void typedCharacterOutsideLatin1IsRefused() {
    TEdit edit;
    edit.SetLatin1Only(true);
    int calls = 0;
    edit.OnChange = [&](TEdit*) { ++calls; };
    QTest::keyClicks(&edit, "A");
    // The character travels as the text of the event, with key code 0, since the euro sign is
    // outside what a char literal for keyClicks can carry.
    QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
    QApplication::sendEvent(&edit, &euro);
    QKeyEvent eAcute(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xE9)));
    QApplication::sendEvent(&edit, &eAcute);
    QCOMPARE(edit.Text(), QString("A") + QChar(0xE9));
    // One call for "A" and one for U+00E9. The refused euro sign changes nothing and so runs no
    // OnChange.
    QCOMPARE(calls, 2);
  }

  void readOnlyEditTakesNoTyping() {
    TEdit edit;
    edit.SetReadOnly(true);
    // Read-only stops the user but not the program: this text still gets in, and the typed 7 does
    // not.
    edit.SetText(QStringLiteral("0"));
    int calls = 0;
    edit.OnChange = [&](TEdit*) { ++calls; };
    QTest::keyClicks(&edit, "7");
    QCOMPARE(edit.Text(), QStringLiteral("0"));
    QCOMPARE(calls, 0);
  }

  void editLook() {
    QWidget host;
    auto* edit = new TEdit(&host);
    edit->setGeometry(0, 0, 121, 19);
    QCOMPARE(edit->sizeHint().height(), TEdit::kHeight);
    host.resize(130, 30);
    host.show();
    // The middle of an edit of 121 by 19 that holds no text, so the pixel shows the background.
    QCOMPARE(QColor(Grab(edit).pixel(60, 9)), kListColour);
    const QFontInfo info(edit->font());
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(info.pixelSize(), 11);
  }

  // --- label ---------------------------------------------------------------------------------

  void labelKeepsItsLeftEdgeAndGrows() {
    QWidget panel;
    auto* label = new TLabel(QStringLiteral("Mic Setting: CENT"), &panel);
    label->move(443, 56);
    const int wide = label->width();
    // The label takes the size of its text on construction, without a layout or a call to
    // adjustSize here.
    QCOMPARE(label->size(), label->sizeHint());
    label->SetText(QStringLiteral("Mic Setting: 1"));
    QCOMPARE(label->pos(), QPoint(443, 56));
    const int narrow = label->width();
    QVERIFY(narrow < wide);
    label->setText(QStringLiteral("Mic Setting: 10"));  // through the QLabel name, too
    QCOMPARE(label->pos(), QPoint(443, 56));
    QVERIFY(label->width() > narrow);
    QCOMPARE(label->size(), label->sizeHint());
    label->setFont(ImpactFont());
    QCOMPARE(label->size(), label->sizeHint());
    // The title font is 23 pixels in size, so the label must have grown in height along with the
    // font change.
    QVERIFY(label->height() >= 23);
  }

  void wrappedLabelKeepsItsBox() {
    QWidget panel;
    auto* label = new TLabel(&panel);
    // Fixes the box at 27 by 28. Texts set afterwards wrap inside it, where a plain label would
    // resize to fit them.
    label->SetWrapped(27, 28);
    label->SetText(QStringLiteral("Feed back"));
    QCOMPARE(label->size(), QSize(27, 28));
    QVERIFY(label->wordWrap());
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    label->SetText(QStringLiteral("High Cut"));
    QCOMPARE(label->size(), QSize(27, 28));
  }

  void labelLooksThroughToThePanel() {
    QWidget panel;
    panel.resize(100, 40);
    panel.setAutoFillBackground(true);
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, QColor(0x52, 0x52, 0x52));
    panel.setPalette(colours);
    auto* label = new TLabel(QStringLiteral("Tone"), &panel);
    label->move(10, 10);
    panel.show();
    const QImage image = Grab(&panel);
    const QRect inside = label->geometry();
    bool silverInk = false;
    int panelColour = 0;
    // A label's geometry() is in its parent's coordinates, the same as those of the panel's
    // picture. QRect's bottom() and right() name the last row and column inside, hence the <=.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c(image.pixel(x, y));
        // Accepts neutral grays from 0xB1 to 0xC0: silver, with a little room for smoothed letter
        // edges. White and the panel's 0x52 both fall outside.
        silverInk |= c.red() > 0xB0 && c.red() <= 0xC0 && c.green() == c.red() && c.blue() == c.red();
        panelColour += c == QColor(0x52, 0x52, 0x52);
      }
    QVERIFY(silverInk);
    // More than half of the label's area must show the exact panel colour, which a background
    // painted by the label would cover.
    QVERIFY(panelColour > inside.width() * inside.height() / 2);
    const QFontInfo info(label->font());
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(info.pixelSize(), 11);
  }

  void titleFontIsTheNarrowBoldItalic() {
    // The function is named for one font, but the family that must be matched is another, and it
    // has to be installed for this to pass.
    const QFontInfo info(ImpactFont());
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans Narrow"));
    QVERIFY(info.bold());
    QVERIFY(info.italic());
    QCOMPARE(info.pixelSize(), 23);
  }
};

// The test class is defined in this source file, so its moc output has to be included below for
// the slots to be found and linked.
QTEST_MAIN(InputTest)
#include "InputTest.moc"
