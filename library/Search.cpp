/*
 * Brings rows and typed text to the same lower-case form, so that matching is a plain substring
 * test. SearchText joins a row's fields into one string, SearchQuery cuts the typed text into
 * words, and Matches looks for each word in that string. Both sides pass through Lowered, so a
 * change to its rules reaches rows and queries alike.
 */
#include "library/Search.h"

#include <cctype>

namespace corvan::library {

std::string Lowered(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Latin-1's capitals À to Þ (but ×) are C3 80 to C3 9E; their small letters are 20 above.
    if (c == 0xC3 && i + 1 < utf8.size()) {
      // É (C3 89) becomes é (C3 A9), while ß (C3 9F) lies past the range and stays.
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      out += static_cast<char>(c);
      out += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
      ++i;
      continue;
    }
    out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
  }
  return out;
}

SearchText::SearchText(std::string_view name, std::string_view file, const std::vector<std::string>& tags,
                       std::string_view preAmp, bool favourite)
    : favourite_(favourite) {
  haystack_ = Lowered(name);
  // A query word holds no white space, so this break keeps a match from running across two fields.
  haystack_ += '\n';
  haystack_ += Lowered(file);
  for (const std::string& tag : tags) {
    haystack_ += '\n';
    haystack_ += Lowered(tag);
  }
  haystack_ += '\n';
  haystack_ += Lowered(preAmp);
  // Kept for every row while the library is open: no room left over from the appending.
  haystack_.shrink_to_fit();
}

SearchQuery::SearchQuery(std::string_view text) {
  const std::string lowered = Lowered(text);
  std::size_t i = 0;
  while (i < lowered.size()) {
    while (i < lowered.size() && std::isspace(static_cast<unsigned char>(lowered[i]))) ++i;
    std::size_t end = i;
    while (end < lowered.size() && !std::isspace(static_cast<unsigned char>(lowered[end]))) ++end;
    if (end > i) {
      std::string word = lowered.substr(i, end - i);
      // Compared after lowering: "FAV" counts too, while "favour" is searched for like other
      // words.
      if (word == "fav")
        favouritesOnly_ = true;
      else
        words_.push_back(std::move(word));
    }
    i = end;
  }
}

bool SearchQuery::Matches(const SearchText& row) const {
  if (favouritesOnly_ && !row.Favourite()) return false;
  for (const std::string& word : words_)
    if (row.Haystack().find(word) == std::string::npos) return false;
  return true;
}

}  // namespace corvan::library
