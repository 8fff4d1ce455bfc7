// Fixtures for the library's tests: patches made from the default patch with a name, a pre-amp
// type and blocks switched on, and folders of patch files and banks written by the tests.
#pragma once

#include <string>
#include <vector>

#include "device/Memory.h"
#include "device/Parameters.h"
#include "protocol/PatchFile.h"
#include "tests/support/TempFolder.h"

namespace corvan::testing {

inline PatchImage NamedPatch(const std::string& name, std::int32_t ampType = 0,
                             const std::vector<device::ParamId>& on = {}) {
  PatchImage image = device::ImageFromMemory(device::DefaultMemory());
  for (int i = 0; i < 13; ++i)
    image.StoreParam(
        device::Row(device::NameCharacter(i)).address,
        i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[static_cast<std::size_t>(i)]) : ' ');
  image.StoreParam(device::Row(device::ParamId::AmpType).address, ampType);
  for (device::ParamId block :
       {device::ParamId::CompOn, device::ParamId::WAHOn, device::ParamId::AmpOn, device::ParamId::EQOn,
        device::ParamId::NSOn, device::ParamId::DelayOn, device::ParamId::ChorusOn, device::ParamId::RevOn})
    image.StoreParam(device::Row(block).address, 0);
  for (device::ParamId block : on) image.StoreParam(device::Row(block).address, 1);
  RecomputeChecksums(image);
  return image;
}

inline Bytes PatchBytes(const std::string& name, std::int32_t ampType = 0) { return NamedPatch(name, ampType).Bytes(); }

inline Bytes BankBytes(const std::vector<std::string>& names) {
  Bytes all;
  for (const std::string& n : names) {
    const Bytes b = PatchBytes(n);
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

inline void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace corvan::testing
