// Decoding for everyone: what a patch, a device memory or an exclusive message holds, parameter
// by parameter. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/Memory.h"
#include "device/Parameters.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// One parameter as it stands: where it was read, its device value, the text the window shows
// for it and its readable label (both under the memory's compressor and WAH types).
struct ParamValue {
  ParamId id;
  std::int32_t address;
  std::int32_t value;
  std::string text;
  const char* label;

  const char* Name() const { return Row(id).name; }
};

// The address the parameter has in memory: WAH1 and WAH2 follow the WAH type at 178 (180/182
// for Pedal, 184/186 for Auto); WAHMode and WAHPolarity have none under Pedal, the name edit
// row none at all (its characters have theirs). Every other row: its address.
std::int32_t AddressIn(ParamId id, const DeviceMemory& memory);

// The parameter that address a (even) means in memory, or nothing where no parameter lives
// there (184 and 186 under Pedal included). Addresses a knob shares with a note-value list
// (190, 304, 320) give the knob.
std::optional<ParamId> ParamAt(std::int32_t address, const DeviceMemory& memory);

// One parameter read from memory at AddressIn (nothing where it has no address there).
std::optional<ParamValue> Decode(ParamId id, const DeviceMemory& memory, std::string_view decimalSeparator = ".");

// Every parameter with an address in memory, in address order: the algorithm field, the 13
// name characters, then the controls (the knob for a shared address, the list not listed; the
// name edit row not listed). decimalSeparator is the locale's, for the reverb time.
std::vector<ParamValue> DecodeMemory(const DeviceMemory& memory, std::string_view decimalSeparator = ".");
std::vector<ParamValue> DecodePatch(const PatchImage& image, std::string_view decimalSeparator = ".");

// The parameters whose both nibbles lie in addresses first .. first + count - 1, in address
// order, read from memory, which already holds what was written (so a write that holds 178
// decides 180 to 186 itself).
std::vector<ParamValue> DecodeWritten(const DeviceMemory& memory, std::int32_t first, std::int32_t count,
                                      std::string_view decimalSeparator = ".");

// The name's 13 characters as UTF-8 (each code its Latin-1 character; code 0 left out, as the
// window's edit leaves it out).
std::string NameText(const DeviceMemory& memory);

// Why the device refuses an exclusive message, in the order the checks are made.
enum class Rejection : std::uint8_t { Truncated, Header, Address, Length, Data, Checksum };
// "truncated", "header", "address", "length", "data", "checksum".
const char* ReasonName(Rejection reason);

// What a complete exclusive message (F0 to F7) says to the device. Accepted: the first address
// it writes and its data nibbles. Rejected: the reason and a detail for people ("got 12, want 34",
// "address 400 is past 387", ...).
struct MessageCheck {
  bool ok = false;
  Rejection reason = Rejection::Truncated;
  std::string detail;
  std::int32_t address = 0;
  std::vector<std::uint8_t> data;
};
// Checks header (F0 41 00 00 23 12), address field (20, a div 128, a mod 128, a <= 387), length
// (at least one data byte, none past 387), data (0 to 15), checksum, in that order. A message
// that does not end in F7 is truncated. Without keepData, data stays empty: a check of a file
// wants only the verdict, and a library's scan makes it for every patch.
MessageCheck CheckMessage(std::span<const std::uint8_t> message, bool keepData = true);

// What a data-set message (or any message of that form, a whole block included) writes.
struct Write {
  std::int32_t address = 0;        // the first address written
  std::int32_t nibbles = 0;        // the count of data bytes
  std::vector<ParamValue> params;  // written completely, in address order
};
// context is the memory the message is written into (for the WAH type when the message does
// not write 178 itself). A message the device would refuse raises MessageError.
Write DecodeMessage(std::span<const std::uint8_t> message, const DeviceMemory& context = {},
                    std::string_view decimalSeparator = ".");

class MessageError : public std::invalid_argument {
 public:
  MessageError(Rejection reason, const std::string& what) : std::invalid_argument(what), reason_(reason) {}
  Rejection Reason() const { return reason_; }

 private:
  Rejection reason_;
};

}  // namespace corvan::device
