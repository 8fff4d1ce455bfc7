// The window as built from the catalogue: frame, menu, panels and their colours on a grab,
// every control and label at its place, fonts, the start state, keyboard and wheel steps.
#include <cmath>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <string_view>

#include "editor/ButtonLooks.h"
#include "editor/Catalogue.h"
#include "editor/widgets/TAbVSlider.h"
#include "editor/ZoomSteps.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {
// Where a widget stands in the window's client area.
QRect InClient(QWidget* widget, QWidget* client) { return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size()); }
// The result of FindPanel is used at once, so the name has to be that of a panel in the catalogue.
QColor PanelColour(const char* panel) { return QColor(FindPanel(panel)->colour); }
}  // namespace

// Each test body builds its own WindowFixture, so window, session and recorded messages start
// fresh for every test and every data row; the clipboard is the one thing shared, and the test
// that reads it sets it first. A slot ending in _data fills the table for the slot of the same
// name, and the columns are fetched by name. Some expectations are computed from the catalogue,
// which shows that the window follows it, and others are literal numbers, which pin the
// catalogue's own content. FormCreate is called where the window's outer size or its bars matter.
class WindowLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void frame();
  void menu();
  void noTwoControlsOverlap();
  void menuShortcutsComeBeforeTheEdit_data();
  void menuShortcutsComeBeforeTheEdit();
  void cutKeyAndExitKeys_data();
  void cutKeyAndExitKeys();
  void panelsOnTheGrab();
  void everyControlAtItsPlace();
  void labelsAtTheirPlaces_data();
  void labelsAtTheirPlaces();
  void fonts();
  void startButtons_data();
  void startButtons();
  void startPositions();
  void startTexts_data();
  void startTexts();
  void startVisibilityAndTags();
  void keyboardSteps_data();
  void keyboardSteps();
  void wheelStepsOnePositionANotch();
  void knobAtItsEndSendsNothingMore();
  void readOutGrowsToTheRight();
  void labelsTakeTheSizeAToolkitLabelGivesTheirText();
  void eqSliderNamesStayApart();
  void zoomScalesTheWholeWindow_data();
  void zoomScalesTheWholeWindow();
  void zoomFromTheMenu();
  void fittingZoom_data();
  void fittingZoom();
  void noticeIsAPartOfTheStatusLine();
};

namespace {
// Every widget of the client area (panels, controls, labels, the inner parts) with its place in
// its parent and its font's pixel size.
struct Look {
  QRect geometry;
  double font;  // pixels, or points for a control that keeps the desktop's font (the up-down)
  // Needed to compare whole maps with one QCOMPARE. The font size is compared exactly, so
  // returning to 100 % must restore the very same number.
  bool operator==(const Look&) const = default;
};
// A QFont holds its size either in pixels or in points, and pixelSize() is -1 for one set in
// points. A caption of 11 pixels gives 11; a font set in points gives its point size.
double FontSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }
// The search goes down through all levels, so the parts inside panels are taken too, each with a
// place relative to its own parent. Taken before and after a zoom, two such maps show any widget
// that was not put back.
QMap<QString, Look> Looks(TForm1& form) {
  QMap<QString, Look> looks;
  for (QWidget* widget : form.centralWidget()->findChildren<QWidget*>()) {
    // The object name is the key of the map, so nameless widgets would all fall on one entry and
    // overwrite each other.
    if (widget->objectName().isEmpty()) continue;
    looks.insert(widget->objectName(), {widget->geometry(), FontSize(widget->font())});
  }
  return looks;
}
// Halves round away from zero: 794 at 75 % is 595.5 and gives 596, while 531 at 75 % is 398.25 and
// gives 398. Dividing by 100.0 keeps the fraction that an integer division would drop before the
// rounding.
int Scaled(int pixels, int percent) { return static_cast<int>(std::lround(pixels * percent / 100.0)); }
}  // namespace

void WindowLayoutTest::zoomScalesTheWholeWindow_data() {
  QTest::addColumn<int>("percent");
  // 100 % is left out because it is the state the window is built in; the test returns to it at
  // the end of every row.
  for (const int percent : kZoomSteps)
    if (percent != 100) QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
}

