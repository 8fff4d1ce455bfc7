// The search field's words against a row's name, file, tags and pre-amp type.
#include <gtest/gtest.h>

#include "library/Search.h"

namespace corvan::testing {
namespace {

// Runs search queries through SearchQuery::Matches against rows built as SearchText and checks the
// yes or no that comes back. The table's cases share one static row and differ only in the query,
// so each expected result can be read off that row's fields. The single tests build rows of their
// own, for the favourite mark and for letters outside ASCII.
struct SearchCase {
  std::string query;
  bool matches;
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << "'" << c.query << "'"; }

// One row: "Lead Crunch" in sub/Live.syx@3, tagged "gig" and "Blues", pre-amp MS1959 (I), a favourite.
const library::SearchText& Row() {
  // The name is padded to 13 characters, as the names of scanned patches are.
  static const library::SearchText row("Lead Crunch  ", "sub/Live.syx@3", {"gig", "Blues"}, "MS1959 (I)", true);
  return row;
}

class SearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTable, EveryWordMustMatchSomeField) {
  EXPECT_EQ(library::SearchQuery(GetParam().query).Matches(Row()), GetParam().matches);
}

// "lead clean" fails although "lead" is in the name, because no field holds "clean"; a query
// without words asks for nothing and so matches.
INSTANTIATE_TEST_SUITE_P(Words, SearchTable,
                         ::testing::Values(SearchCase{"", true}, SearchCase{"   ", true}, SearchCase{"lead", true},
                                           SearchCase{"LEAD", true}, SearchCase{"crunch lead", true},
                                           SearchCase{"live", true}, SearchCase{"syx@3", true},
                                           SearchCase{"sub/", true}, SearchCase{"gig", true}, SearchCase{"blues", true},
                                           SearchCase{"ms1959", true}, SearchCase{"(i)", true}, SearchCase{"fav", true},
                                           SearchCase{"fav lead", true}, SearchCase{"lead clean", false},
                                           SearchCase{"metal", false}, SearchCase{"gig2", false},
                                           // A word never runs from one field into the next.
                                           SearchCase{"crunch sub", true}, SearchCase{"crunchsub", false}));

TEST(Search, FavKeepsFavouritesOnly) {
  const library::SearchText other("Lead Crunch  ", "x.syx", {}, "", false);
  EXPECT_FALSE(library::SearchQuery("fav").Matches(other));
  EXPECT_FALSE(library::SearchQuery("FAV lead").Matches(other));
  EXPECT_TRUE(library::SearchQuery("lead").Matches(other));
}

TEST(Search, LatinOneLettersMatchIgnoringCase) {
  // C3 89 is É in UTF-8 and C3 A9 is é, so folding only the ASCII letters would leave the second
  // bytes unequal.
  const library::SearchText row("CAF\xC3\x89", "x.syx", {}, "", false);
  EXPECT_TRUE(library::SearchQuery("caf\xC3\xA9").Matches(row));
  EXPECT_TRUE(library::SearchQuery("CAF\xC3\x89").Matches(row));
}

}  // namespace
}  // namespace corvan::testing
