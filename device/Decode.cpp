// Decoding a memory, a patch and a message parameter by parameter, and checking a message as
// the device does.
#include "device/Decode.h"

#include <algorithm>

#include "device/Texts.h"
#include "protocol/DataSet.h"

namespace corvan::device {

namespace {

// The header, the three address bytes, the checksum and F7 around the data.
constexpr std::size_t kAddressStart = kExclusiveHeader.size();
// The field's length is taken from AddressField's return type, without calling it. Six header
// bytes and three address bytes put the data at offset 9.
constexpr std::size_t kDataStart = kAddressStart + std::tuple_size_v<decltype(AddressField(0))>;

// The value of the type parameter that the row's rule depends on, or 0 for a row without one.
// Decode passes it to Label for every row; AddressIn uses it for the WAH rules only.
std::int32_t ModeValue(const ParamRow& row, const DeviceMemory& memory) {
  switch (row.mode) {
    case ModeRule::CompressorLabels: return memory.Value(Row(ParamId::CompType).address);
    case ModeRule::WahAddress:
    case ModeRule::WahAutoOnly: return memory.Value(Row(ParamId::WAHType).address);
    case ModeRule::None: break;
  }
  return 0;
}

// The parameters that can be listed, in address order: the knob for a shared address, never
// the note-value list or the name edit row.
const std::vector<ParamId>& Listed() {
  // Built once, on first use. The sort uses the table's own addresses, so a WAH knob stands at its
  // Pedal place whatever the memory holds; DecodeWritten therefore sorts its result again.
  static const std::vector<ParamId> listed = [] {
    std::vector<ParamId> ids;
    for (const ParamRow& row : Table())
      if (row.control != Control::NameEdit && row.control != Control::NoteList) ids.push_back(row.id);
    std::stable_sort(ids.begin(), ids.end(), [](ParamId a, ParamId b) { return Row(a).address < Row(b).address; });
    return ids;
  }();
  return listed;
}

// Pieces joined into one text (GCC 12 warns falsely on "literal" + std::string chains).
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// High nibble first, two digits even for small values: 26 gives "1A", 5 gives "05".
std::string Hex(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

}  // namespace

// The WAH type is read from the same memory, so a caller that changes both has to store the type
// before it asks where a knob lies.
std::int32_t AddressIn(ParamId id, const DeviceMemory& memory) {
  const ParamRow& row = Row(id);
  switch (row.mode) {
    case ModeRule::WahAddress: return WahIsAuto(ModeValue(row, memory)) ? row.otherAddress : row.address;
    case ModeRule::WahAutoOnly: return WahIsAuto(ModeValue(row, memory)) ? row.address : kNoAddress;
    default: break;
  }
  return row.control == Control::NameEdit ? kNoAddress : row.address;
}

// Goes through AddressIn, not the table, so the same address can mean different parameters under
// Pedal and Auto. Leaving note-value lists out of Listed is what makes a shared address give the
// knob.
std::optional<ParamId> ParamAt(std::int32_t address, const DeviceMemory& memory) {
  for (ParamId id : Listed())
    if (AddressIn(id, memory) == address) return id;
  return std::nullopt;
}

std::optional<ParamValue> Decode(ParamId id, const DeviceMemory& memory, std::string_view decimalSeparator) {
  const std::int32_t address = AddressIn(id, memory);
  if (address == kNoAddress) return std::nullopt;
  const ParamRow& row = Row(id);
  const std::int32_t value = memory.Value(address);
  return ParamValue{id, address, value, Text(id, value, decimalSeparator), Label(id, ModeValue(row, memory))};
}

std::vector<ParamValue> DecodeWritten(const DeviceMemory& memory, std::int32_t first, std::int32_t count,
                                      std::string_view decimalSeparator) {
  std::vector<ParamValue> values;
  for (ParamId id : Listed()) {
    const std::int32_t address = AddressIn(id, memory);
    // Both nibbles must have been written. With first 178 and count 3 the last address is 180: the
    // parameter at 178 is kept, one at 180 is dropped because 181 was not written.
    if (address == kNoAddress || address < first || address + 1 > first + count - 1) continue;
    // Decode works out the same address from the same memory, and kNoAddress was ruled out above,
    // so the optional holds a value here.
    values.push_back(*Decode(id, memory, decimalSeparator));
  }
  // The WAH knobs move with the type, so address order is not the table's order.
  std::stable_sort(values.begin(), values.end(),
                   [](const ParamValue& a, const ParamValue& b) { return a.address < b.address; });
  return values;
}

std::vector<ParamValue> DecodeMemory(const DeviceMemory& memory, std::string_view decimalSeparator) {
  return DecodeWritten(memory, 0, kMemorySize, decimalSeparator);
}

std::vector<ParamValue> DecodePatch(const PatchImage& image, std::string_view decimalSeparator) {
  return DecodeMemory(MemoryFromImage(image), decimalSeparator);
}

std::string NameText(const DeviceMemory& memory) {
  std::string name;
  // The mask keeps the code to one byte, since a malformed entry above 15 makes a larger value: 26
  // followed by 0 reads as 416, masked to 160.
  for (int i = 0; i < 13; ++i) name += Text(NameCharacter(i), memory.Value(Row(NameCharacter(i)).address) & 0xFF);
  return name;
}

const char* ReasonName(Rejection reason) {
  switch (reason) {
    case Rejection::Truncated: return "truncated";
    case Rejection::Header: return "header";
    case Rejection::Address: return "address";
    case Rejection::Length: return "length";
    case Rejection::Data: return "data";
    case Rejection::Checksum: return "checksum";
  }
  return "";
}

// The first failed test decides the reason. The order also guards the reads: each size test comes
// before the bytes it makes available are indexed, and the range is settled before the checksum is
// computed.
MessageCheck CheckMessage(std::span<const std::uint8_t> m, bool keepData) {
  MessageCheck check;
  const auto reject = [&](Rejection reason, std::string detail) {
    check.ok = false;
    check.reason = reason;
    check.detail = std::move(detail);
    return check;
  };
  if (m.empty() || m.back() != kEndOfExclusive) return reject(Rejection::Truncated, "no end of exclusive");
  // The size test must come first, since std::equal reads the header's full length from m. The
  // extra one is the closing F7.
  if (m.size() < kExclusiveHeader.size() + 1 ||
      !std::equal(kExclusiveHeader.begin(), kExclusiveHeader.end(), m.begin())) {
    const auto hex = [](std::span<const std::uint8_t> bytes) {
      std::string text;
      for (std::size_t i = 0; i < bytes.size(); ++i) text += (i ? " " : "") + Hex(bytes[i]);
      return text;
    };
    // Leaves the closing F7 out of a short message's header: F0 41 F7 is reported as "F0 41".
    const std::size_t got = std::min(m.size() - 1, kExclusiveHeader.size());
    return reject(Rejection::Header, Join({"got ", hex(m.first(got)), ", want ", hex(kExclusiveHeader)}));
  }
  // Header, address field and F7: the data and the checksum are what is left.
  if (m.size() < kDataStart + 1) return reject(Rejection::Address, "no address field");
  if (m[kAddressStart] != kAddressMarker)
    return reject(Rejection::Address,
                  Join({"first address byte ", Hex(m[kAddressStart]), ", want ", Hex(kAddressMarker)}));
  // Each byte carries seven bits of the address: 3 and 3 give 3 * 128 + 3 = 387, the last one
  // accepted.
  const std::int32_t address = m[kAddressStart + 1] * 128 + m[kAddressStart + 2];
  if (address > kLastAddress)
    return reject(Rejection::Address,
                  Join({"address ", std::to_string(address), " is past ", std::to_string(kLastAddress)}));
  // Cannot wrap below zero, as the size was found to be at least kDataStart + 1. A message of 12
  // bytes leaves 2, one data byte and the checksum, the shortest accepted.
  const std::size_t tail = m.size() - 1 - kDataStart;  // the data and the checksum
  if (tail < 2) return reject(Rejection::Length, "no data");
  const auto data = m.subspan(kDataStart, tail - 1);
  const std::int32_t last = address + static_cast<std::int32_t>(data.size()) - 1;
  if (last > kLastAddress)
    return reject(Rejection::Length,
                  Join({std::to_string(data.size()), " nibbles from address ", std::to_string(address), " end at ",
                        std::to_string(last), ", past ", std::to_string(kLastAddress)}));
  // The loop runs only after a failure, to find the first bad byte and its address for the detail.
  if (!AllNibbles(data))
    for (std::size_t i = 0; i < data.size(); ++i)
      if (data[i] > 15)
        return reject(Rejection::Data, Join({"byte ", std::to_string(data[i]), " at address ",
                                             std::to_string(address + static_cast<std::int32_t>(i)), " is no nibble"}));
  // Summed over the address field and the data, without the header; the checksum sent stands just
  // before F7.
  const int want = SysExChecksum(m.subspan(kAddressStart, kDataStart - kAddressStart + data.size()));
  const int got = m[m.size() - 2];
  if (got != want)
    return reject(Rejection::Checksum, Join({"got ", std::to_string(got), ", want ", std::to_string(want)}));
  check.ok = true;
  check.address = address;
  if (keepData) check.data.assign(data.begin(), data.end());
  return check;
}

Write DecodeMessage(std::span<const std::uint8_t> message, const DeviceMemory& context,
                    std::string_view decimalSeparator) {
  const MessageCheck check = CheckMessage(message);
  if (!check.ok) throw MessageError(check.reason, Join({ReasonName(check.reason), " (", check.detail, ")"}));
  // Written over a copy, so the caller's context stays as it is. CheckMessage has already refused
  // data running past kLastAddress, which keeps the indexes below in range.
  DeviceMemory memory = context;
  for (std::size_t i = 0; i < check.data.size(); ++i)
    memory.nibbles[static_cast<std::size_t>(check.address) + i] = check.data[i];
  const auto count = static_cast<std::int32_t>(check.data.size());
  return Write{check.address, count, DecodeWritten(memory, check.address, count, decimalSeparator)};
}

}  // namespace corvan::device
