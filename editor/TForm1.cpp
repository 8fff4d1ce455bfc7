// The main window's frame: construction, its size and place, and the menu shortcuts' precedence
// over the focused control.
#include "TForm1.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

#include "editor/widgets/TEdit.h"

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
    for (const QAction* action : shortcutActions_) {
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
