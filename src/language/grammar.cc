#include "language/grammar.h"

#include <array>
#include <cctype>
#include <string>

#include "language/commands.h"
#include "language/escape.h"
#include "language/hints.h"
#include "language/keys.h"
#include "range/range.h"
#include "strings/numbers.h"

namespace vorlanex {

std::uint8_t parseAction(std::optional<std::string_view> word) {
    if (!word) return ACTION_NONE;
    const CommandInfo* info = find_keyword(*word);
    return info != nullptr ? info->action : std::uint8_t{ACTION_NONE};
}

namespace {

using Word = std::optional<std::string_view>;

// Messages quote the word they name; a missing word is quoted as empty.
bool fail(Messages& messages, Word word, std::string_view what) {
    return messages.fail(word_error(word.value_or(""), what));
}

bool equal(Word a, Word b) {
    return a && b && equal_ignoring_case(*a, *b);
}

int parseNativePort(Word word) {
    return word && !word->empty() ? native_port((*word)[0]) : -1;
}

int parsePort(Word word, const ParseContext& context) {
    const int native = parseNativePort(word);
    if (native >= 0) return native;
    if (!word || word->empty()) return -1;
    if (!context.ignoreMissingPorts && !context.config.expansion) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*word)[0])));
    if (letter < 'A' || letter > 'Z') return -1;
    const int port = letter - 'A';
    if (context.ignoreMissingPorts) return port;
    return port <= context.config.expansion->num_ports() + 1 ? port : -1;
}

std::string availablePorts(const Config& config) {
    std::string text = "available ports: a, b";
    const int expansion_ports = config.expansion ? config.expansion->num_ports() : 0;
    for (int i = 0; i < expansion_ports; ++i) {
        text += ", ";
        text.push_back(static_cast<char>('c' + i));
    }
    return text;
}

// One line: "3" sets that bit's mask and the value 1. A missing word is no
// bit either.
bool parseBit(Command& command, Word word, Messages& messages) {
    const auto number = word ? read_number(*word, 10) : std::nullopt;
    if (!number || low_byte(number->value) > 7) {
        if (word) fail(messages, word, "not a decimal bit number");
        return fail(messages, word, "invalid bit");
    }
    if (number->value != low_byte(number->value)) note_byte_modulo(*word, number->value, messages);
    command.mask = static_cast<std::uint8_t>(1 << low_byte(number->value));
    command.data = 1;
    return true;
}

// Lines "2-5" within 0-7; a missing word leaves every line.
bool parseBits(Command& command, Word word, Messages& messages) {
    if (!word) {
        command.mask = 0xFF;
        return true;
    }
    const Range range = Range_parse(*word);
    if (!Range_valid(range) || !Range_inside(range, Range_parse("0-7"))) {
        // Both the range reader and the line specification report it.
        fail(messages, word, "invalid bit range");
        return fail(messages, word, "invalid bit range");
    }
    unsigned mask = 0;
    for (int bit = range.start; bit <= range.end; ++bit) mask |= 1u << bit;
    command.mask = static_cast<std::uint8_t>(mask);
    return true;
}

// A statement split into words, read by position.
struct Words {
    StringList list;
    Word at(int index) const { return StringList_get(list, index); }
};

bool is_compact(Word word) {
    return word && word->size() >= 2 && std::isalpha(static_cast<unsigned char>((*word)[0])) &&
           std::isdigit(static_cast<unsigned char>((*word)[1]));
}

// "a3", "c0-7": the port letter and the lines in one word.
bool parse_compact_lines(Command& command, std::string_view word, const ParseContext& context) {
    const int port = parsePort(word.substr(0, 1), context);
    if (port < 0) {
        fail(context.messages, word, "invalid line specification");
        context.messages.fail(availablePorts(context.config));
        hint_port(word, context.messages);
        return false;
    }
    command.port = static_cast<std::uint8_t>(port);
    const std::string_view lines = word.substr(1);
    return lines.size() == 1 ? parseBit(command, lines, context.messages)
                             : parseBits(command, lines, context.messages);
}

