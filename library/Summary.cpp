/*
 * Condenses a patch image into the few texts and flags a library row shows, reading parameters by
 * address through ValueOf and leaving names and meanings to the device functions.
 */
#include "library/Summary.h"

#include <iterator>

#include "device/Decode.h"
#include "device/Memory.h"
#include "device/Parameters.h"
#include "device/Texts.h"

namespace corvan::library {

namespace {

// The order here is the order of blocksOn. Each block listed must have a switch parameter, as
// Summarize dereferences BlockSwitch's result unchecked.
constexpr device::Block kBlocks[] = {
    device::Block::Compressor,      device::Block::Wah,   device::Block::PreAmp, device::Block::Eq,
    device::Block::NoiseSuppressor, device::Block::Delay, device::Block::Chorus, device::Block::Reverb};

std::int32_t ValueOf(const PatchImage& image, device::ParamId id) { return image.GetParam(device::Row(id).address); }

}  // namespace

PatchSummary Summarize(const PatchImage& image) {
  PatchSummary summary;
  summary.name = device::NameText(device::MemoryFromImage(image));
  summary.preAmp = device::Text(device::ParamId::AmpType, ValueOf(image, device::ParamId::AmpType));
  // Counted first, so that the list is allocated once and no larger than it is: the library
  // keeps one per patch.
  bool on[std::size(kBlocks)] = {};
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::size(kBlocks); ++i) {
    const device::ParamId id = *device::BlockSwitch(kBlocks[i]);
    // Kept per block, so the second loop fills the list without reading the image again.
    on[i] = device::StateOf(id, ValueOf(image, id)) == 1;
    count += on[i] ? 1 : 0;
  }
  summary.blocksOn.reserve(count);
  for (std::size_t i = 0; i < std::size(kBlocks); ++i)
    if (on[i]) summary.blocksOn.emplace_back(device::BlockShortName(kBlocks[i]));
  summary.openable = ValueOf(image, device::ParamId::Algorithm) == 0;
  return summary;
}

}  // namespace corvan::library