// Each control, panel and caption at its place and size times the zoom, each font too, the
// window around them; and back at 100 % exactly as built.
void WindowLayoutTest::zoomScalesTheWholeWindow() {
  QFETCH(int, percent);
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  // The built state has to be recorded before SetZoom, since both the scaled expectations and the
  // final comparison at 100 % are taken from it.
  const QMap<QString, Look> built = Looks(form);
  const QSize sizeBuilt = form.size();
  const QFont lineBuilt = form.findChild<QLabel*>(QStringLiteral("StatusLine"))->font();
  const int lineHeightBuilt = form.findChild<QLabel*>(QStringLiteral("StatusLine"))->height();
  const int barBuilt = form.statusBar()->sizeHint().height();
  form.SetZoom(percent);
  QCOMPARE(form.Zoom(), percent);
  QCOMPARE(form.centralWidget()->size(), QSize(Scaled(794, percent), Scaled(531, percent)));
  // With empty margins OuterSize adds no window frame, so it has to equal the size the window
  // really took.
  QCOMPARE(form.size(), form.OuterSize(percent, QMargins()));
  // The status line's text and height follow the zoom; the bar around it is no taller.
  auto* line = form.findChild<QLabel*>(QStringLiteral("StatusLine"));
  // The line may carry a font in pixels or in points, depending on the desktop. Pixels are rounded
  // and kept at 1 or more, points are scaled with their fraction.
  const QFont lineFont = line->font();
  if (lineFont.pixelSize() > 0)
    QCOMPARE(lineFont.pixelSize(), std::max(1, Scaled(lineBuilt.pixelSize(), percent)));
  else
    QCOMPARE(lineFont.pointSizeF(), lineBuilt.pointSizeF() * percent / 100.0);
  // Both sides are truth values: below 100 % the line must be lower than built, above it must not
  // be. The exact height is left open because it comes from the font.
  QCOMPARE(line->height() < lineHeightBuilt, percent < 100);
  // What the bar adds around the label stays the same number of pixels at every zoom, so only the
  // label accounts for a change in the bar's height.
  QCOMPARE(form.statusBar()->sizeHint().height() - line->height(), barBuilt - lineHeightBuilt);
  // Only the panel area is scaled by the percentage. The two bars count with the height they ask
  // for now: at 150 % the panels take 797 pixels, 796.5 rounded, and the bars come on top.
  QCOMPARE(form.size().height(),
           Scaled(531, percent) + form.menuBar()->sizeHint().height() + form.statusBar()->sizeHint().height());
  // Showing the window runs its layout, which could still stretch or squeeze the panels, so their
  // size is checked a second time.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.centralWidget()->size(), QSize(Scaled(794, percent), Scaled(531, percent)));
  QCOMPARE(form.statusBar()->geometry().bottom(), form.height() - 1);
  // The label's place is relative to the bar, so it is moved by the bar's position to be compared
  // in the window's coordinates.
  QVERIFY(form.statusBar()->geometry().contains(line->geometry().translated(form.statusBar()->pos())));
  // Left, top, width and height are each rounded by themselves, as the expectation does. A knob of
  // 33 by 57 becomes 50 by 86 at 150 %, from 49.5 and 85.5. The places are relative to the
  // control's direct parent, so the panel's border does not enter here as it does in
  // everyControlAtItsPlace.
  for (const ControlSpec& row : Catalogue()) {
    QWidget* control = form.FindControl(QString::fromLatin1(row.Name()));
    QCOMPARE(control->geometry(), QRect(Scaled(row.left, percent), Scaled(row.top, percent), Scaled(row.width, percent),
                                        Scaled(row.height, percent)));
    const double before = built.value(QString::fromLatin1(row.Name())).font;
    // The same split as for the status line: a control that keeps the desktop's font may be sized
    // in points, and its size is then not rounded. For a font in pixels the recorded number is
    // whole, so the cast loses nothing.
    const QFont font = control->font();
    if (font.pixelSize() > 0)
      QCOMPARE(font.pixelSize(), Scaled(static_cast<int>(before), percent));
    else
      QCOMPARE(font.pointSizeF(), before * percent / 100.0);
  }
  for (const PanelSpec& panel : Panels())
    QCOMPARE(form.FindControl(QString::fromLatin1(panel.name))->geometry(),
             QRect(Scaled(panel.left, percent), Scaled(panel.top, percent), Scaled(panel.width, percent),
                   Scaled(panel.height, percent)));
  // A caption sized to its text keeps its place times the zoom and grows with its font.
  QLabel* volume = w.Label("AmpVolCaption");
  // At 150 % the caption stands at 12, 92 with a font of 17 pixels, from 91.5 and 16.5. Its size
  // is not the old one times the zoom, but whatever its text needs in the new font.
  QCOMPARE(volume->pos(), QPoint(Scaled(8, percent), Scaled(61, percent)));
  QCOMPARE(volume->font().pixelSize(), Scaled(11, percent));
  QCOMPARE(volume->size(), volume->sizeHint());
  // This caption is wrapped in a fixed box, so unlike the one above its box is scaled: 30 by 28
  // becomes 45 by 42 at 150 %.
  QCOMPARE(w.Label("DelayTimeCaption")->size(), QSize(Scaled(30, percent), Scaled(28, percent)));
  // The slider's own measures grow with it.
  auto* eq = static_cast<TAbVSlider*>(w.Widget("HiEQ"));
  // The button's height is drawn by the slider itself and is not covered by the geometry checks.
  // Button and name must also still lie inside the slider, or they would be cut off.
  QCOMPARE(eq->ButtonRect().height(), Scaled(TAbVSlider::kButtonSize, percent));
  QVERIFY(eq->rect().contains(eq->ButtonRect()));
  QVERIFY(eq->rect().contains(eq->NameRect()));

  // The way back must start from the built measures and not from the rounded ones: a width of 33
  // is 17 at 50 %, and doubling that would give 34.
  form.SetZoom(100);
  QCOMPARE(Looks(form), built);
  QCOMPARE(form.size(), sizeBuilt);
  QCOMPARE(form.statusBar()->sizeHint().height(), barBuilt);
}

void WindowLayoutTest::zoomFromTheMenu() {
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  std::vector<int> told;
  // The listener writes into a local vector, so the checks below can tell how often it was called
  // as well as with what.
  form.SetZoomListener([&](int percent) { told.push_back(percent); });
  // Triggering the action stands for the user's choice in the menu, the case in which the listener
  // is told.
  form.findChild<QAction*>(QStringLiteral("Zoom150"))->trigger();
  QCOMPARE(form.Zoom(), 150);
  QCOMPARE(told, std::vector<int>{150});
  QVERIFY(form.findChild<QAction*>(QStringLiteral("Zoom150"))->isChecked());
  // The steps exclude each other, so the tick on 100 %, set at the start, has to go.
  QVERIFY(!form.findChild<QAction*>(QStringLiteral("Zoom100"))->isChecked());
  // From code: shown in the menu, nobody told; a percent that is no step is 100.
  form.SetZoom(75);
  QVERIFY(form.findChild<QAction*>(QStringLiteral("Zoom75"))->isChecked());
  // The same call shows two things: 110 falls back to 100 instead of to a neighbouring step, and
  // the listener's list below stays at its single entry.
  form.SetZoom(110);
  QCOMPARE(form.Zoom(), 100);
  QCOMPARE(told, std::vector<int>{150});
  // Zoomed, a knob still turns and sends.
  form.SetZoom(200);
  QTest::keyClick(w.Widget("AmpVol"), Qt::Key_Up);
  // The 200 here is the volume knob's address, not the zoom; the knob went from 0 to 1.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{200, 1}}));
}

// The largest step, at most the one wanted, at which the window and its frame fit the free area.
void WindowLayoutTest::fittingZoom_data() {
  QTest::addColumn<int>("wanted");
  QTest::addColumn<QSize>("room");
  QTest::addColumn<int>("fitting");
  // QT_SCALE_FACTOR=2 on 1600 x 1000: 800 x 500 of the window's pixels.
  QTest::newRow("scale 2 on 1600 x 1000") << 100 << QSize(800, 500) << 75;
  QTest::newRow("1366 x 768") << 100 << QSize(1366, 768) << 100;
  // The height decides: at 150 % the panels and the frame alone need 797 + 34 = 831 rows of 768,
  // while at 125 % they need 664 + 34 = 698, which leaves room for the bars.
  QTest::newRow("1366 x 768, 150 wanted") << 150 << QSize(1366, 768) << 125;
  // The width would allow 200 %, with 1588 + 8 = 1596 of 1600, but the height, 1062 + 34, does
  // not. Both directions have to be looked at.
  QTest::newRow("1600 x 1000, 200 wanted") << 200 << QSize(1600, 1000) << 150;
  // The wanted zoom is an upper limit, so free space never enlarges the window beyond it.
  QTest::newRow("large screen keeps what was wanted") << 125 << QSize(3840, 2160) << 125;
  // Even 50 % needs 397 by 266 for the panels alone. When nothing fits, the smallest step is still
  // the answer.
  QTest::newRow("tiny screen: the smallest") << 100 << QSize(300, 200) << 50;
}

