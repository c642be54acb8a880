#include "language/commands.h"

#include "strings/numbers.h"

namespace vorlanex {

namespace {

using R = Reads;
using W = Writes;

constexpr CommandInfo kUnknown = {0xFF, {}, "unknown", R::Nothing, W::Unknown, false, false};

}  // namespace

int native_port(char letter) {
    switch (letter) {
        case 'a':
        case 'A':
            return 0;
        case 'b':
        case 'B':
            return 1;
        default:
            return -1;
    }
}

std::string duration_text(std::uint32_t ms) {
    if (ms == 0) return "0";
    std::string text;
    // The units from the longest down; the bare remainder in milliseconds.
    for (auto unit = kDurationUnits.rbegin(); unit != kDurationUnits.rend(); ++unit) {
        const std::uint32_t count = ms / unit->milliseconds;
        if (count == 0) continue;
        text += std::to_string(count);
        text += unit->suffix;
        ms -= count * unit->milliseconds;
    }
    return text;
}

char port_letter(int port) {
    return static_cast<char>('a' + port);
}

// Boot, save and restore read a line specification like every command the
// grammar has no special form for, though nothing of it is written back.
const std::array<CommandInfo, 30> kCommands = {{
    {ACTION_SET, {"set"}, "set", R::Line, W::LineValue, false, false},
    {ACTION_INVERT, {"invert", "inv"}, "invert", R::Line, W::Line, false, false},
    {ACTION_INCREASE, {"increase", "inc"}, "increase", R::Line, W::Line, false, false},
    {ACTION_DECREASE, {"decrease", "dec"}, "decrease", R::Line, W::Line, false, false},
    {ACTION_TRISTATE, {"tristate", "tri"}, "tristate", R::Line, W::Line, true, false},
    {ACTION_SLEEP, {"sleep"}, "sleep", R::Duration, W::Sleep, false, true},
    {ACTION_EXEC, {"exec"}, "exec", R::Value, W::Value, false, false, true},
    {ACTION_CLEAR, {"clear"}, "clear", R::Line, W::Line, false, false},
    {ACTION_NONE, {}, "unknown", R::Nothing, W::Unknown, false, false},
    {ACTION_META, {"meta"}, "meta", R::Value, W::Value, false, false},
    {ACTION_DOWN, {"down"}, "down", R::Value, W::Value, false, false, true},
    {ACTION_UP, {"up"}, "up", R::Value, W::Value, false, false, true},
    {ACTION_TYPE, {"type"}, "type", R::Text, W::Text, false, true},
    {ACTION_BOOT, {"boot"}, "boot", R::Line, W::Bare, false, false},
    {ACTION_SWAP, {"swap"}, "swap", R::KeyPair, W::KeyPair, false, false, true},
    {ACTION_PRESS, {"press"}, "press", R::Value, W::Value, false, false, true},
    // A sleep too long for 16 bits: reached through "sleep", kept in the long table.
    {ACTION_LONG_SLEEP, {}, "sleep", R::Nothing, W::LongSleep, false, true},
    {ACTION_USING, {"using"}, "using", R::Switch, W::Switch, false, false},
    {ACTION_SAVE, {"save"}, "save", R::Line, W::Bare, false, false},
    {ACTION_RESTORE, {"restore"}, "restore", R::Line, W::Bare, false, false},
    // Only images hold it as a command; the text sets the binding's presses.
    {ACTION_REQUIRES, {"requires"}, "requires", R::Times, W::Line, false, false},
    {ACTION_MAP, {"map"}, "map", R::Line, W::LineValue, true, false, true},
    {ACTION_VERSION, {"version"}, "version", R::Line, W::Line, false, false},
    {ACTION_STATE, {"state", "status"}, "state", R::Line, W::Line, false, false},
    {ACTION_LOCK, {"lock"}, "lock", R::Line, W::Line, false, false},
    {ACTION_PASSWORD, {"password"}, "password", R::Line, W::Line, false, false},
    {ACTION_MEMORIZE, {"memorize"}, "memorize", R::Line, W::Line, false, false},
    {ACTION_RECALL, {"recall"}, "recall", R::Line, W::Line, false, false},
    {ACTION_SPEED, {"speed"}, "speed", R::Speed, W::Speed, false, false},
    // The declaration has a reader of its own; a statement it refuses comes
    // to the grammar, which reads it as a line command.
    {ACTION_EXPAND, {"expand"}, "unknown", R::Line, W::Unknown, false, false},
}};

const CommandInfo& command_info(std::uint8_t action) {
    return action < kCommands.size() ? kCommands[action] : kUnknown;
}

const CommandInfo* find_keyword(std::string_view word) {
    for (const CommandInfo& info : kCommands) {
        for (const std::string_view keyword : info.keywords) {
            if (!keyword.empty() && equal_ignoring_case(keyword, word)) return &info;
        }
    }
    return nullptr;
}

std::vector<std::string_view> all_keywords() {
    std::vector<std::string_view> words;
    for (const CommandInfo& info : kCommands) {
        for (const std::string_view keyword : info.keywords) {
            if (!keyword.empty()) words.push_back(keyword);
        }
    }
    return words;
}

}  // namespace vorlanex
