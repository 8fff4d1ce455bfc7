// The main window's frame: construction, the menu bar, its size and place, and the menu
// shortcuts' precedence over the focused control.
#include "TForm1.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

#include "editor/widgets/TEdit.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

TForm1::TForm1(PatchSession& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Corvan Editor"));
  // A close box and the system menu; no minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  InstallAccessibleFactory();
  BuildMenu();
  BuildWindow();
  BuildStatusLine();
  SetUpAccessibility();
  SetTabOrder();
  StartRecording();
}

TForm1::~TForm1() { session_.SetParamObserver(nullptr); }

void TForm1::BuildMenu() {
  // The window's own menu bar, so that the client area is the same on every desktop.
  menuBar()->setNativeMenuBar(false);
  const auto add = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
  };
  File1 = menuBar()->addMenu(QStringLiteral("File"));
  File1->setObjectName(QStringLiteral("File1"));
  New = add(File1, "New", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
  Open1 = add(File1, "Open1", QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = add(File1, "Save1", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  Saveas1 = add(File1, "Saveas1", QStringLiteral("Save as ..."), QKeySequence());
  Exit1 = add(File1, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X));
  // Ctrl+Q is the desktop's key for ending a program, and the one that ends it from the name
  // edit, where Ctrl+X cuts.
  Exit1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  Edit1 = menuBar()->addMenu(QStringLiteral("Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Undo1 = add(Edit1, "Undo1", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = add(Edit1, "Redo1", QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  Edit1->addSeparator();
  SetReference1 = add(Edit1, "SetReference1", QStringLiteral("Set as Reference"), QKeySequence());
  // B for the A/B of a hardware unit's Compare button.
  Compare1 = add(Edit1, "Compare1", QStringLiteral("Compare"), QKeySequence(Qt::CTRL | Qt::Key_B));
  ShowDifferences1 = add(Edit1, "ShowDifferences1", QStringLiteral("Show Differences"), QKeySequence());
  ShowDifferences1->setCheckable(true);
  SetReference1->setEnabled(false);
  Compare1->setEnabled(false);
  // The window's own commands: they need nothing of the application.
  connect(Undo1, &QAction::triggered, this, [this] { Guarded([this] { Undo(); }); });
  connect(Redo1, &QAction::triggered, this, [this] { Guarded([this] { Redo(); }); });
  connect(SetReference1, &QAction::triggered, this, [this] { Guarded([this] { SetReference(); }); });
  connect(Compare1, &QAction::triggered, this, [this] { Guarded([this] { Compare(); }); });
  connect(ShowDifferences1, &QAction::triggered, this, [this](bool shown) {
    Guarded([this, shown] {
      SetShowDifferences(shown);
      if (showDifferencesListener_) showDifferencesListener_(shown);
    });
  });
  Options = menuBar()->addMenu(QStringLiteral("Options"));
  Options->setObjectName(QStringLiteral("Options"));
  MidiDevices = add(Options, "MidiDevices", QStringLiteral("Midi Devices"), QKeySequence());
  DeviceMonitor = add(Options, "DeviceMonitor", QStringLiteral("Device Monitor"), QKeySequence());
  BuildZoomMenu();
  Help1 = menuBar()->addMenu(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  About1 = add(Help1, "About1", QStringLiteral("About ..."), QKeySequence());
}

void TForm1::FormCreate() {
  // The layout's outer size of 800 × 575 assumes one desktop's frame and bars; what it means is
  // the client area of 794 × 531 under the menu bar, so that is what is fixed here; the status
  // line comes below it.
  FitWindowSize();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_ || event->spontaneous()) return;
  shownOnce_ = true;
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

namespace {
// Cutting text is the one claim of an edit that a menu key does not override: in a field the
// user types in, the cut key cuts, as in every other text field on the desktop.
bool CutsText(const QObject* watched, const QKeyEvent& key) {
  const auto* edit = qobject_cast<const TEdit*>(watched);
  return edit && !edit->isReadOnly() && key.matches(QKeySequence::Cut);
}
}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // An edit claims Ctrl+N, Ctrl+Z and others for itself through the shortcut override; the
  // menu's shortcuts come first in this window, so such a claim is refused here.
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      !CutsText(watched, *static_cast<QKeyEvent*>(event))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : {New, Open1, Save1, Saveas1, Exit1, Undo1, Redo1, Compare1, MidiDevices, About1}) {
      if (!action->shortcuts().contains(pressed)) continue;
      if (event->type() == QEvent::ShortcutOverride && action->isEnabled()) {
        event->ignore();
        return true;
      }
      // The name edit's own undo would step past the window's history; with nothing to undo
      // or redo the keys do nothing.
      if (event->type() == QEvent::KeyPress && (action == Undo1 || action == Redo1)) return true;
    }
  }
  // Computed when asked for, so that it always says what the control shows now.
  if (event->type() == QEvent::ToolTip && specs_.contains(watched))
    static_cast<QWidget*>(watched)->setToolTip(ToolTipText(static_cast<QWidget*>(watched)));
  WatchInput(watched, event);
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace corvan