void WindowLayoutTest::fittingZoom() {
  QFETCH(int, wanted);
  QFETCH(QSize, room);
  QFETCH(int, fitting);
  WindowFixture w;
  w.Form().FormCreate();
  // Left, top, right and bottom: the frame adds 8 to the width and 34 to the height, the top
  // holding the title bar.
  const QMargins frame(4, 30, 4, 4);
  QCOMPARE(w.Form().FittingZoom(wanted, room, frame), fitting);
  const QSize outer = w.Form().OuterSize(fitting, frame);
  // At the smallest step the window may be larger than the room, so fitting can be demanded only
  // above it.
  if (fitting > kZoomSteps.front()) QVERIFY(outer.width() <= room.width() && outer.height() <= room.height());
  QCOMPARE(w.Form().Zoom(), 100);  // asking changes nothing
}

// The notice is the status line's first part: the line stays shown, the window keeps its size,
// which counted the line already.
void WindowLayoutTest::noticeIsAPartOfTheStatusLine() {
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  const QSize before = form.size();
  QCOMPARE(form.OuterSize(100, QMargins()), before);
  form.ShowNotice(QStringLiteral("Zoom 100 % lowered to 75 %"));
  QCOMPARE(form.Notice(), QStringLiteral("Zoom 100 % lowered to 75 %"));
  // The separator belongs to the check: the notice comes first and the usual parts follow it
  // unchanged.
  QVERIFY2(form.StatusText().startsWith(QStringLiteral("Zoom 100 % lowered to 75 %   |   MIDI out: ")),
           qPrintable(form.StatusText()));
  // isHidden() is asked because the window is not shown in this test, and isVisible() would be
  // false for everything in it.
  QVERIFY(!form.findChild<QLabel*>(QStringLiteral("StatusLine"))->isHidden());
  // A message given to the status bar's own showMessage() would cover the ordinary widgets for a
  // time; an empty current message shows that the notice did not go that way.
  QCOMPARE(form.statusBar()->currentMessage(), QString());
  QCOMPARE(form.size(), before);
  QCOMPARE(form.centralWidget()->size(), QSize(794, 531));  // the panels stay as they are
  // An empty notice takes its separator with it, so the text starts with the port again.
  form.ShowNotice(QString());
  QVERIFY2(form.StatusText().startsWith(QStringLiteral("MIDI out: ")), qPrintable(form.StatusText()));
}

void WindowLayoutTest::frame() {
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  QCOMPARE(form.windowTitle(), QStringLiteral("Corvan Editor"));
  const Qt::WindowFlags flags = form.windowFlags();
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  // Equal limits make the window's size fixed: the user cannot drag it, and a zoom has to move
  // both limits.
  QCOMPARE(form.minimumSize(), form.maximumSize());
  QCOMPARE(form.centralWidget()->size(), QSize(794, 531));
  // The status line lies under the panels, which keep their area.
  QCOMPARE(form.size(), QSize(794, 531 + form.menuBar()->sizeHint().height() + form.statusBar()->sizeHint().height()));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.centralWidget()->size(), QSize(794, 531));
  // The panels begin right below the menu bar, with no gap or toolbar between.
  QCOMPARE(form.centralWidget()->y(), form.menuBar()->height());
  // Nothing scrolls: no scroll area anywhere in the window.
  QVERIFY(form.findChildren<QScrollArea*>().isEmpty());
}

// A control placed on top of another (a new knob's row at a taken place) hides one of them:
// every pair of controls of a panel is apart, the pair named where it is not.
void WindowLayoutTest::noTwoControlsOverlap() {
  WindowFixture w;
  std::vector<QWidget*> controls;
  // Widget() ends the whole run if a name is missing, so the vector holds no null pointers for the
  // loops below.
  for (const ControlSpec& row : Catalogue()) controls.push_back(w.Widget(row.Name()));
  QStringList overlaps;
  // The inner index starts after the outer one, so each pair is looked at once and no control is
  // compared with itself. Only controls of the same parent are compared, since their places are
  // relative to it and mean nothing across panels.
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
          controls[i]->geometry().intersects(controls[j]->geometry()))
        overlaps << controls[i]->objectName() + QStringLiteral(" and ") + controls[j]->objectName();
  // The design's own layout has these two share one column of pixels (282 + 42 and 323).
  QCOMPARE(overlaps.join(QStringLiteral(", ")), QStringLiteral("HiMidQ and LoMidQ"));
}

