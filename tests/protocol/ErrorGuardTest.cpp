// The guard at every entry point: an error is reported and goes no further.
#include <gtest/gtest.h>

#include <stdexcept>

#include "protocol/ErrorGuard.h"
#include "protocol/MidiSender.h"

namespace corvan {
namespace {

TEST(Guarded, ReportsTheTextOnceAndStopsTheWork) {
  std::vector<std::string> reports;
  auto previous = SetErrorReporter([&](const std::string& t) { reports.push_back(t); });
  int steps = 0;
  Guarded([&] {
    ++steps;
    throw EmidioutputError("Port gone");
    ++steps;
  });
  Guarded([&] { ++steps; });
  SetErrorReporter(previous);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(reports, std::vector<std::string>{"Port gone"});
}

TEST(Guarded, InnerGuardReportsItsOwnError) {
  std::vector<std::string> reports;
  auto previous = SetErrorReporter([&](const std::string& t) { reports.push_back(t); });
  bool after = false;
  Guarded([&] {
    Guarded([] { throw std::runtime_error("inner"); });  // a modal dialog's button, say
    after = true;
  });
  SetErrorReporter(previous);
  EXPECT_TRUE(after);
  EXPECT_EQ(reports, std::vector<std::string>{"inner"});
}

}  // namespace
}  // namespace corvan
