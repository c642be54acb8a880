// Token lists cut from one statement, and the table of symbol definitions.
//
// A statement is split at blanks and tabs. Every token that is exactly the name
// of a definition is replaced, in place, by the tokens of that definition's
// text, which are substituted in turn; so a symbol may stand for one word,
// several words or none. Substitution ends: a symbol that leads back to itself,
// or an expansion that grows past the bounds below, fails the statement with
// one "error: " line that names the symbol.
//
// A symbol's words are copied at every use, so a whole text may spend only a
// budget of that work that grows with its length (see limit_expansion):
// otherwise a short text whose every line uses a symbol of thousands of words
// would take time with the square of its size.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "strings/messages.h"

namespace vorlanex {

/// The delimiter set of the language: blank and tab.
inline constexpr std::string_view ws = " \t";

/// Most words one statement may expand to; one more fails the statement.
inline constexpr std::size_t kMaxStatementWords = 65536;
/// Most symbol substitutions one statement may make, so that symbols that
/// expand to nothing cannot make the work grow without bound either.
inline constexpr std::size_t kMaxSubstitutions = 4 * kMaxStatementWords;
/// The expansion work a text may spend for each of its bytes, on top of what
/// one statement may spend: a substitution, or a word that a symbol brings,
/// is one unit. Texts that use symbols as abbreviations stay far below it.
inline constexpr std::size_t kExpansionWorkPerByte = 16;

struct Definition {
    std::string name;
    std::string text;                     ///< as written
    std::vector<std::string_view> words;  ///< the text split at blanks, once, when added
    /// The key code the text stands for as a key specification, once a use
    /// has found it; it cannot change, since definitions are never replaced.
    mutable std::optional<std::uint8_t> key;
};

/// The table of definitions. Names are unique and case-sensitive; entries are
/// never removed. Lookups are hashed, since every token of every statement is
/// looked up.
class Definitions {
  public:
    Definitions() = default;
    // The words of each definition view its text inside this table: a copy
    // would view the original's.
    Definitions(const Definitions&) = delete;
    Definitions& operator=(const Definitions&) = delete;
    Definitions(Definitions&&) = default;
    Definitions& operator=(Definitions&&) = default;

    const Definition* find(std::string_view name) const;
    /// False, with the table unchanged, when the name is already defined.
    bool add(std::string_view name, std::string_view text);
    std::size_t size() const { return by_name_.size(); }

    /// Later expansions may spend this many units of work in all (a
    /// substitution, or a word a symbol brings); past it they fail with a
    /// line-numbered message. Unlimited until set.
    void limit_expansion(std::size_t units) { expansion_work_left_ = expansion_limit_ = units; }
    /// Takes one unit of expansion work; false when none is left.
    bool spend_expansion_work() const;
    std::size_t expansion_limit() const { return expansion_limit_; }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Definition, Hash, std::equal_to<>> by_name_;
    // Every token of every statement is looked up; most cannot be a name at
    // all, which their first character and their length tell without hashing.
    std::bitset<256> first_characters_;
    std::size_t longest_name_ = 0;
    // Spent by expansions of a text that only reads the table, hence mutable.
    mutable std::size_t expansion_work_left_ = SIZE_MAX;
    std::size_t expansion_limit_ = SIZE_MAX;
};

/// The one message for a symbol that leads back to itself.
std::string self_reference(std::string_view name);

struct StringList {
    std::vector<std::string> items;
    int num_items() const { return static_cast<int>(items.size()); }
};

/// Appends every token of `text` with definitions substituted. False after an
/// "error: " message when a symbol refers to itself or the expansion passes
/// the bounds above; the list then holds what was appended.
bool StringList_append_tokenized(StringList& list, std::string_view text,
                                 const Definitions& definitions, Messages& messages);

/// The item at `index`, or none when the index is negative or past the end.
std::optional<std::string_view> StringList_get(const StringList& list, int index);

}  // namespace vorlanex
