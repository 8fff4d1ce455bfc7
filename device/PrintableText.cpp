/*
 * Walks a text byte by byte and replaces the control characters in it with visible escapes, in one
 * form for people and in another for JSON. Both walks recognise a C1 control by its UTF-8 pair, C2
 * followed by 80 to 9F, and copy other multi-byte characters through unchanged.
 */
#include "device/PrintableText.h"

#include <cstdio>

namespace corvan::device {

namespace {

std::string HexEscape(const char* form, unsigned code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, form, code);
  return buffer;
}

std::string Escaped(std::string_view text, bool backslash) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && backslash) {
      shown += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      shown += HexEscape("\\x%02X", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The second byte of the pair equals the character code: C2 85 is U+0085 and becomes \x85. A
      // C2 that ends the text has no partner and is copied as it is.
      shown += HexEscape("\\x%02X", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace

std::string Printable(std::string_view text) { return Escaped(text, true); }
std::string WithoutControls(std::string_view text) { return Escaped(text, false); }

std::string EscapedJson(std::string dumped) {
  std::string escaped;
  escaped.reserve(dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto c = static_cast<unsigned char>(dumped[i]);
    if (c == 0x7F) {
      escaped += "\\u007f";
    } else if (c == 0xC2 && i + 1 < dumped.size() && static_cast<unsigned char>(dumped[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(dumped[i + 1]) <= 0x9F) {
      escaped += HexEscape("\\u%04x", static_cast<unsigned char>(dumped[i + 1]));
      ++i;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

}  // namespace corvan::device
