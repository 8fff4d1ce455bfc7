// The facts of the parameter catalogue that the tests check, in one table: a control added to
// the device and layout tables changes them here and nowhere else in the tests.
#pragma once

#include <array>

namespace corvan::testing {

// The controls of the window that edit a parameter, by kind.
inline constexpr int kKnobs = 39;
inline constexpr int kSliders = 11;
inline constexpr int kOnOffButtons = 9;
inline constexpr int kModeButtons = 7;
inline constexpr int kLists = 2;
inline constexpr int kNoteLists = 3;  // each shares its address with a knob
inline constexpr int kUpDowns = 1;
inline constexpr int kNameEdits = 1;
inline constexpr int kControls =
    kKnobs + kSliders + kOnOffButtons + kModeButtons + kLists + kNoteLists + kUpDowns + kNameEdits;

// The addresses the controls carry (184 and 186, where the WAH knobs go under Auto, included),
// the span they lie in, and even addresses in and just past it that no control carries.
inline constexpr int kControlAddresses = 69;
inline constexpr int kFirstControlAddress = 164;
inline constexpr int kLastControlAddress = 354;
inline constexpr std::array kUncarriedAddresses{250, 298, 330, 348, 356};

}  // namespace corvan::testing