// "port a bit 3", "port b bits 4-7", each part optional; `p` moves past them.
bool parse_spelled_lines(Command& command, const Words& words, int& p,
                         const ParseContext& context) {
    if (equal(words.at(p), "port")) {
        const int port = parsePort(words.at(p + 1), context);
        if (port < 0) {
            fail(context.messages, words.at(p + 1),
                 format("invalid port, %s", availablePorts(context.config).c_str()));
            hint_port(words.at(p + 1).value_or(""), context.messages);
            return false;
        }
        command.port = static_cast<std::uint8_t>(port);
        p += 2;
    }
    if (equal(words.at(p), "bit")) {
        if (!parseBit(command, words.at(p + 1), context.messages)) return false;
        p += 2;
    }
    if (equal(words.at(p), "bits")) {
        if (!parseBits(command, words.at(p + 1), context.messages)) return false;
        p += 2;
    }
    return true;
}

// A value that should name a key and does not gets the names near it.
bool invalid_value(const Command& command, Word word, Messages& messages) {
    fail(messages, word, "invalid value");
    if (command_info(command.action).value_is_key) hint_key_name(word.value_or(""), messages);
    return false;
}

// `p` moves past the words read.
bool parse_line_specification(Command& command, const Words& words, int& p,
                              const ParseContext& context) {
    if (is_compact(words.at(p))) {
        if (!parse_compact_lines(command, *words.at(p), context)) return false;
        ++p;
    } else if (!parse_spelled_lines(command, words, p, context)) {
        return false;
    }
    if (equal(words.at(p), "to") || equal(words.at(p), "=")) ++p;
    if (const Word value = words.at(p)) {
        if (!parseData(value, command.data, context.definitions, context.messages))
            return invalid_value(command, value, context.messages);
        ++p;
    }
    return true;
}

bool parse_requires(Command& command, Word word, Messages& messages) {
    const auto number = word ? read_number(*word, 0) : std::nullopt;
    if (!number) return messages.fail("error: missing times for requires");
    if (number->value != low_byte(number->value)) note_byte_modulo(*word, number->value, messages);
    command.data = low_byte(number->value);
    return true;
}

// A word that holds a model's tag names it: "CD74HC22106", "22106", "mt8808".
bool parse_using(Command& command, Word word, Messages& messages) {
    if (!word) return messages.fail("error: missing crosspoint switch model for 'using'");
    for (std::size_t model = 0; model < kSwitchModels.size(); ++model) {
        if (word->find(kSwitchModels[model].tag) == std::string_view::npos) continue;
        command.data = static_cast<std::uint8_t>(model);
        return true;
    }
    return messages.fail(
        format("error: please specify crosspoint switch model (%.*s or %.*s)",
               static_cast<int>(kSwitchModels[0].name.size()), kSwitchModels[0].name.data(),
               static_cast<int>(kSwitchModels[1].name.size()), kSwitchModels[1].name.data()));
}

bool parse_speed(Command& command, Word word, Messages& messages) {
    const std::string use = format("(use '%.*s' or '%.*s')",
                                   static_cast<int>(kSpeedWords[1].size()), kSpeedWords[1].data(),
                                   static_cast<int>(kSpeedWords[0].size()), kSpeedWords[0].data());
    if (!word) return messages.fail("error: missing value for 'speed' " + use);
    for (std::size_t speed = 0; speed < kSpeedWords.size(); ++speed) {
        if (!equal(word, kSpeedWords[speed])) continue;
        command.data = static_cast<std::uint8_t>(speed);
        return true;
    }
    return fail(messages, word, "invalid value for 'speed' " + use);
}

bool parse_swap_key(std::uint8_t& field, Word word, const ParseContext& context) {
    if (!word) return context.messages.fail("error: swap: missing key spec");
    if (!parseData(word, field, context.definitions, context.messages)) {
        fail(context.messages, word, "invalid key spec");
        hint_key_name(*word, context.messages);
        return false;
    }
    return true;
}

bool parse_value(Command& command, Word word, const ParseContext& context) {
    if (!word) return true;
    if (!parseData(word, command.data, context.definitions, context.messages))
        return invalid_value(command, word, context.messages);
    return true;
}

// The unit whose suffix starts the text, or none.
std::optional<std::size_t> duration_unit(std::string_view text) {
    for (std::size_t unit = 0; unit < kDurationUnits.size(); ++unit) {
        if (text.starts_with(kDurationUnits[unit].suffix)) return unit;
    }
    return std::nullopt;
}

