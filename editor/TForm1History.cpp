// The window's side of the edit history: what each change handler records through the send
// route's observer, how inputs are grouped into steps, the replays of Undo and Redo, and the
// unsaved-changes state derived from the history.
#include <algorithm>
#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include "TForm1.h"

namespace corvan {

void TForm1::StartRecording() {
  session_.SetParamObserver([this](std::int32_t address, std::int32_t oldValue, std::int32_t newValue) {
    if (notRecording_ == 0) {
      history_.Record(address, oldValue, newValue);
      if (editListener_) editListener_();
    }
    // A refresh or a replay marks once at its end.
    if (showDifferences_ && notRecording_ == 0 && !refreshing_ && !quiet_) MarkDifferences();
    MessageSent();
  });
  history_.OnChanged = [this] { HistoryChanged(); };
  HistoryChanged();
}

// Only the outermost handler starts an input: the knobs that a mode button sets, and the name
// characters of one keystroke, belong to the step of the click or the keystroke.
void TForm1::EnterChange(const QObject* source, bool mergeable) {
  if (changeDepth_++ == 0 && notRecording_ == 0)
    history_.BeginInput(source, mergeable, source == pressed_ ? gesture_ : 0);
}

void TForm1::LeaveChange() { --changeDepth_; }

void TForm1::Undo() {
  LeaveCompare();
  const EditStep* step = history_.NextUndo();
  if (!step) return;
  history_.Break();
  if (editListener_) editListener_();
  Replay(*step, true);
  history_.Undone();
}

void TForm1::Redo() {
  LeaveCompare();
  const EditStep* step = history_.NextRedo();
  if (!step) return;
  history_.Break();
  if (editListener_) editListener_();
  Replay(*step, false);
  history_.Redone();
}

void TForm1::Replay(const EditStep& step, bool backwards) {
  ++notRecording_;
  const auto done = qScopeGuard([this] { --notRecording_; });
  const auto send = [this](const ParamChange& change, bool old) {
    session_.SendParam(change.address, static_cast<float>(old ? change.oldValue : change.newValue));
  };
  try {
    if (backwards)
      std::for_each(step.changes.rbegin(), step.changes.rend(), [&](const ParamChange& c) { send(c, true); });
    else
      for (const ParamChange& c : step.changes) send(c, false);
  } catch (...) {
    // What did go out is in the image; the window shows the image, and the error goes on to
    // the guard. The step stays where it was, so the same command can be given again.
    RefreshQuietly();
    throw;
  }
  RefreshQuietly();
}

void TForm1::RefreshQuietly() {
  quiet_ = true;
  const auto done = qScopeGuard([this] { quiet_ = false; });
  RefreshControls();
}

bool TForm1::HasUnsavedChanges() const { return history_.Unsaved(); }

void TForm1::MarkSaved() { history_.MarkSaved(); }

void TForm1::StartFreshHistory() { history_.Clear(); }

void TForm1::SetUnsavedChangesListener(std::function<void(bool)> listener) { unsavedListener_ = std::move(listener); }

void TForm1::HistoryChanged() {
  if (Undo1) Undo1->setEnabled(history_.CanUndo());
  if (Redo1) Redo1->setEnabled(history_.CanRedo());
  const bool unsaved = history_.Unsaved();
  if (unsaved == unsavedShown_) return;
  unsavedShown_ = unsaved;
  if (unsavedListener_) unsavedListener_(unsaved);
}

// A mouse drag is one gesture from the press to the release; the focus leaving the control (an
// error report, say) ends it too.
bool TForm1::WatchInput(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pressed_ = watched;
        ++gesture_;
      }
      break;
    case QEvent::MouseButtonDblClick:
      // The second press of a double-click belongs to the gesture of the first: a slider's jump
      // to the first click and the default the double-click sets are one step.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) pressed_ = watched;
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) pressed_ = nullptr;
      break;
    case QEvent::FocusOut:
      if (watched == pressed_) pressed_ = nullptr;
      break;
    default: break;
  }
  return false;
}

}  // namespace corvan
