// Auditioning from the library: the row the user stops at is what the device ends on. A patch
// goes to the output only once the one before it has left (its last message handed on, and the
// pause after it); until then only the latest selection waits, so a held key never queues
// patches and every patch arrives whole and in order.
#pragma once

#include <functional>
#include <optional>

#include "library/Store.h"

namespace corvan {

class Audition {
 public:
  // outputFree: whether the output has let go of everything sent so far. open: opens the
  // patch in the main window and sends it (it may ask the user first).
  Audition(std::function<bool()> outputFree, std::function<void(const library::PatchRef&)> open)
      : outputFree_(std::move(outputFree)), open_(std::move(open)) {}

  // The patch of the row that has just become the only current one; it replaces any that
  // waits, and goes at once where the output is free.
  void Select(const library::PatchRef& patch);
  // An edit in the main window: what waits would undo it, so it is forgotten.
  void Drop() { waiting_.reset(); }
  // Sends what waits once the output is free; the window calls it on a short timer while
  // Waiting().
  void Poll();
  bool Waiting() const { return waiting_.has_value(); }
  // How many patches were handed to open, for the tests' counts.
  int Opened() const { return opened_; }

 private:
  std::function<bool()> outputFree_;
  std::function<void(const library::PatchRef&)> open_;
  std::optional<library::PatchRef> waiting_;
  bool opening_ = false;  // a question of open's runs its own event loop, which polls too
  int opened_ = 0;
};

}  // namespace corvan
