/*
 * Checks the case-blind edit distance and its cut-off, and the suggestions built on it:
 * nearest_names offers names within two edits, and alternatives joins them the way a sentence
 * does.
 */
#include "strings/nearest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vorlanex {
namespace {

TEST(EditDistance, CountsEditsIgnoringCaseUpToTheLimit) {
    EXPECT_EQ(edit_distance_ignoring_case("runstopp", "RUNSTOP", 2), 1u);
    EXPECT_EQ(edit_distance_ignoring_case("confgure", "configure", 2), 1u);
    EXPECT_EQ(edit_distance_ignoring_case("kitten", "sitting", 5), 3u);
    // When the distance exceeds the limit, the result is limit + 1, here 3 for a limit of 2.
    EXPECT_EQ(edit_distance_ignoring_case("kitten", "sitting", 2), 3u);  // limit + 1
    EXPECT_EQ(edit_distance_ignoring_case("", "abc", 5), 3u);
    EXPECT_EQ(edit_distance_ignoring_case("ab", "ba", 2), 2u);
    EXPECT_EQ(edit_distance_ignoring_case("F1", "f1", 0), 0u);
}

// A word of 1048576 bytes against "RUNSTOP" gives limit + 1; against itself plus one letter it
// gives 1.
TEST(EditDistance, ALongWordCostsNoMoreThanItsLength) {
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(edit_distance_ignoring_case(huge, "RUNSTOP", 2), 3u);
    EXPECT_EQ(edit_distance_ignoring_case(huge, huge + "y", 2), 1u);
}

// "SHIFT" and "shift" count as one suggestion. An exact match, a one-letter query and an empty
// query get none.
TEST(NearestNames, OffersTheNearestOnesOnce) {
    constexpr std::array<std::string_view, 6> names = {"F1", "F3", "SHIFT", "shift", "RUNSTOP",
                                                       "RUN"};
    using V = std::vector<std::string_view>;
    EXPECT_EQ(nearest_names("RUNSTOPP", names), V{"RUNSTOP"});
    EXPECT_EQ(nearest_names("shft", names), V{"SHIFT"});
    EXPECT_EQ(nearest_names("F2", names), (V{"F1", "F3"}));
    EXPECT_EQ(nearest_names("run", names), V{});          // a name itself
    EXPECT_EQ(nearest_names("Q", names), V{});            // one letter is near anything
    EXPECT_EQ(nearest_names("SPACEBAR", names), V{});     // nothing within two edits
    EXPECT_EQ(nearest_names("", names), V{});
}

// Each name is wrapped in the given opening and closing marks; the last two names are joined by
// "or" and earlier ones by commas.
TEST(Alternatives, JoinsNamesAsASentenceDoes) {
    constexpr std::array<std::string_view, 3> names = {"a", "b", "c"};
    EXPECT_EQ(alternatives(std::span(names).first(1)), "a");
    EXPECT_EQ(alternatives(std::span(names).first(2), "'", "'"), "'a' or 'b'");
    EXPECT_EQ(alternatives(names), "a, b or c");
}

}  // namespace
}  // namespace vorlanex
