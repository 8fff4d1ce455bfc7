// The undo history and its merge rules.
#include "EditHistory.h"

#include <algorithm>

namespace corvan {

EditHistory::EditHistory() : Now([] { return Clock::now(); }) {}

void EditHistory::BeginInput(const void* source, bool mergeable, int gesture) {
  const Clock::time_point now = Now();
  const bool sameGesture = gesture != 0 && gesture == lastGesture_;
  const bool quickRun = gesture == 0 && lastGesture_ == 0 && now - lastTime_ <= kMergeWindow;
  const bool merges = open_ && source == lastSource_ && mergeable && lastMergeable_ && (sameGesture || quickRun);
  if (!merges) open_ = false;
  lastSource_ = source;
  lastMergeable_ = mergeable;
  lastGesture_ = gesture;
  lastTime_ = now;
}

void EditHistory::Break() { open_ = false; }

void EditHistory::Record(std::int32_t address, std::int32_t oldValue, std::int32_t newValue) {
  if (!open_) {
    // A new step drops whatever could have been redone, and with it a saved place out there.
    steps_.resize(position_);
    if (saved_ && *saved_ > position_) saved_.reset();
    steps_.push_back({});
    ++position_;
    open_ = true;
    Changed();
  }
  std::vector<ParamChange>& changes = steps_[position_ - 1].changes;
  const auto same =
      std::find_if(changes.begin(), changes.end(), [&](const ParamChange& c) { return c.address == address; });
  if (same != changes.end())
    same->newValue = newValue;
  else
    changes.push_back({address, oldValue, newValue});
}

void EditHistory::Undone() {
  if (!CanUndo()) return;
  --position_;
  open_ = false;
  Changed();
}

void EditHistory::Redone() {
  if (!CanRedo()) return;
  ++position_;
  open_ = false;
  Changed();
}

void EditHistory::MarkSaved() {
  // A change merged into the saved step would otherwise not count as unsaved.
  open_ = false;
  saved_ = position_;
  Changed();
}

void EditHistory::MarkUnsaved() {
  saved_.reset();
  Changed();
}

void EditHistory::Clear() {
  steps_.clear();
  position_ = 0;
  saved_ = 0;
  open_ = false;
  lastSource_ = nullptr;
  lastGesture_ = 0;
  Changed();
}

void EditHistory::Changed() {
  if (OnChanged) OnChanged();
}

}  // namespace corvan
