// The default patch: a clean, dry starting sound, as the device table's defaults say (the
// pre-amp on with a clean amp and its tone controls centred, every other block off with middle
// settings ready to be switched on, tempo 120).
#include "DefaultPatch.h"

#include <vector>

#include "device/Decode.h"
#include "device/Memory.h"

namespace corvan {

std::span<const DefaultSetting> DefaultSettings() {
  static const std::vector<DefaultSetting> settings = [] {
    std::vector<DefaultSetting> list;
    for (const device::ParamValue& p : device::DecodeMemory(device::DefaultMemory())) {
      const device::Control control = device::Row(p.id).control;
      if (control == device::Control::NameCharacter || control == device::Control::Field) continue;
      list.push_back({p.address, p.value, p.Name()});
    }
    return list;
  }();
  return settings;
}

PatchImage MakeDefaultPatch() { return device::ImageFromMemory(device::DefaultMemory()); }

}  // namespace corvan
