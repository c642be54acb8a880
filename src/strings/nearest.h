// The names nearest to a word that is none: what "did you mean" offers.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanex {

/// The most edits (a letter added, removed or changed) between a word and a
/// name that is still offered as meant.
inline constexpr std::size_t kMaxNameDistance = 2;

/// The number of edits that turn `a` into `b`, letters compared ignoring case
/// (ASCII); any number above `limit` is answered as `limit` + 1. The work is
/// bounded by the shorter text times the limit, whatever the longer holds.
std::size_t edit_distance_ignoring_case(std::string_view a, std::string_view b,
                                        std::size_t limit);

/// The names of `names` nearest to `word`, in their order, each once: those
/// at the smallest distance that is at most kMaxNameDistance and smaller than
/// the word itself (so that "X" is no near miss of "Y"). None when the word
/// is a name, ignoring case, or nothing is that near.
std::vector<std::string_view> nearest_names(std::string_view word,
                                            std::span<const std::string_view> names);

/// "A", "A or B", "A, B or C": the names as a sentence offers them, each
/// between `before` and `after`.
std::string alternatives(std::span<const std::string_view> names, std::string_view before = "",
                         std::string_view after = "");

}  // namespace vorlanex