void WindowLayoutTest::menu() {
  WindowFixture w;
  TForm1& form = w.Form();
  // A native menu bar would live outside the window, and its height could not be part of the
  // window's size as frame() expects.
  QVERIFY(!form.menuBar()->isNativeMenuBar());
  QStringList menus;
  for (QAction* a : form.menuBar()->actions()) menus << a->text();
  QCOMPARE(menus, (QStringList{"File", "Edit", "Options", "Help"}));
  // Pairs the window's own member with what it should be. Going through the member and not through
  // a search by name also shows that the member points at the action in question.
  struct Item {
    QAction* action;
    const char* name;
    const char* caption;
    QKeySequence shortcut;
  };
  // An empty key sequence demands that the entry has no shortcut. For entries with two keys, the
  // one listed here is the first; the full lists of Exit and Redo are compared further down.
  const Item items[] = {
      {form.New, "New", "New", QKeySequence(QStringLiteral("Ctrl+N"))},
      {form.Open1, "Open1", "Open", QKeySequence(QStringLiteral("Ctrl+O"))},
      {form.PatchLibrary1, "PatchLibrary1", "Patch Library", QKeySequence(QStringLiteral("Ctrl+L"))},
      {form.Save1, "Save1", "Save", QKeySequence(QStringLiteral("Ctrl+S"))},
      {form.Saveas1, "Saveas1", "Save as ...", QKeySequence()},
      {form.SendPatch1, "SendPatch1", "Send Patch", QKeySequence()},
      {form.Exit1, "Exit1", "Exit", QKeySequence(QStringLiteral("Ctrl+X"))},
      {form.Undo1, "Undo1", "Undo", QKeySequence(QStringLiteral("Ctrl+Z"))},
      {form.Redo1, "Redo1", "Redo", QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
      {form.SetReference1, "SetReference1", "Set as Reference", QKeySequence()},
      {form.Compare1, "Compare1", "Compare", QKeySequence(QStringLiteral("Ctrl+B"))},
      {form.ShowDifferences1, "ShowDifferences1", "Show Differences", QKeySequence()},
      {form.MidiDevices, "MidiDevices", "Midi Devices", QKeySequence()},
      {form.DeviceMonitor, "DeviceMonitor", "Device Monitor", QKeySequence()},
      {form.About1, "About1", "About ...", QKeySequence()},
  };
  for (const Item& item : items) {
    QVERIFY(item.action);
    QCOMPARE(item.action->objectName(), QString::fromLatin1(item.name));
    QCOMPARE(item.action->text(), QString::fromLatin1(item.caption));
    QCOMPARE(item.action->shortcut(), item.shortcut);
  }
  QCOMPARE(form.OpenRecent->title(), QStringLiteral("Open Recent"));
  QCOMPARE(form.OpenRecent->objectName(), QStringLiteral("OpenRecent"));
  // The complete list in its order, so an added, moved or separating entry fails here. A submenu
  // stands in its parent's list as its menuAction().
  QCOMPARE(form.File1->actions(),
           (QList<QAction*>{form.New, form.Open1, form.OpenRecent->menuAction(), form.PatchLibrary1, form.Save1,
                            form.Saveas1, form.SendPatch1, form.Exit1}));
  QCOMPARE(form.Edit1->objectName(), QStringLiteral("Edit1"));
  QList<QAction*> editItems;
  // The Edit menu may have separators anywhere; only the order of its real entries is fixed.
  for (QAction* action : form.Edit1->actions())
    if (!action->isSeparator()) editItems << action;
  QCOMPARE(editItems, (QList<QAction*>{form.Undo1, form.Redo1, form.SetReference1, form.Compare1, form.ShowDifferences1,
                                       form.CopyBlock1->menuAction(), form.PasteBlock1->menuAction()}));
  // The device table's blocks, Main last, never the name.
  for (QMenu* blocks : {form.CopyBlock1, form.PasteBlock1}) {
    QStringList titles;
    for (const QAction* item : blocks->actions()) titles << item->text();
    QCOMPARE(titles, (QStringList{"Compressor", "WAH", "Pre-Amp", "EQ", "Noise Suppressor", "Delay", "Chorus", "Reverb",
                                  "Main"}));
  }
  QCOMPARE(form.CopyBlock1->title(), QStringLiteral("Copy Block"));
  QCOMPARE(form.PasteBlock1->title(), QStringLiteral("Paste Block"));
  // The order counts: shortcut() gives the first key of the list, and that is the one the table
  // above expects.
  QCOMPARE(form.Exit1->shortcuts(),
           (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Ctrl+Q"))}));
  QCOMPARE(form.Redo1->shortcuts(),
           (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
  QCOMPARE(form.Options->actions(),
           (QList<QAction*>{form.MidiDevices, form.DeviceMonitor, form.ZoomMenu->menuAction()}));
  QCOMPARE(form.ZoomMenu->title(), QStringLiteral("Zoom"));
  QStringList zooms;
  // A star marks the ticked step, so the one comparison below covers the captions, their order and
  // the fact that only 100 % is ticked at the start.
  for (QAction* item : form.ZoomMenu->actions())
    zooms << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
  QCOMPARE(zooms, (QStringList{"50 %", "75 %", "100 %*", "125 %", "150 %", "200 %"}));
  QCOMPARE(form.Help1->actions(), (QList<QAction*>{form.About1}));
}

void WindowLayoutTest::menuShortcutsComeBeforeTheEdit_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("key");
  QTest::newRow("Exit, Ctrl+Q") << "Exit1" << int(Qt::Key_Q);
  QTest::newRow("New, Ctrl+N") << "New" << int(Qt::Key_N);
  QTest::newRow("Open, Ctrl+O") << "Open1" << int(Qt::Key_O);
  QTest::newRow("Save, Ctrl+S") << "Save1" << int(Qt::Key_S);
}

void WindowLayoutTest::menuShortcutsComeBeforeTheEdit() {
  QFETCH(QString, action);
  QFETCH(int, key);
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  form.show();
  form.activateWindow();
  // A shortcut of the window works only while the window is active, so the key must not be sent
  // before that.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  TEdit* name = w.Edit("Patchname");
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Lead"));
  // With everything selected, a key that did get through to the edit would be able to replace or
  // remove the whole name, which makes it visible.
  name->selectAll();
  // Typing the name has sent messages already; they are dropped so that the check at the end sees
  // only what the shortcut caused.
  w.ClearSent();
  auto* target = form.findChild<QAction*>(action);
  // The spy has to be connected before the key is sent. A count of exactly one also rules out the
  // key being handled twice.
  QSignalSpy triggered(target, &QAction::triggered);
  QTest::keyClick(name, Qt::Key(key), Qt::ControlModifier);
  QCOMPARE(triggered.count(), 1);
  // The key did not reach the edit: nothing cut, nothing sent.
  QCOMPARE(name->Text(), QStringLiteral("Lead"));
  QVERIFY(w.Messages().empty());
}

// Ctrl+X cuts in the field the user types in, and is Exit's key everywhere else; Ctrl+Q is
// Exit's key everywhere.
void WindowLayoutTest::cutKeyAndExitKeys_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("exits");
  // The same key gives opposite results depending on the focus, so each pairing of field and key
  // has its own row.
  QTest::newRow("name edit, Ctrl+X cuts") << "Patchname" << int(Qt::Key_X) << false;
  QTest::newRow("name edit, Ctrl+Q exits") << "Patchname" << int(Qt::Key_Q) << true;
  QTest::newRow("knob, Ctrl+X exits") << "AmpVol" << int(Qt::Key_X) << true;
  QTest::newRow("knob, Ctrl+Q exits") << "AmpVol" << int(Qt::Key_Q) << true;
  QTest::newRow("list, Ctrl+X exits") << "AmpType" << int(Qt::Key_X) << true;
  // The position read-out is an edit too, but nobody types in it: nothing to cut.
  QTest::newRow("position edit, Ctrl+X exits") << "tAmpPos" << int(Qt::Key_X) << true;
}

void WindowLayoutTest::cutKeyAndExitKeys() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(bool, exits);
  WindowFixture w;
  TForm1& form = w.Form();
  form.FormCreate();
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  TEdit* name = w.Edit("Patchname");
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Lead"));
  name->selectAll();
  // The clipboard outlives the window and could still hold "Lead" from an earlier row. A known
  // text makes it clear whether this row cut anything.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QWidget* target = w.Widget(focus.toLatin1().constData());
  target->setFocus();
  // Confirms that the focus really moved, since the outcome depends on it. For the rows on the
  // name edit the target is the edit itself.
  QCOMPARE(QApplication::focusWidget(), target);
  w.ClearSent();
  QSignalSpy exited(form.Exit1, &QAction::triggered);
  QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
  QCOMPARE(exited.count(), exits ? 1 : 0);
  // When the key exits, the selected name must be untouched, the clipboard must keep its old text
  // and nothing may be sent, although the name edit still had a text that could be cut.
  if (exits) {
    QCOMPARE(name->Text(), QStringLiteral("Lead"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(w.Messages().empty());
  } else {
    // Cut: the name is on the clipboard and gone from the edit, and the emptied name is sent,
    // thirteen blanks.
    QCOMPARE(name->Text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Lead"));
    const std::vector<Sent> sent = w.Messages();
    // One message for each place of the name, also for an empty one. A blank is 32, which Decode
    // puts together from the two halves 2 and 0 as 2 * 16 + 0.
    QCOMPARE(int(sent.size()), kPatchNameLength);
    for (const Sent& s : sent) QCOMPARE(s.value, int(' '));
  }
}

void WindowLayoutTest::panelsOnTheGrab() {
  WindowFixture w;
  w.Form().FormCreate();
  QWidget* client = w.Form().centralWidget();
  // grab() draws the widgets into a picture without the window being shown.
  const QImage image = client->grab().toImage();
  // The picture's size is in device pixels, so this also makes sure that one of them is one pixel
  // of the layout; the coordinates used below rely on it.
  QCOMPARE(image.size(), QSize(794, 531));
  for (const PanelSpec& panel : Panels()) {
    auto* frame = w.Get<QFrame>(panel.name);
    QCOMPARE(InClient(frame, client), QRect(panel.left, panel.top, panel.width, panel.height));
    // Inside the border, at the lower left, where no control stands.
    const QPoint inside(panel.left + 3, panel.top + panel.height - 4);
    // The border is 2 pixels wide, so 3 from the left and 4 from the bottom is the second column
    // and the second row inside it.
    QCOMPARE(image.pixelColor(inside), QColor(panel.colour));
    // The sunken edge: darker above than the light edge below.
    const QColor upper = image.pixelColor(panel.left + panel.width / 2, panel.top);
    const QColor lower = image.pixelColor(panel.left + panel.width / 2, panel.top + panel.height - 1);
    QVERIFY2(upper.lightness() < lower.lightness(), panel.name);
  }
  // The panels tile the client area: no black shows at their meeting corners.
  for (const QPoint p : {QPoint(379, 79), QPoint(380, 80), QPoint(549, 239), QPoint(489, 418), QPoint(793, 530)})
    QVERIFY(image.pixelColor(p) != QColor(Qt::black));
  // A knob and a button drawn at their places.
  const QRect onButton = InClient(w.Widget("AmpOn"), client);
  QCOMPARE(onButton, QRect(2 + 746, 2 + 4, 41, 21));
  // It is enough that the button's middle differs from the panel's colour: that shows something
  // was painted there, whatever the button's own colour.
  QVERIFY(image.pixelColor(onButton.center()) != PanelColour("PreAmp"));
}

void WindowLayoutTest::everyControlAtItsPlace() {
  WindowFixture w;
  for (const ControlSpec& row : Catalogue()) {
    QWidget* control = w.Widget(row.Name());
    QWidget* panel = w.Widget(row.panel);
    const PanelSpec& p = *FindPanel(row.panel);
    // Checked apart from the place, since a control of another panel could happen to stand at
    // matching coordinates.
    QVERIFY2(panel->isAncestorOf(control), row.Name());
    // Positions are within the panel's client area, inside its 2-pixel border.
    QCOMPARE(InClient(control, panel), QRect(row.left + 2, row.top + 2, row.width, row.height));
    // The right and lower edges must stay clear of the border as well, so 2 is added for the near
    // side and 2 taken off for the far one.
    QVERIFY2(row.left + 2 + row.width <= p.width - 2 && row.top + 2 + row.height <= p.height - 2, row.Name());
    // The WAH knobs start on the addresses of the type shown, Auto, not the Pedal ones.
    const std::string_view name = row.Name();
    const int startTag = name == "WAH1" ? 184 : name == "WAH2" ? 186 : row.Tag();
    // A negative tag in the row means there is no tag to compare, so such controls are passed
    // over.
    if (row.Tag() >= 0) QCOMPARE(Tag(control), startTag);
  }
  // Sizes as the layout gives them.
  QCOMPARE(w.Widget("AmpVol")->size(), QSize(33, 57));
  // These numbers do not come from the catalogue. The loop above would accept a wrong row as long
  // as the window followed it; the literals would not.
  QCOMPARE(w.Widget("RevLoCut")->size(), QSize(33, 36));
  QCOMPARE(w.Widget("HiEQ")->size(), QSize(42, 100));
  QCOMPARE(w.Widget("HiMidQ")->size(), QSize(42, 86));
  QCOMPARE(w.Widget("MainBMP")->size(), QSize(17, 65));
  QCOMPARE(w.Widget("AmpType")->size(), QSize(125, 21));
  QCOMPARE(w.Widget("RevType")->size(), QSize(97, 21));
  QCOMPARE(w.Widget("WAHBPM")->size(), QSize(57, 21));
  QCOMPARE(w.Widget("Patchname")->size(), QSize(121, 19));
  QCOMPARE(w.Widget("tAmpPos")->size(), QSize(21, 19));
  QCOMPARE(w.Widget("AmpPos")->size(), QSize(15, 19));
}

void WindowLayoutTest::labelsAtTheirPlaces_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("panel");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QString>("text");
  // The places are the catalogue's, counted inside the panel's border; the test adds the 2 pixels.
  // The texts are those of the start state, so a read-out shows the value its knob starts on.
  QTest::newRow("lAmpMicSet") << "lAmpMicSet"
                              << "PreAmp" << QPoint(443, 56) << "Mic Setting: CENT";
  QTest::newRow("Comp1Label") << "Comp1Label"
                              << "Compressor" << QPoint(8, 61) << "Sustain";
  QTest::newRow("lChorusHiCut") << "lChorusHiCut"
                                << "Chorus" << QPoint(160, 6) << "700 Hz";
  QTest::newRow("WAHmodeLabel") << "WAHmodeLabel"
                                << "WAH" << QPoint(407, 31) << "Mode";
  QTest::newRow("WAHPolarityLabel") << "WAHPolarityLabel"
                                    << "WAH" << QPoint(396, 55) << "Polarity";
  QTest::newRow("WAHBPMLabel") << "WAHBPMLabel"
                               << "WAH" << QPoint(300, 61) << "BPM";
  QTest::newRow("lDelayHiCut") << "lDelayHiCut"
                               << "Delay" << QPoint(60, 7) << "700 Hz";
  QTest::newRow("lTapTime") << "lTapTime"
                            << "Delay" << QPoint(259, 61) << "Tap Time";
  QTest::newRow("DelayTimeLabel") << "DelayTimeLabel"
                                  << "Delay" << QPoint(160, 6) << "0 ms";
  QTest::newRow("ReverbTimeLabel") << "ReverbTimeLabel"
                                   << "Reverb" << QPoint(18, 4) << "0.0 s";
  QTest::newRow("lRevLoCut") << "lRevLoCut"
                             << "Reverb" << QPoint(112, 4) << "55 Hz";
  QTest::newRow("MainBMPLabel") << "MainBMPLabel"
                                << "Main" << QPoint(159, 61) << "BPM: 60";
  QTest::newRow("HiMidQLabel") << "HiMidQLabel"
                               << "EQ" << QPoint(301, 5) << "0.5";
  QTest::newRow("LoMidfLabel") << "LoMidfLabel"
                               << "EQ" << QPoint(238, 5) << "1.0 kHz";
  QTest::newRow("unit ms") << "ChorusPreDelUnit"
                           << "Chorus" << QPoint(140, 6) << "ms";
  QTest::newRow("Pre-Amp title") << "PreAmpTitle"
                                 << "PreAmp" << QPoint(694, 46) << "Pre-Amp";
  QTest::newRow("EQ title") << "EQTitle"
                            << "EQ" << QPoint(684, 75) << "4-Band EQ";
  QTest::newRow("Noise sp title") << "NoiseSuprTitle"
                                  << "NoiseSupr" << QPoint(147, 46) << "Noise sp";
  QTest::newRow("Volume caption") << "AmpVolCaption"
                                  << "PreAmp" << QPoint(8, 61) << "Volume";
  QTest::newRow("FX Position caption") << "AmpPosCaption"
                                       << "PreAmp" << QPoint(562, 36) << "FX Position";
}

void WindowLayoutTest::labelsAtTheirPlaces() {
  QFETCH(QString, label);
  QFETCH(QString, panel);
  QFETCH(QPoint, at);
  QFETCH(QString, text);
  WindowFixture w;
  // Find() returns null for an unknown name, so a wrong row fails alone, where the fixture's
  // Label() would end the run.
  TLabel* widget = w.Form().Find<TLabel>(label);
  QVERIFY(widget);
  QCOMPARE(widget->Text(), text);
  QCOMPARE(widget->mapTo(w.Form().FindControl(panel), QPoint(0, 0)), at + QPoint(2, 2));
  QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
}

void WindowLayoutTest::fonts() {
  WindowFixture w;
  // QFontInfo tells which font was really found, not which was asked for. The test therefore needs
  // the Liberation fonts on the machine; with a substitute in their place the family names differ.
  const auto family = [&](const char* name) { return QFontInfo(w.Widget(name)->font()).family(); };
  QCOMPARE(family("AmpVolCaption"), QStringLiteral("Liberation Sans"));
  QCOMPARE(family("lRevLoCut"), QStringLiteral("Liberation Sans"));
  QCOMPARE(family("lAmpMicSet"), QStringLiteral("Liberation Sans"));
  const QFontInfo title(w.Widget("PreAmpTitle")->font());
  QCOMPARE(title.family(), QStringLiteral("Liberation Sans Narrow"));
  QVERIFY(title.italic());
  QVERIFY(title.bold());
  QCOMPARE(title.pixelSize(), 23);
  QCOMPARE(QFontInfo(w.Widget("AmpVolCaption")->font()).pixelSize(), 11);
  // A fixed-pitch request would have picked a monospaced face; the value boxes keep the family.
  QCOMPARE(family("AmpVol"), QStringLiteral("Liberation Sans"));
  // The Delay captions are wrapped in fixed boxes 28 high.
  QCOMPARE(w.Widget("lTapTime")->size(), QSize(22, 28));
  QCOMPARE(w.Widget("DelayTimeCaption")->size(), QSize(30, 28));
}

void WindowLayoutTest::startButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QColor>("colour");
  // The switches share one start look, "Off" in grey, so their rows are made in a loop and named
  // after the button.
  for (const char* on : {"AmpOn", "AmpBrightOn", "CompOn", "WAHOn", "NSOn", "EQOn", "DelayOn", "ChorusOn", "RevOn"})
    QTest::newRow(on) << on << "Off" << QColor(0xC0, 0xC0, 0xC0);
  const QColor lightYellow(0xFF, 0xFF, 0x80), orange(0xFF, 0x80, 0x40);
  QTest::newRow("AmpGain") << "AmpGain"
                           << "Low" << lightYellow;
  QTest::newRow("CompType") << "CompType"
                            << "Comp" << lightYellow;
  QTest::newRow("ChorusMode") << "ChorusMode"
                              << "Mono" << lightYellow;
  QTest::newRow("WAHMode") << "WAHMode"
                           << "LPF" << lightYellow;
  QTest::newRow("WAHPolarity") << "WAHPolarity"
                               << "Down" << lightYellow;
  QTest::newRow("WAHType") << "WAHType"
                           << "Auto" << orange;
  QTest::newRow("DelayType") << "DelayType"
                             << "Tap" << orange;
}

void WindowLayoutTest::startButtons() {
  QFETCH(QString, button);
  QFETCH(QString, caption);
  QFETCH(QColor, colour);
  WindowFixture w;
  // As with the labels, Find() lets a missing button fail its own row instead of ending the run.
  auto* b = w.Form().Find<TColor95Button>(button);
  QVERIFY(b);
  QCOMPARE(b->Caption(), caption);
  QCOMPARE(b->Color(), colour);
  QVERIFY(b->isEnabled());
}

void WindowLayoutTest::startPositions() {
  WindowFixture w;
  for (const ControlSpec& row : Catalogue()) {
    // Only knobs are held to 0 here. Other kinds, such as the sliders, have starts of their own,
    // which follow below.
    if (row.Kind() == device::Control::Knob) QCOMPARE(w.Position(row.Name())->Position(), 0);
    if (row.IsList()) {
      // -1 means that no entry is chosen, so the text is empty although the list is already filled
      // with all its items.
      QCOMPARE(w.List(row.Name())->ItemIndex(), -1);
      QCOMPARE(w.List(row.Name())->Text(), QString());
      QCOMPARE(w.List(row.Name())->count(), int(row.Items().size()));
    }
    QVERIFY2(w.Widget(row.Name())->isEnabled(), row.Name());
  }
  QVERIFY(!w.Position("ReverbTime")->InRange());  // one step below its range
  for (const char* gain : {"HiEQ", "HiMidEQ", "LoMidEQ", "LoEQ", "EQLevel"}) QCOMPARE(w.Position(gain)->Position(), 0);
  // The position is not the value shown: startTexts has "1.0 kHz" for -10 here and "0.5" for the
  // -20 of the two Q controls.
  QCOMPARE(w.Position("HiMidf")->Position(), -10);
  QCOMPARE(w.Position("LoMidf")->Position(), -10);
  QCOMPARE(w.Position("HiMidQ")->Position(), -20);
  QCOMPARE(w.Position("LoMidQ")->Position(), -20);
  // -20 is the lowest step, shown as "CENT". Above it the read-out is the position plus 20 in
  // centimetres, so -19 reads 1 cm.
  QCOMPARE(w.Position("AmpMicSet")->Position(), -20);
  QCOMPARE(w.Position("MainBMP")->Position(), 40);
  QCOMPARE(w.UpDown("AmpPos")->Position(), 0);
  QCOMPARE(w.Edit("tAmpPos")->Text(), QStringLiteral("0"));
  QVERIFY(w.Edit("tAmpPos")->isReadOnly());
  QCOMPARE(w.Edit("Patchname")->Text(), QString());
  QCOMPARE(w.Edit("Patchname")->MaxLength(), 13);
  // The value boxes: format and unit.
  QCOMPARE(w.Position("ChorusPreDel")->ValueText(), QStringLiteral("0.0"));
  QCOMPARE(w.Position("TapTime")->Unit(), QStringLiteral("%"));
  QCOMPARE(w.Position("LoEQ")->Unit(), QStringLiteral("dB"));
  QVERIFY(!w.Position("RevLoCut")->ShowValue());
  QVERIFY(!w.Position("HiMidf")->ShowValue());
  QVERIFY(w.Position("HiEQ")->ShowValue());
  // Building the window and setting all start values must not send anything, or opening the editor
  // would change the device's sound.
  QVERIFY(w.session.LastMessage().empty());
}

void WindowLayoutTest::startTexts_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("text");
  // The texts must be right without any knob being moved, so they cannot depend on a first change
  // to fill them in.
  QTest::newRow("MainBMPLabel") << "MainBMPLabel"
                                << "BPM: 60";
  QTest::newRow("HiMidfLabel") << "HiMidfLabel"
                               << "1.0 kHz";
  QTest::newRow("LoMidfLabel") << "LoMidfLabel"
                               << "1.0 kHz";
  QTest::newRow("HiMidQLabel") << "HiMidQLabel"
                               << "0.5";
  QTest::newRow("LoMidQLabel") << "LoMidQLabel"
                               << "0.5";
  QTest::newRow("lAmpMicSet") << "lAmpMicSet"
                              << "Mic Setting: CENT";
  QTest::newRow("lChorusHiCut") << "lChorusHiCut"
                                << "700 Hz";
  QTest::newRow("lDelayHiCut") << "lDelayHiCut"
                               << "700 Hz";
  QTest::newRow("lRevHiCut") << "lRevHiCut"
                             << "700 Hz";
  QTest::newRow("lRevLoCut") << "lRevLoCut"
                             << "55 Hz";
  QTest::newRow("DelayTimeLabel") << "DelayTimeLabel"
                                  << "0 ms";
  QTest::newRow("FineTimeLabel") << "FineTimeLabel"
                                 << "0 ms";
  QTest::newRow("PreDelayLabel") << "PreDelayLabel"
                                 << "0 ms";
  QTest::newRow("Comp2Label") << "Comp2Label"
                              << "Attack";
  QTest::newRow("WAH1Label") << "WAH1Label"
                             << "Sens";
  QTest::newRow("WAH2Label") << "WAH2Label"
                             << "Freq";
}

void WindowLayoutTest::startTexts() {
  QFETCH(QString, label);
  QFETCH(QString, text);
  WindowFixture w;
  QCOMPARE(w.Form().Find<TLabel>(label)->Text(), text);
}

void WindowLayoutTest::startVisibilityAndTags() {
  WindowFixture w;
  // The controls of both WAH types are on show before a patch is loaded, the Pedal's and the
  // Auto's alike. isHidden() is used because the window itself is not shown.
  for (const char* name :
       {"WAHPeak", "WAHPeakLabel", "WAHRate", "WAHRateLabel", "WahDepth", "WAHDepthLabel", "WAHLevel", "WAHLevelLabel",
        "WAHBPM", "WAHBPMLabel", "WAHMode", "WAHmodeLabel", "WAHPolarity", "WAHPolarityLabel", "TapTime", "lTapTime"})
    QVERIFY2(!w.Widget(name)->isHidden(), name);
  // "Auto" is shown, so the knobs stand on the Auto addresses: turning "Sens" or "Freq" before
  // the first patch leaves the filter mode at 180 and the polarity at 182 alone.
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Auto"));
  QCOMPARE(Tag(w.Widget("WAH1")), 184);
  QCOMPARE(Tag(w.Widget("WAH2")), 186);
  // Both knobs start at 0, so one key each sends the value 1. The comparison is of the whole list,
  // so an extra message to 180 or 182 would fail it.
  QTest::keyClick(w.Position("WAH1"), Qt::Key_Up);
  QTest::keyClick(w.Position("WAH2"), Qt::Key_Up);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{184, 1}, {186, 1}}));
}

