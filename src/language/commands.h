// The commands of the language: one row per action code, with everything the
// grammar, the renderer and the tools around them need to know of it.
//
// A new keyword, synonym or action is added here and nowhere else; the bash
// completion is checked against this table by a test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace vorlanex {

/// How the grammar reads a command's arguments.
enum class Reads : std::uint8_t {
    Line,      ///< a port line specification, optionally a value
    Value,     ///< one key specification or number
    KeyPair,   ///< two key specifications ("swap")
    Text,      ///< the rest of the statement, escapes resolved ("type")
    Duration,  ///< "500", "2s", "1m30s" ("sleep")
    Switch,    ///< a crosspoint switch model ("using")
    Speed,     ///< "fast" or "slow"
    Times,     ///< presses required ("requires"): sets the binding, adds no command
    Nothing,   ///< no keyword leads here
};

/// How the renderer writes a command.
enum class Writes : std::uint8_t {
    Line,       ///< "NAME port P bit B" or "bits L-H"
    LineValue,  ///< the same and the value: "set port a bit 3 $01"
    Bare,       ///< the name alone
    Value,      ///< "NAME $VV"
    KeyPair,    ///< "NAME $MM $DD"
    Text,       ///< the text of the string table entry, escaped
    Sleep,      ///< the 16-bit number of milliseconds
    LongSleep,  ///< the milliseconds of the long table entry
    Switch,     ///< the switch model
    Speed,      ///< "fast" or "slow"
    Unknown,    ///< a code the language has no word for: written as a line command
};

struct CommandInfo {
    std::uint8_t action;
    std::array<std::string_view, 2> keywords;  ///< words that name it, empty ones unused
    std::string_view name;                     ///< what the renderer writes
    Reads reads;
    Writes writes;
    /// The command acts on the line of a native port only ("tristate", "map").
    bool native_port_only;
    /// `mask` and `data` hold a 16-bit number or table index, not a line.
    bool has_index;
    /// The value (`data`, and `mask` of "swap") is a key code: the readable
    /// text writes it by the key's name.
    bool value_is_key = false;
};

/// Rows for the action codes 0 to 29, in order.
extern const std::array<CommandInfo, 30> kCommands;

/// The row of an action code; codes past the table (possible in images) get
/// a row that writes "unknown".
const CommandInfo& command_info(std::uint8_t action);

/// Every keyword, synonyms included, in the order of the table.
std::vector<std::string_view> all_keywords();

/// The row whose keyword equals `word` ignoring case, or none.
const CommandInfo* find_keyword(std::string_view word);

/// The crosspoint switch models of "using", by their `data` value: the
/// grammar finds the tag in the word, the renderer writes the name.
struct SwitchModel {
    std::string_view name;
    std::string_view tag;
};
inline constexpr std::array<SwitchModel, 2> kSwitchModels = {{
    {"CD74HC22106", "22106"},
    {"MT8808", "8808"},
}};

/// The words of "speed", by their `data` value.
inline constexpr std::array<std::string_view, 2> kSpeedWords = {"slow", "fast"};

/// The units of a duration ("1m30s"), the longer suffix of a shared start
/// first. A unit's number keeps the bits of `mask` only.
struct DurationUnit {
    std::string_view suffix;
    std::uint32_t milliseconds;
    std::uint32_t mask;
};
inline constexpr std::array<DurationUnit, 5> kDurationUnits = {{
    {"ms", 1, 0xFFFFFFFF},
    {"s", 1000, 0xFFFFFFFF},
    {"m", 60000, 0xFFFFFFFF},
    {"h", 3600000, 0xFFFF},
    {"d", 86400000, 0xFF},
}};

/// A duration as the readable text writes it, in units: "1m30s", "2s500ms",
/// "0"; it reads back as the same number of milliseconds.
std::string duration_text(std::uint32_t ms);

/// The ports a and b; expansion ports follow them from c on.
inline constexpr int kNativePorts = 2;
/// A native port by its letter in either case: 0 for a, 1 for b, else -1.
int native_port(char letter);
/// The letter a port is written with: a, b, c...
char port_letter(int port);

/// An expansion's pin spec: the line in bits 0-2, this bit set for port b.
inline constexpr std::uint8_t kPinPortB = 0x08;
inline constexpr std::uint8_t kPinLine = 0x07;
inline constexpr std::uint8_t pin_spec(int port, std::uint8_t line) {
    return static_cast<std::uint8_t>((port == 1 ? kPinPortB : 0) | line);
}
inline constexpr int pin_port(std::uint8_t pin) {
    return (pin & kPinPortB) ? 1 : 0;
}

/// The command writes its port as "port P": the port must exist on reading.
inline bool has_port(const CommandInfo& info) {
    return info.writes == Writes::Line || info.writes == Writes::LineValue ||
           info.writes == Writes::Unknown;
}

}  // namespace vorlanex
