// Where the device monitor goes beside the main window, on the screens a guitarist has: beside
// it where there is room, else over it, never past an edge; a place kept from another screen
// brought back onto this one.
#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

namespace corvan {
namespace {

struct Case {
  const char* name;
  QRect main;
  QSize size;
  QRect room;
  QRect expected;
};

class PlaceBesideTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlaceBesideTest, LiesWhollyInTheRoom) {
  const Case& c = GetParam();
  const QRect placed = PlaceBeside(c.main, c.size, c.room);
  EXPECT_EQ(placed, c.expected);
  EXPECT_TRUE(c.room.contains(placed)) << c.name;
}

// The main window as it opens centred: 800 x 575 with its frame (the 794 x 531 client, its menu
// and the window manager's frame); the monitor 566 x 600 with its frame.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceBesideTest,
    ::testing::Values(
        // 1920 wide: room to the right.
        Case{"WideScreen", QRect(400, 252, 800, 575), QSize(566, 600), QRect(0, 0, 1920, 1080),
             QRect(1200, 252, 566, 600)},
        // 1600 wide: 400 free each side, neither is enough: over the main window, at the right edge.
        Case{"Screen1600", QRect(400, 212, 800, 575), QSize(566, 600), QRect(0, 0, 1600, 1000),
             QRect(1034, 212, 566, 600)},
        // 1366 x 768: over the main window, and up so that its bottom stays on the screen.
        Case{"Screen1366", QRect(283, 96, 800, 575), QSize(566, 600), QRect(0, 0, 1366, 768), QRect(800, 96, 566, 600)},
        Case{"Screen1366Taller", QRect(283, 10, 800, 740), QSize(566, 700), QRect(0, 0, 1366, 768),
             QRect(800, 10, 566, 700)},
        // A main window moved to the right edge: room to its left.
        Case{"RoomOnTheLeft", QRect(1100, 100, 800, 575), QSize(566, 600), QRect(0, 0, 1920, 1080),
             QRect(534, 100, 566, 600)},
        // A panel at the top and on the left: the free area starts below and beside it.
        Case{"PanelsTakeAPart", QRect(400, 0, 800, 575), QSize(566, 600), QRect(60, 32, 1540, 968),
             QRect(1034, 32, 566, 600)},
        // A monitor taller than the screen is cut down to it.
        Case{"TallerThanTheScreen", QRect(0, 0, 800, 575), QSize(566, 900), QRect(0, 0, 1366, 768),
             QRect(800, 0, 566, 768)},
        // A second screen to the right of the first: its own coordinates.
        Case{"SecondScreen", QRect(1700, 100, 800, 575), QSize(566, 600), QRect(1600, 0, 1366, 768),
             QRect(2400, 100, 566, 600)}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeepCase {
  const char* name;
  QRect frame;
  QRect room;
  QRect expected;
};

class KeepInsideTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepInsideTest, MovesInByTheLeastDistance) {
  EXPECT_EQ(KeepInside(GetParam().frame, GetParam().room), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, KeepInsideTest,
    ::testing::Values(
        KeepCase{"AlreadyInside", QRect(100, 50, 566, 600), QRect(0, 0, 1600, 1000), QRect(100, 50, 566, 600)},
        // Kept on a 1920 screen, opened on a 1366 one.
        KeepCase{"PastTheRightEdge", QRect(1354, 252, 566, 600), QRect(0, 0, 1366, 768), QRect(800, 168, 566, 600)},
        KeepCase{"AboveTheTop", QRect(100, -50, 566, 600), QRect(0, 0, 1600, 1000), QRect(100, 0, 566, 600)},
        KeepCase{"LargerThanTheScreen", QRect(-10, -10, 2000, 1200), QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvan
