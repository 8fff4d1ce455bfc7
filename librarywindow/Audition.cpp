/*
 * Select stores the patch and tries at once; Poll empties waiting_ before open_ runs, so a Select
 * during that call survives.
 */
#include "librarywindow/Audition.h"

namespace corvan {

void Audition::Select(const library::PatchRef& patch) {
  waiting_ = patch;
  Poll();
}

void Audition::Poll() {
  if (opening_ || !waiting_ || !outputFree_()) return;
  const library::PatchRef patch = *waiting_;
  waiting_.reset();
  opening_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{opening_};
  ++opened_;
  open_(patch);
}

}  // namespace corvan
