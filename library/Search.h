// The search field's matching: every word must be found in the patch's name, its file, one of
// its tags or its pre-amp type (ignoring case); the word "fav" keeps favourites only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvan::library {

// What one row is searched by, lowered once, so that a keystroke over thousands of rows only
// compares.
class SearchText {
 public:
  SearchText(std::string_view name, std::string_view file, const std::vector<std::string>& tags,
             std::string_view preAmp, bool favourite);

  const std::string& Haystack() const { return haystack_; }
  bool Favourite() const { return favourite_; }

 private:
  std::string haystack_;  // the fields, lowered, one a line
  bool favourite_;
};

// A query split into its words, once per keystroke.
class SearchQuery {
 public:
  explicit SearchQuery(std::string_view text);

  bool Matches(const SearchText& row) const;
  bool Empty() const { return words_.empty() && !favouritesOnly_; }

 private:
  std::vector<std::string> words_;
  bool favouritesOnly_ = false;
};

// Lower case for matching: ASCII and the Latin-1 letters a name can hold, in UTF-8.
std::string Lowered(std::string_view utf8);

}  // namespace corvan::library
