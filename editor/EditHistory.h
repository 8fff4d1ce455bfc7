// The window's undo history: steps of parameter changes as they were sent (address, the device
// value before, the one after), the rules by which one input merges into the step before it, and
// the place in the history that was last saved. Plain C++; the window feeds it and replays it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace corvan {

struct ParamChange {
  std::int32_t address;
  std::int32_t oldValue;
  std::int32_t newValue;
  bool operator==(const ParamChange&) const = default;
};

// One undoable step: each address once, in the order it was first sent, with the value it had
// before the step and the one the step left.
struct EditStep {
  std::vector<ParamChange> changes;
};

class EditHistory {
 public:
  using Clock = std::chrono::steady_clock;
  // Consecutive changes of one control merge while each follows the one before within this.
  static constexpr std::chrono::milliseconds kMergeWindow{1000};

  EditHistory();

  // Starts one input on a control (source). It continues the open step when the step came from
  // the same source and both may merge, and either both belong to the same mouse gesture
  // (gesture, non-zero from a press to its release) or neither does and this input follows the
  // last within kMergeWindow. Otherwise what is recorded next opens a new step.
  void BeginInput(const void* source, bool mergeable, int gesture = 0);
  // Ends merging: what follows opens a new step (another command came between).
  void Break();

  // A change that was sent and stored. A second change of an address within the step keeps the
  // step's first old value.
  void Record(std::int32_t address, std::int32_t oldValue, std::int32_t newValue);

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // The step the next undo or redo replays (null where there is none).
  const EditStep* NextUndo() const { return CanUndo() ? &steps_[position_ - 1] : nullptr; }
  const EditStep* NextRedo() const { return CanRedo() ? &steps_[position_] : nullptr; }
  // Moves past the step once its replay has gone out whole.
  void Undone();
  void Redone();
  std::size_t Size() const { return steps_.size(); }
  std::size_t Position() const { return position_; }

  // True where the history stands elsewhere than where it was last marked saved.
  bool Unsaved() const { return !saved_ || *saved_ != position_; }
  void MarkSaved();
  // No place in the history is saved any more (the file it was saved to is gone).
  void MarkUnsaved();
  // Empty, nothing unsaved.
  void Clear();

  // Runs after anything that may change CanUndo, CanRedo or Unsaved.
  std::function<void()> OnChanged;
  // The time source; tests put a clock of their own here.
  std::function<Clock::time_point()> Now;

 private:
  void Changed();

  std::vector<EditStep> steps_;
  std::size_t position_ = 0;              // steps applied
  std::optional<std::size_t> saved_ = 0;  // none once a new step cut the saved place off
  bool open_ = false;                     // steps_[position_ - 1] takes what is recorded next
  const void* lastSource_ = nullptr;
  bool lastMergeable_ = false;
  int lastGesture_ = 0;
  Clock::time_point lastTime_{};
};

}  // namespace corvan