// Reads "1m30s", "500", "2s", "1s500": numbers with unit suffixes. Only a
// bare number at the very end is added; a later number for one unit
// replaces an earlier one. A word that starts with no number is 0 ms.
// `beyond` tells whether a number lost bits to its field, or the sum to 32
// bits (numbers with a sign aside: the renderer writes long sleeps past 31
// bits as negative numbers).
struct Duration {
    std::uint32_t ms = 0;
    bool beyond = false;
};

std::optional<Duration> parse_duration(std::string_view word) {
    std::array<std::uint32_t, kDurationUnits.size()> values{};
    std::array<std::int64_t, kDurationUnits.size()> read{};
    std::uint32_t bare = 0;
    std::int64_t read_bare = 0;
    bool lost_bits = false;
    std::size_t pos = 0;
    while (const auto number = read_number(word.substr(pos), 10)) {
        pos += number->length;
        const auto value = static_cast<std::uint32_t>(number->value);
        const std::string_view rest = word.substr(pos);
        if (rest.empty()) {
            bare = value;
            read_bare = number->value;
            lost_bits |= number->value > UINT32_MAX;
            break;
        }
        const auto unit = duration_unit(rest);
        if (!unit) return std::nullopt;
        values[*unit] = value & kDurationUnits[*unit].mask;
        read[*unit] = number->value;
        lost_bits |= number->value >= 0 && values[*unit] != number->value;
        pos += kDurationUnits[*unit].suffix.size();
    }
    // Text left after a number and its unit is no duration either, nor a
    // number too large to read.
    if (pos > 0 && pos < word.size()) return std::nullopt;
    const std::string_view unsigned_part =
        word.substr(word.starts_with('-') || word.starts_with('+'));
    const bool starts_with_digit =
        !unsigned_part.empty() && std::isdigit(static_cast<unsigned char>(unsigned_part[0]));
    if (pos == 0 && starts_with_digit) return std::nullopt;
    std::uint32_t ms = bare;
    // The sum as it would be without bounds, while it may still pass them.
    std::int64_t exact = read_bare;
    bool signed_number = read_bare < 0;
    for (std::size_t unit = 0; unit < kDurationUnits.size(); ++unit) {
        ms += kDurationUnits[unit].milliseconds * values[unit];
        signed_number |= read[unit] < 0;
        if (exact <= UINT32_MAX && read[unit] > 0 && read[unit] <= UINT32_MAX)
            exact += static_cast<std::int64_t>(kDurationUnits[unit].milliseconds) * read[unit];
    }
    const bool beyond = lost_bits || exact > UINT32_MAX;
    return Duration{ms, beyond && !signed_number};
}

ParseResult table_full(Messages& messages, const char* table) {
    messages.fail_at_line(more_than(kMaxTableEntries, table));
    return ParseResult::TableFull;
}

