/*
 * Finds the names nearest to a misspelt word, using a case-insensitive edit distance computed only
 * in a band around the diagonal. It also joins names into an "A, B or C" list. nearest_names
 * passes its current best distance as the limit, so farther names are cut off early.
 */
#include "strings/nearest.h"

#include <algorithm>
#include <string>

#include "strings/numbers.h"

namespace vorlanex {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The classic table, row by row, computed only within `limit` of the
// diagonal: cells further out can only hold distances above the limit.
std::size_t edit_distance_ignoring_case(std::string_view a, std::string_view b,
                                        std::size_t limit) {
    // The distance is symmetric, so `a` is made the shorter one, which bounds the work by it.
    if (a.size() > b.size()) std::swap(a, b);
    const std::size_t over = limit + 1;
    if (b.size() - a.size() > limit) return over;
    std::vector<std::size_t> previous(b.size() + 1, over), current(b.size() + 1, over);
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t first = i > limit ? i - limit : 1;
        const std::size_t last = std::min(b.size(), i + limit);
        // Only the band and the cells beside it are read in the next row.
        current[first - 1] = i <= limit ? i : over;
        // The next row reads one cell past this band, and this keeps it from reading a value that
        // an earlier row left in the reused buffer.
        if (last < b.size()) current[last + 1] = over;
        std::size_t best = current[first - 1];
        for (std::size_t j = first; j <= last; ++j) {
            const std::size_t change = previous[j - 1] + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            current[j] = std::min({change, previous[j] + 1, current[j - 1] + 1, over});
            best = std::min(best, current[j]);
        }
        // No cell in the band is within the limit, and later rows cannot fall back within it.
        if (best >= over) return over;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], over);
}

std::vector<std::string_view> nearest_names(std::string_view word,
                                            std::span<const std::string_view> names) {
    std::vector<std::string_view> nearest;
    // The limit also stays below the word's length. For "cat" it is 2; for a one-letter word it is
    // 0, which admits only exact matches, and those return nothing.
    std::size_t best = std::min(kMaxNameDistance, word.size() == 0 ? 0 : word.size() - 1);
    for (const std::string_view name : names) {
        const std::size_t distance = edit_distance_ignoring_case(word, name, best);
        if (distance == 0) return {};
        if (distance > best) continue;
        // A closer name discards those found so far.
        if (distance < best) {
            nearest.clear();
            best = distance;
        }
        // Names that are equal ignoring case are offered once, in the first spelling met.
        const bool seen = std::any_of(nearest.begin(), nearest.end(), [name](std::string_view n) {
            return equal_ignoring_case(n, name);
        });
        if (!seen) nearest.push_back(name);
    }
    return nearest;
}

std::string alternatives(std::span<const std::string_view> names, std::string_view before,
                         std::string_view after) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += before;
        text += names[i];
        text += after;
    }
    return text;
}

}  // namespace vorlanex
