#include "library/Summary.h"

#include "device/Decode.h"
#include "device/Memory.h"
#include "device/Parameters.h"
#include "device/Texts.h"

namespace corvan::library {

namespace {

constexpr device::Block kBlocks[] = {
    device::Block::Compressor,      device::Block::Wah,   device::Block::PreAmp, device::Block::Eq,
    device::Block::NoiseSuppressor, device::Block::Delay, device::Block::Chorus, device::Block::Reverb};

std::int32_t ValueOf(const PatchImage& image, device::ParamId id) { return image.GetParam(device::Row(id).address); }

}  // namespace

PatchSummary Summarize(const PatchImage& image) {
  PatchSummary summary;
  summary.name = device::NameText(device::MemoryFromImage(image));
  summary.preAmp = device::Text(device::ParamId::AmpType, ValueOf(image, device::ParamId::AmpType));
  for (device::Block block : kBlocks) {
    const device::ParamId on = *device::BlockSwitch(block);
    if (device::StateOf(on, ValueOf(image, on)) == 1) summary.blocksOn.emplace_back(device::BlockShortName(block));
  }
  summary.openable = ValueOf(image, device::ParamId::Algorithm) == 0;
  return summary;
}

}  // namespace corvan::library
