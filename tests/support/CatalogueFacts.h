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

// The controls by name in the order the window creates them (the layout table's order, which the
// refresh walks), and in the order Tab reaches them from the Pre-Amp's volume knob round to it.
inline constexpr const char* kCreationOrder =
    "AmpGain AmpBrightOn AmpOn AmpVol AmpBass AmpMiddle AmpTreble AmpPres AmpMaster "
    "AmpDirect AmpMicLevel AmpMicSet AmpType tAmpPos AmpPos "
    "CompType CompOn Comp1 Comp2 CompTone CompLevel "
    "ChorusMode ChorusOn ChorusPreDel ChorusLevel ChorusDepth ChorusHighCut ChorusRate "
    "ChorusBPM "
    "WAHType WAHMode WAHPolarity WAHOn WAH1 WAH2 WAHPeak WAHRate WahDepth WAHLevel WAHBPM "
    "NSOn NSTreshold NSRelease "
    "RevOn RevDens RevFXLev RevType ReverbTime PreDelay RevLoCut RevHiCut "
    "MainLevel MainFootVol MainBMP Patchname "
    "EQOn HiEQ HiMidEQ LoMidEQ LoEQ HiMidf LoMidf HiMidQ LoMidQ EQLevel "
    "DelayOn DelayType DelayFeedback AbDial3 TapTime DelayBPM DelayHiCut DelayTime "
    "FineTime";
inline constexpr const char* kTabOrder =
    "AmpVol AmpBass AmpMiddle AmpTreble AmpPres AmpMaster AmpDirect AmpMicLevel AmpMicSet AmpGain AmpType "
    "AmpOn AmpBrightOn tAmpPos AmpPos "
    "Comp1 Comp2 CompTone CompLevel CompType CompOn "
    "ChorusLevel ChorusDepth ChorusPreDel ChorusHighCut ChorusRate ChorusBPM ChorusMode ChorusOn "
    "WAH1 WAH2 WAHPeak WAHRate WahDepth WAHLevel WAHBPM WAHType WAHOn WAHMode WAHPolarity "
    "NSTreshold NSRelease NSOn "
    "DelayFeedback DelayHiCut AbDial3 DelayTime FineTime TapTime DelayBPM DelayType DelayOn "
    "ReverbTime PreDelay RevLoCut RevHiCut RevDens RevFXLev RevType RevOn "
    "MainLevel MainFootVol MainBMP Patchname "
    "HiEQ HiMidEQ LoMidEQ LoEQ HiMidf LoMidf HiMidQ LoMidQ EQLevel EQOn AmpVol";

}  // namespace corvan::testing