void WindowLayoutTest::keyboardSteps_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("to");
  QTest::newRow("Up raises") << "AmpVol" << 40 << int(Qt::Key_Up) << 41;
  QTest::newRow("Right raises") << "AmpVol" << 40 << int(Qt::Key_Right) << 41;
  QTest::newRow("Down lowers") << "AmpVol" << 40 << int(Qt::Key_Down) << 39;
  QTest::newRow("Left lowers") << "AmpVol" << 40 << int(Qt::Key_Left) << 39;
  // The page step is 10 by default and 5 for the controls named in the rows below, which have
  // shorter ranges.
  QTest::newRow("Page Up by 10") << "AmpVol" << 40 << int(Qt::Key_PageUp) << 50;
  QTest::newRow("Page Down by 10") << "LoEQ" << 0 << int(Qt::Key_PageDown) << -10;
  QTest::newRow("Page Up by 5, ChorusHighCut") << "ChorusHighCut" << 0 << int(Qt::Key_PageUp) << 5;
  QTest::newRow("Page Up by 5, RevDens") << "RevDens" << 2 << int(Qt::Key_PageUp) << 7;
  QTest::newRow("Page Down by 5, FineTime") << "FineTime" << 12 << int(Qt::Key_PageDown) << 7;
  QTest::newRow("Page Up by 5, AmpMicSet") << "AmpMicSet" << -20 << int(Qt::Key_PageUp) << -15;
  // A step that would leave the range ends at its limit: from 7, five more would be 12, but the
  // knob stops at 9 and still sends that one change.
  QTest::newRow("Page Up kept in range") << "RevLoCut" << 7 << int(Qt::Key_PageUp) << 9;
  QTest::newRow("Page Down kept in range") << "AmpVol" << 4 << int(Qt::Key_PageDown) << 0;
  QTest::newRow("Home to lowest") << "CompTone" << 0 << int(Qt::Key_Home) << -50;
  QTest::newRow("End to highest") << "MainBMP" << 40 << int(Qt::Key_End) << 232;
  QTest::newRow("End, AbDial3") << "AbDial3" << 0 << int(Qt::Key_End) << 120;
  // ReverbTime starts at 0, one below its range, and the first step up takes it to the lowest
  // valid value.
  QTest::newRow("Up from below the range") << "ReverbTime" << 0 << int(Qt::Key_Up) << 1;
}

