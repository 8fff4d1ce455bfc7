#include "DefaultPatch.h"

#include <array>
#include <cstring>

#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"

namespace corvan {

namespace {

// A clean, dry starting sound: the pre-amp on with a clean amp and its tone controls
// centred, every other block off with middle settings ready to be switched on, tempo 120.
// The WAH stands in Auto so that the two addresses it shares (180, 182) hold values that
// both of their controls can show.
constexpr std::array kSettings{
    // Compressor, off
    DefaultSetting{164, 0, "CompOn"},
    DefaultSetting{166, 0, "CompType"},  // Comp
    DefaultSetting{168, 50, "Comp1"},
    DefaultSetting{170, 50, "Comp2"},
    DefaultSetting{172, 50, "CompTone"},  // shows 0
    DefaultSetting{174, 50, "CompLevel"},
    // WAH, off
    DefaultSetting{176, 0, "WAHOn"},
    DefaultSetting{178, 1, "WAHType"},      // Auto
    DefaultSetting{180, 1, "WAHMode"},      // BPF
    DefaultSetting{182, 1, "WAHPolarity"},  // Up
    DefaultSetting{184, 50, "WAH1"},        // Sens
    DefaultSetting{186, 50, "WAH2"},        // Freq
    DefaultSetting{188, 50, "WAHPeak"},
    DefaultSetting{190, 50, "WAHRate"},
    DefaultSetting{192, 50, "WahDepth"},
    DefaultSetting{194, 50, "WAHLevel"},
    // Pre-amp, on
    DefaultSetting{196, 1, "AmpOn"},
    DefaultSetting{198, 1, "AmpType"},  // CLEAN TWIN
    DefaultSetting{200, 50, "AmpVol"},
    DefaultSetting{202, 50, "AmpBass"},
    DefaultSetting{204, 50, "AmpMiddle"},
    DefaultSetting{206, 50, "AmpTreble"},
    DefaultSetting{208, 50, "AmpPres"},
    DefaultSetting{210, 50, "AmpMaster"},
    DefaultSetting{212, 0, "AmpBrightOn"},
    DefaultSetting{214, 0, "AmpGain"},  // Low
    DefaultSetting{216, 0, "AmpMicSet"},  // centre
    DefaultSetting{218, 100, "AmpMicLevel"},
    DefaultSetting{220, 0, "AmpDirect"},
    DefaultSetting{222, 0, "AmpPos"},
    // Equaliser, off, flat
    DefaultSetting{224, 0, "EQOn"},
    DefaultSetting{226, 20, "LoEQ"},  // 0 dB
    DefaultSetting{228, 6, "LoMidf"},  // 400 Hz
    DefaultSetting{230, 1, "LoMidQ"},  // 1
    DefaultSetting{232, 20, "LoMidEQ"},
    DefaultSetting{234, 13, "HiMidf"},  // 2.0 kHz
    DefaultSetting{236, 1, "HiMidQ"},
    DefaultSetting{238, 20, "HiMidEQ"},
    DefaultSetting{240, 20, "HiEQ"},
    DefaultSetting{242, 20, "EQLevel"},
    // Noise suppressor, off
    DefaultSetting{244, 0, "NSOn"},
    DefaultSetting{246, 50, "NSTreshold"},
    DefaultSetting{248, 50, "NSRelease"},
    // Delay, off
    DefaultSetting{300, 0, "DelayOn"},
    DefaultSetting{302, 0, "DelayType"},  // Single
    DefaultSetting{304, 20, "DelayTime"},  // 400 ms
    DefaultSetting{306, 0, "FineTime"},
    DefaultSetting{308, 100, "TapTime"},  // 100 %
    DefaultSetting{310, 30, "DelayFeedback"},
    DefaultSetting{312, 9, "DelayHiCut"},  // FLAT
    DefaultSetting{314, 50, "AbDial3"},  // FX level
    // Chorus, off
    DefaultSetting{316, 0, "ChorusOn"},
    DefaultSetting{318, 0, "ChorusMode"},  // Mono
    DefaultSetting{320, 50, "ChorusRate"},
    DefaultSetting{322, 50, "ChorusDepth"},
    DefaultSetting{324, 4, "ChorusPreDel"},  // 2.0 ms
    DefaultSetting{326, 9, "ChorusHighCut"},  // FLAT
    DefaultSetting{328, 50, "ChorusLevel"},
    // Reverb, off
    DefaultSetting{332, 0, "RevOn"},
    DefaultSetting{334, 2, "RevType"},  // HALL 1
    DefaultSetting{336, 20, "ReverbTime"},  // 2.0 s
    DefaultSetting{338, 20, "PreDelay"},  // 20 ms
    DefaultSetting{340, 0, "RevLoCut"},  // 55 Hz
    DefaultSetting{342, 7, "RevHiCut"},  // 8 kHz
    DefaultSetting{344, 10, "RevDens"},
    DefaultSetting{346, 30, "RevFXLev"},
    // Master
    DefaultSetting{350, 100, "MainLevel"},
    DefaultSetting{352, 120, "MainBMP"},  // BPM: 120
    DefaultSetting{354, 100, "MainFootVol"},
};

void PutHeader(PatchImage& image, int start, std::int32_t address) {
  int i = start;
  for (std::uint8_t b : kExclusiveHeader) image[i++] = b;
  for (std::uint8_t b : AddressField(address)) image[i++] = b;
}

}  // namespace

std::span<const DefaultSetting> DefaultSettings() { return kSettings; }

PatchImage MakeDefaultPatch() {
  PatchImage image;
  PutHeader(image, kFirstMessage.first, 0);
  image[kFirstMessage.last] = kEndOfExclusive;
  PutHeader(image, kSecondMessage.first, 244);
  image[kSecondMessage.last] = kEndOfExclusive;

  image.StoreParam(2, 0);  // the algorithm field the editor accepts
  const std::size_t nameLength = std::strlen(kDefaultPatchName);
  for (int i = 0; i < kPatchNameLength; ++i) {
    const auto c = static_cast<std::size_t>(i) < nameLength ? kDefaultPatchName[i] : ' ';
    image.StoreParam(kPatchNameAddress + 2 * i, static_cast<std::uint8_t>(c));
  }
  for (const DefaultSetting& s : kSettings) image.StoreParam(s.address, s.value);

  const auto third = BuildDataSetMessage(AddressField(2), 0);
  for (std::size_t i = 0; i < third.size(); ++i) image[kThirdMessage.first + static_cast<int>(i)] = third[i];

  RecomputeChecksums(image);
  return image;
}

}  // namespace corvan
