/*
 * Turns exceptions that leave a piece of work into a text for one replaceable reporter, shared by
 * all callers.
 */
#include "ErrorGuard.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace corvan {

namespace {
ErrorReporter& Reporter() {
  static ErrorReporter reporter = [](const std::string& text) {
    std::fprintf(stderr, "Corvan Editor: %s.\n", text.c_str());
  };
  return reporter;
}
}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) { return std::exchange(Reporter(), std::move(reporter)); }

void ReportError(const std::string& text) {
  // An empty reporter drops the text.
  if (Reporter()) Reporter()(text);
}

void Guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    // The reporter must not throw: Guarded is noexcept, so that would end the program.
    ReportError(e.what());
  } catch (...) {
    ReportError("Unknown error");
  }
}

}  // namespace corvan