void WindowLayoutTest::keyboardSteps() {
  QFETCH(QString, control);
  QFETCH(int, from);
  QFETCH(int, key);
  QFETCH(int, to);
  WindowFixture w;
  auto* c = w.Form().Find<TAbPositionControl>(control);
  c->SetPosition(from);
  // Setting the start position may itself have sent something; only the key's own message is to be
  // counted.
  w.ClearSent();
  QTest::keyClick(c, Qt::Key(key));
  QCOMPARE(c->Position(), to);
  // One message for the step, to the control's address.
  QCOMPARE(int(w.Messages().size()), 1);
  QCOMPARE(w.Messages().front().address, Tag(c));
}

void WindowLayoutTest::wheelStepsOnePositionANotch() {
  WindowFixture w;
  TAbPositionControl* knob = w.Position("AmpBass");
  const auto wheel = [&](int delta) {
    // The angle is given in eighths of a degree, and 120 of them are one notch of a common wheel.
    // The event goes straight to the knob and not through the mouse pointer.
    QWheelEvent event(QPointF(10, 10), knob->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(knob, &event);
  };
  wheel(120);
  wheel(240);
  QCOMPARE(knob->Position(), 3);
  // The double notch of 240 sends 2 and 3 one after the other, so the device gets every position
  // passed and not just the last.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{202, 1}, {202, 2}, {202, 3}}));
  // Half notches add up.
  wheel(60);
  QCOMPARE(knob->Position(), 3);
  wheel(60);
  QCOMPARE(knob->Position(), 4);
}

void WindowLayoutTest::knobAtItsEndSendsNothingMore() {
  WindowFixture w;
  TAbPositionControl* knob = w.Position("AmpTreble");
  QTest::keyClick(knob, Qt::Key_End);
  // Going to the end sent a message of its own, which must not count as one of the repeats below.
  w.ClearSent();
  // Three different ways to push against the limit. None changes the position, so none may send;
  // the device would otherwise get the same value for as long as a key is held.
  QTest::keyClick(knob, Qt::Key_Up);
  QTest::keyClick(knob, Qt::Key_PageUp);
  QTest::keyClick(knob, Qt::Key_End);
  QCOMPARE(knob->Position(), 100);
  QVERIFY(w.Messages().empty());
}

void WindowLayoutTest::readOutGrowsToTheRight() {
  WindowFixture w;
  TLabel* label = w.Label("lAmpMicSet");
  w.Position("AmpMicSet")->SetPosition(-19);
  QCOMPARE(label->Text(), QStringLiteral("Mic Setting: 1 cm"));
  const QRect before = label->geometry();
  w.Position("AmpMicSet")->SetPosition(-10);
  QCOMPARE(label->Text(), QStringLiteral("Mic Setting: 10 cm"));
  // The left edge is the fixed one, so the text does not jump while the knob turns; the longer "10
  // cm" takes its room on the right.
  QCOMPARE(label->geometry().left(), before.left());
  QVERIFY(label->geometry().width() > before.width());
}

// Labels measure their text once instead of the toolkit label's three times; every label of the
// window, its block titles and read-outs among them, still gets the toolkit label's size, also
// after its text or its font changes.
void WindowLayoutTest::labelsTakeTheSizeAToolkitLabelGivesTheirText() {
  WindowFixture w;
  w.Form().FormCreate();
  // Builds a plain QLabel with every setting that enters its size and asks it for its hint. The
  // settings are read at the time of the call, so the same helper serves after the text or the
  // font has changed.
  auto toolkitSize = [](const TLabel* label) {
    QLabel plain;
    plain.setFont(label->font());
    plain.setMargin(label->margin());
    plain.setIndent(label->indent());
    plain.setTextFormat(label->textFormat());
    plain.setAlignment(label->alignment());
    plain.setText(label->text());
    return plain.sizeHint();
  };
  int compared = 0;
  for (TLabel* label : w.Form().findChildren<TLabel*>()) {
    // Wrapped labels have a fixed box and empty ones have no text to measure, so neither follows
    // the rule tested here.
    if (label->Wrapped() || label->text().isEmpty()) continue;
    ++compared;
    QCOMPARE(label->size(), toolkitSize(label));
    QCOMPARE(label->minimumSizeHint(), label->sizeHint());
  }
  // Guards against a loop that compared nothing: if the search found no labels, all the checks
  // above would pass unseen.
  QVERIFY2(compared > 60, qPrintable(QString::number(compared)));
  TLabel* label = w.Label("lAmpMicSet");
  w.Position("AmpMicSet")->SetPosition(-10);
  QCOMPARE(label->size(), toolkitSize(label));
  QFont larger = label->font();
  larger.setPixelSize(23);
  // No layout is run in between, so the label has to take its new size within setFont() itself.
  label->setFont(larger);
  QCOMPARE(label->size(), toolkitSize(label));
}

void WindowLayoutTest::eqSliderNamesStayApart() {
  WindowFixture w;
  w.Form().FormCreate();
  QWidget* client = w.Form().centralWidget();
  // In this format every pixel is opaque, so its value can be compared directly with
  // QColor::rgb(), which is opaque too.
  const QImage image = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb panel = PanelColour("EQ").rgb();
  int named = 0;
  for (const ControlSpec& row : Catalogue()) {
    // Only the sliders that carry a name have one in their row; a null pointer here means there is
    // nothing to check.
    if (!row.sliderName) continue;
    ++named;
    auto* slider = w.Get<TAbVSlider>(row.Name());
    QCOMPARE(slider->SliderName(), QString::fromLatin1(row.sliderName));
    // Each name is drawn whole, and its slider's outer columns stay clear, so no name touches
    // the next one (the sliders stand 0 to 2 pixels apart, two of them overlap by one).
    QCOMPARE(slider->NameText(), slider->SliderName());
    // The name's rectangle is in the slider's coordinates, while the picture is of the whole
    // client area, so its corner is mapped over and its size kept.
    const QRect strip(slider->mapTo(client, slider->NameRect().topLeft()), slider->NameRect().size());
    // The first and the last column of the strip must show nothing but the panel's colour on every
    // row. One coloured pixel fails, and the message gives the slider and the spot.
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (const int x : {strip.left(), strip.right()})
        QVERIFY2(image.pixel(x, y) == panel, qPrintable(QStringLiteral("%1 at %2, %3").arg(row.Name()).arg(x).arg(y)));
  }
  // Makes sure the loop did see all the named sliders and did not pass by skipping them.
  QCOMPARE(named, 9);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT stands in a
// .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