ParseResult parse_sleep(Command& command, Word word, ParseContext& context) {
    if (!word) {
        context.messages.add("error: missing duration for sleep");
        return ParseResult::Invalid;
    }
    const auto duration = parse_duration(*word);
    if (!duration) {
        fail(context.messages, word, "invalid duration");
        return ParseResult::Invalid;
    }
    if (duration->beyond) note_sleep_beyond(*word, duration->ms, context.messages);
    if (duration->ms <= 0xFFFF) {
        Command_set_index(command, static_cast<std::uint16_t>(duration->ms));
        return ParseResult::Parsed;
    }
    command.action = ACTION_LONG_SLEEP;
    auto index = Config_has_long(context.config, duration->ms);
    if (!index) index = Config_add_long(context.config, duration->ms);
    if (!index) return table_full(context.messages, "long sleep durations");
    Command_set_index(command, *index);
    return ParseResult::Parsed;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The text after the keyword, taken from the statement itself: past the
// first word and exactly one more character (twice with a policy word).
std::string_view type_text(std::string_view statement, bool policy) {
    std::size_t pos = 0;
    for (int skips = policy ? 2 : 1; skips > 0; --skips) {
        while (pos < statement.size() && !is_blank(statement[pos])) ++pos;
        if (pos < statement.size()) ++pos;
    }
    return statement.substr(pos);
}

ParseResult parse_type(Command& command, std::string_view statement, bool policy,
                       ParseContext& context) {
    const std::string text = unescape_text(type_text(statement, policy), context.messages);
    auto index = Config_has_string(context.config, text);
    if (!index) index = Config_add_string(context.config, text);
    if (!index) return table_full(context.messages, "texts to type");
    Command_set_index(command, *index);
    return ParseResult::Parsed;
}

bool check_native_port(const Command& command, Messages& messages) {
    if (command.port < 2 || !command_info(command.action).native_port_only) return true;
    return messages.fail(command.action == ACTION_TRISTATE
                             ? "error: expanded port lines can not be tristated"
                             : "error: expanded port lines can not be mapped to keys");
}

// `next` becomes the index of the first word the arguments leave unread.
bool parse_arguments(Command& command, const CommandInfo& info, const Words& words, int first,
                     int& next, ParseContext& context) {
    const Word argument = words.at(first);
    next = first + (argument ? 1 : 0);
    switch (info.reads) {
        case Reads::Times:
            return parse_requires(command, argument, context.messages);
        case Reads::Switch:
            return parse_using(command, argument, context.messages);
        case Reads::Speed:
            return parse_speed(command, argument, context.messages);
        case Reads::KeyPair:
            next = first + 2;
            return parse_swap_key(command.mask, argument, context) &&
                   parse_swap_key(command.data, words.at(first + 1), context);
        case Reads::Value:
            return parse_value(command, argument, context);
        case Reads::Line:
            next = first;
            return !argument || (parse_line_specification(command, words, next, context) &&
                                 check_native_port(command, context.messages));
        case Reads::Text:
        case Reads::Duration:
        case Reads::Nothing:
            break;
    }
    return false;
}

// The words from `first` to `end` as a note quotes them: a few, and "..."
// for the rest, so that a note stays a line however many words are left.
std::string joined(const Words& words, int first, int end) {
    constexpr int kMostQuoted = 8;
    constexpr std::size_t kLongestQuoted = 40;
    std::string text;
    for (int i = first; i < end; ++i) {
        if (i > first) text += ' ';
        if (i - first == kMostQuoted || text.size() > kLongestQuoted) return text + "...";
        text += words.at(i)->substr(0, kLongestQuoted);
    }
    return text;
}

bool is_duration_unit(Word word) {
    if (!word) return false;
    for (const DurationUnit& unit : kDurationUnits)
        if (*word == unit.suffix) return true;
    return false;
}

bool is_plain_number(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// Words that the statement leaves unread are dropped without a word from
// the grammar; the note names them. A unit after a bare number of "sleep"
// gets its own note, since what it means is plain.
void note_unread_words(const Words& words, int keyword, int next, Messages& messages) {
    if (!words.at(next)) return;
    const Word last_read = words.at(next - 1);
    if (parseAction(words.at(keyword)) == ACTION_SLEEP && next == keyword + 2 &&
        is_plain_number(*last_read) && is_duration_unit(words.at(next)) && !words.at(next + 1)) {
        note_unit_apart(*last_read, *words.at(next), messages);
        return;
    }
    note_ignored_words(joined(words, keyword, next), joined(words, next, words.list.num_items()),
                       messages);
}

}  // namespace

ParseResult Command_parse(Command& command, std::string_view statement, ParseContext& context) {
    Words words;
    if (!StringList_append_tokenized(words.list, statement, context.definitions,
                                     context.messages)) {
        return ParseResult::Invalid;
    }
    int keyword = 0;
    if (words.at(0) == "0" || words.at(0) == "1") {
        command.policy = words.at(0) == "0" ? POLICY_EVEN : POLICY_ODD;
        keyword = 1;
    }
    const CommandInfo* info = words.at(keyword) ? find_keyword(*words.at(keyword)) : nullptr;
    if (info == nullptr) {
        command.action = ACTION_NONE;
        fail(context.messages, words.at(keyword), "invalid command");
        hint_keyword(words.at(keyword).value_or(""), context.messages);
        return ParseResult::Invalid;
    }
    command.action = info->action;
    if (info->reads == Reads::Text) return parse_type(command, statement, keyword == 1, context);
    int next = keyword + 2;
    ParseResult result = ParseResult::Invalid;
    if (info->reads == Reads::Duration) {
        result = parse_sleep(command, words.at(keyword + 1), context);
    } else if (parse_arguments(command, *info, words, keyword + 1, next, context)) {
        result = ParseResult::Parsed;
    }
    if (result == ParseResult::Parsed) note_unread_words(words, keyword, next, context.messages);
    return result;
}

}  // namespace vorlanex
