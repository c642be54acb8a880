/*
 * Builds the advice that follows a rejected or doubtful line, as "did you mean" suggestions and
 * notes added to a Messages. An unknown key name or keyword is first looked up in a small synonym
 * table, whose match is then the only suggestion. Otherwise the nearest known names are offered,
 * at most four. When nothing is offered, a general hint points to the full list. The note
 * functions only format text from what the caller read, such as the byte kept from a too-large
 * number or the key that a digit prefix really names.
 */
#include "language/hints.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "language/commands.h"
#include "language/keys.h"
#include "strings/nearest.h"
#include "strings/numbers.h"

namespace vorlanex {

namespace {

// Names that users of other keyboards and tools reach for, and the names
// the language has for the same thing.
struct KnownSynonym {
    std::string_view word;
    std::string_view name;
};

// Each word maps to exactly one language name, and lookup ignores case, so "esc" and "Esc" both
// suggest RUNSTOP.
constexpr std::array<KnownSynonym, 14> kKeySynonyms = {{
    {"ESC", "RUNSTOP"},
    {"ESCAPE", "RUNSTOP"},
    {"BREAK", "RUNSTOP"},
    {"BACKSPACE", "INSTDEL"},
    {"DELETE", "INSTDEL"},
    {"INSERT", "INSTDEL"},
    {"TAB", "CONTROL"},
    {"ALT", "COMMODORE"},
    {"LSHIFT", "SHIFTLEFT"},
    {"RSHIFT", "SHIFTRIGHT"},
    {"LEFT", "CURSORLEFT"},
    {"RIGHT", "CURSORRIGHT"},
    {"DOWN", "CURSORDOWN"},
    {"BACKSLASH", "POUND"},
}};

// Matched the same way for keywords: "Wait" suggests only sleep, and the nearest-name search is
// skipped.
constexpr std::array<KnownSynonym, 11> kKeywordSynonyms = {{
    {"wait", "sleep"},
    {"delay", "sleep"},
    {"pause", "sleep"},
    {"print", "type"},
    {"write", "type"},
    {"text", "type"},
    {"tap", "press"},
    {"key", "press"},
    {"hold", "down"},
    {"release", "up"},
    {"toggle", "invert"},
}};

// Each "did you mean" offers a few names; a longer list helps no more.
constexpr std::size_t kMostOffered = 4;

// Returns a one-element vector with the name of the first row whose word equals `word` ignoring
// case, or an empty vector, so callers can treat it like a list of nearest names.
template <std::size_t N>
std::vector<std::string_view> known_synonym(std::string_view word,
                                            const std::array<KnownSynonym, N>& table) {
    for (const KnownSynonym& synonym : table) {
        if (equal_ignoring_case(synonym.word, word)) return {synonym.name};
    }
    return {};
}

// False when there is nothing to offer, which tells the caller to add its general hint instead.
// The list arrives by value so it can be cut here without touching the caller's; six near names
// become the first four.
bool did_you_mean(std::string_view word, std::vector<std::string_view> names,
                  Messages& messages) {
    if (names.empty()) return false;
    if (names.size() > kMostOffered) names.resize(kMostOffered);
    messages.suggest("did you mean " + alternatives(names) + "?", word, names);
    return true;
}

// A synonym from the table above wins outright. Otherwise the candidates are every row of the key
// table, including synonyms and the LOCKED and UNLOCKED slot names.
std::vector<std::string_view> key_names_near(std::string_view word) {
    if (auto synonym = known_synonym(word, kKeySynonyms); !synonym.empty()) return synonym;
    std::vector<std::string_view> names;
    for (const Symbol& symbol : symbols) names.push_back(symbol.name);
    return nearest_names(word, names);
}

// An empty word counts as number-like, so it gets no key-name hint at all.
bool starts_like_a_number(std::string_view word) {
    return word.empty() || word[0] == '$' || word[0] == '%' ||
           std::isdigit(static_cast<unsigned char>(word[0]));
}

// The first word of a text, without the blanks before it.
std::string_view first_word(std::string_view text) {
    // Empty text, or text of blanks only, gives an empty word.
    const std::size_t start = text.find_first_not_of(ws);
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return text.substr(0, text.find_first_of(ws));
}

// Joins the first keyword of each command, in table order, with ", ", leaving out commands whose
// first keyword is empty.
std::string primary_keywords() {
    std::string list;
    for (const CommandInfo& info : kCommands) {
        if (info.keywords[0].empty()) continue;
        if (!list.empty()) list += ", ";
        list += info.keywords[0];
    }
    return list;
}

}  // namespace

void hint_key_name(std::string_view word, Messages& messages) {
    if (starts_like_a_number(word)) return;
    if (!did_you_mean(word, key_names_near(word), messages))
        messages.hint("'vorlanex --keys' lists the key names");
}

void hint_keyword(std::string_view word, Messages& messages) {
    // An empty word gets no hint. A synonym replaces the nearest-name search rather than joining
    // its results.
    if (word.empty()) return;
    std::vector<std::string_view> names = known_synonym(word, kKeywordSynonyms);
    if (names.empty()) names = nearest_names(word, all_keywords());
    if (!did_you_mean(word, names, messages)) messages.hint("the keywords are " + primary_keywords());
}

void hint_port(std::string_view word, Messages& messages) {
    // Only a word starting with a letter names a port. The letter is lowered first, so "E" and "e"
    // give the same hint.
    if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    // Counts how many expansion ports reach this letter, starting from the letter of port
    // kNativePorts: that letter gives 1 and the letter after it gives 2.
    const int ports = letter - port_letter(kNativePorts) + 1;
    messages.hint(format("port %c needs an expansion with at least %d port%s, declared on an "
                         "earlier line: expand PORTS=%d CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3",
                         letter, ports, ports == 1 ? "" : "s", ports));
}

void hint_key_prefix(std::string_view text, Messages& messages) {
    // A key text that starts with a keyword means the colon belonged to a statement's text: in
    // "type Hello: World" the key text is "type Hello".
    if (find_keyword(first_word(text)) != nullptr) {
        messages.hint(
            "a ':' makes what stands before it a key prefix; a text with a ':' needs a key "
            "prefix of its own, such as 'A: type Hello: World'");
        return;
    }
    const std::string_view trimmed = first_word(text);
    // trimmed differs from text when blanks stand around the first word, as in "A :". If that
    // first word is a key name, the blanks are what made the prefix fail.
    if (trimmed != text && find_symbol(trimmed) != nullptr) {
        messages.hint(format("a key prefix has no blanks before its ':': %s:",
                             printable(trimmed).c_str()));
        return;
    }
    // Otherwise the whole key text is treated as a misspelt key name.
    hint_key_name(text, messages);
}

void note_ignored_words(std::string_view read, std::string_view ignored, Messages& messages) {
    messages.note_at_line(format("%s ignored: %s reads no more words; write each command on a "
                                 "line of its own",
                                 quote(ignored).c_str(), quote(read).c_str()));
}

void note_unit_apart(std::string_view number, std::string_view unit, Messages& messages) {
    // For number "2" and unit "s" the note reads "'2 s' is 2 ms ... as in '2s'".
    const std::string joined = std::string(number) + std::string(unit);
    messages.note_at_line(format("'%s %s' is %s ms: the unit counts only when it follows the "
                                 "number, as in '%s'",
                                 printable(number).c_str(), printable(unit).c_str(),
                                 printable(number).c_str(), printable(joined).c_str()));
}

void note_byte_modulo(std::string_view word, std::int64_t value, Messages& messages) {
    // Keeps the value's low byte: 300 keeps 44, shown as 44 ($2C).
    const unsigned kept = low_byte(value);
    messages.note_at_line(format("%s does not fit in a byte: it is taken modulo 256, as %u ($%02X)",
                                 quote(word).c_str(), kept, kept));
}

void note_sleep_beyond(std::string_view word, std::uint32_t ms, Messages& messages) {
    // The limit shown is UINT32_MAX milliseconds as duration text, while `ms` is what the caller
    // kept.
    messages.note_at_line(format("%s is longer than a sleep can be (%s): it sleeps %s",
                                 quote(word).c_str(), duration_text(UINT32_MAX).c_str(),
                                 duration_text(ms).c_str()));
}

void note_number_key_prefix(std::string_view text, std::uint8_t code, Messages& messages) {
    // Indexes symbols by code, so code must be a row of the table. The parser calls this only for
    // codes below 64, whose row holds the primary name.
    std::string note = format("%s binds key code $%02X, the key %.*s", quote(text).c_str(), code,
                              static_cast<int>(symbols[code].name.size()),
                              symbols[code].name.data());
    static constexpr std::array<std::string_view, 10> kDigitKeys = {
        "ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    // Only a single digit gets the second half: "1:" binds code $01, the key THREE, while the key
    // labelled 1 is ONE.
    if (text.size() == 1 && std::isdigit(static_cast<unsigned char>(text[0])))
        note += format("; the key labelled %c is %s", text[0], kDigitKeys[text[0] - '0'].data());
    messages.note_at_line(note);
}

}  // namespace vorlanex
