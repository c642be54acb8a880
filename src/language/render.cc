#include "language/render.h"

#include <array>
#include <cstdarg>
#include <cctype>
#include <cstdio>
#include <optional>

#include "language/commands.h"
#include "language/escape.h"
#include "language/keys.h"
#include "language/parser.h"

namespace vorlanex {

namespace {

[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

bool missing_entry(Messages& messages, const char* table, std::uint16_t index) {
    return messages.fail(format(
        "error: the configuration refers to %s entry %u, which it does not hold", table, index));
}

int lowest_bit(std::uint8_t mask) {
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit)) return bit;
    return 0;
}

int highest_bit(std::uint8_t mask) {
    for (int bit = 7; bit >= 0; --bit)
        if (mask & (1 << bit)) return bit;
    return 0;
}

}  // namespace

namespace {

// A name that reads back as the code wherever a key specification stands:
// letters and digits only, since a "=" would start a definition and a ","
// or ";" may stand for something else to a reader.
bool reads_back_anywhere(std::string_view name) {
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return !name.empty();
}

// The first name of the key code (its primary name first, then synonyms,
// LOCKED and UNLOCKED among them) that reads back as it; none for slots
// without a name.
std::optional<std::string_view> key_name(std::uint8_t code, bool slots_too) {
    if (code >= kNumMatrixKeys && !slots_too) return std::nullopt;
    if (code < kNumMatrixKeys && reads_back_anywhere(symbols[code].name)) return symbols[code].name;
    for (std::size_t row = kNumMatrixKeys; row < symbols.size(); ++row) {
        if (symbols[row].code == code && reads_back_anywhere(symbols[row].name))
            return symbols[row].name;
    }
    return std::nullopt;
}

// A key code as a value: its name when readable and a key of the matrix.
void append_key_value(std::uint8_t code, std::string& out, TextStyle style) {
    const auto name = style == TextStyle::Readable ? key_name(code, false) : std::nullopt;
    if (name) {
        out += *name;
    } else {
        appendf(out, "$%02X", code);
    }
}

}  // namespace

void Key_print(std::uint8_t key, std::string& out, TextStyle style) {
    const auto name = style == TextStyle::Readable ? key_name(key, true) : std::nullopt;
    if (name) {
        out += *name;
        out += ": ";
        return;
    }
    appendf(out, "$%02X: ", key);
}

void Expansion_print(const Expansion& expansion, std::string& out) {
    const auto port = [](std::uint8_t pin) { return port_letter(pin_port(pin)); };
    const auto line = [](std::uint8_t pin) { return pin & kPinLine; };
    appendf(out, "expand PORTS=%d CLOCK=%c%d DATA=%c%d LATCH=%c%d ENABLE=%c%d\n",
            expansion.num_ports(), port(expansion.clock_pin), line(expansion.clock_pin),
            port(expansion.data_pin), line(expansion.data_pin), port(expansion.latch_pin),
            line(expansion.latch_pin), port(expansion.enable_pin), line(expansion.enable_pin));
}

namespace {

void append_line(const Command& command, const char* name, std::string& out) {
    const int low = lowest_bit(command.mask);
    const int high = highest_bit(command.mask);
    if (low == high) {
        appendf(out, "%s port %c bit %d ", name, port_letter(command.port), low);
    } else {
        appendf(out, "%s port %c bits %d-%d ", name, port_letter(command.port), low, high);
    }
}

}  // namespace

bool Command_print(const Config& config, const Command& command, bool immediate, std::string& out,
                   Messages& messages, TextStyle style) {
    const CommandInfo& info = command_info(command.action);
    const bool readable = style == TextStyle::Readable;
    const auto value = [&](std::uint8_t code) {
        if (info.value_is_key) return append_key_value(code, out, style);
        appendf(out, "$%02X", code);
    };
    const std::string name(info.name);
    if (command.policy == POLICY_EVEN) out += "0 ";
    if (command.policy == POLICY_ODD) out += "1 ";
    switch (info.writes) {
        case Writes::Text: {
            const std::uint16_t index = Command_index(command);
            if (index >= config.string_table.size()) return missing_entry(messages, "text", index);
            appendf(out, "%s ", name.c_str());
            out += escape_text(config.string_table[index], immediate);
            break;
        }
        case Writes::Bare:
            out += name;
            break;
        case Writes::Sleep:
            if (readable) {
                out += name + " " + duration_text(Command_index(command));
            } else {
                appendf(out, "%s %d", name.c_str(), Command_index(command));
            }
            break;
        case Writes::LongSleep: {
            const std::uint16_t index = Command_index(command);
            if (index >= config.longs.size()) return missing_entry(messages, "long sleep", index);
            if (readable) {
                out += name + " " + duration_text(config.longs[index]);
            } else {
                appendf(out, "%s %d", name.c_str(), static_cast<std::int32_t>(config.longs[index]));
            }
            break;
        }
        case Writes::Switch:
            appendf(out, "%s %s", name.c_str(), kSwitchModels[command.data ? 1 : 0].name.data());
            break;
        case Writes::Speed:
            appendf(out, "%s %s", name.c_str(), kSpeedWords[command.data ? 1 : 0].data());
            break;
        case Writes::Value:
            out += name + " ";
            value(command.data);
            break;
        case Writes::KeyPair:
            out += name + " ";
            value(command.mask);
            out += ' ';
            value(command.data);
            break;
        case Writes::LineValue:
            append_line(command, name.c_str(), out);
            value(command.data);
            break;
        case Writes::Line:
        case Writes::Unknown:
            append_line(command, name.c_str(), out);
            break;
    }
    out += '\n';
    return true;
}

namespace {

// Port letters run from 'a' up to '~'; a port past them would be written as a
// control byte or half of a character, which no reader should get.
constexpr std::uint8_t kLastPortWithLetter = '~' - 'a';

bool writes_port(const CommandInfo& info) {
    return info.writes == Writes::Line || info.writes == Writes::LineValue ||
           info.writes == Writes::Unknown;
}

bool check_port_letter(const Binding& binding, const Command& command, Messages& messages) {
    if (!writes_port(command_info(command.action)) || command.port <= kLastPortWithLetter)
        return true;
    return messages.fail(format("error: a command of the binding for $%02X names port %u, "
                                "which has no letter to write",
                                binding.key, command.port));
}

// The reader joins every binding of a key into one, which takes no more
// commands than one binding holds.
bool check_commands_per_key(const Config& config, Messages& messages) {
    std::array<std::size_t, 256> commands{};
    for (const Binding& binding : config.bindings) {
        std::size_t& count = commands[binding.key];
        count += binding.commands.size();
        if (count > kMaxCommandsPerBinding) {
            return messages.fail(format(
                "error: the records for $%02X hold more than %zu commands, the most one key takes",
                binding.key, kMaxCommandsPerBinding));
        }
    }
    return true;
}

}  // namespace

namespace {

// The plain text states every count but 0; the readable one every count
// but the 1 that the reader assumes, and that one too for a binding of no
// command, which would else be lost.
bool writes_requires(const Binding& binding, TextStyle style) {
    if (style == TextStyle::Plain) return binding.times != 0;
    return binding.times != 1 || binding.commands.empty();
}

}  // namespace

bool Binding_print(const Config& config, const Binding& binding, std::string& out,
                   Messages& messages, TextStyle style) {
    const bool immediate = binding.key == KEY_IMMEDIATE;
    if (writes_requires(binding, style)) {
        if (!immediate) Key_print(binding.key, out, style);
        appendf(out, "requires %dx\n", binding.times);
    }
    for (const Command& command : binding.commands) {
        if (!check_port_letter(binding, command, messages)) return false;
        const std::size_t line_start = out.size();
        if (!immediate) Key_print(binding.key, out, style);
        if (!Command_print(config, command, immediate, out, messages, style)) return false;
        // Escapes make a text longer; the reader refuses a line past its limit.
        if (out.size() - line_start - 1 > kMaxLineLength) {
            return messages.fail(
                format("error: the text of a binding for $%02X is too long to write as one line",
                       binding.key));
        }
    }
    return true;
}

bool Config_print(const Config& config, std::string& out, Messages& messages,
                  std::size_t max_size, TextStyle style) {
    if (!check_commands_per_key(config, messages)) return false;
    const std::size_t start = out.size();
    if (config.expansion) Expansion_print(*config.expansion, out);
    for (const Binding& binding : config.bindings) {
        if (!Binding_print(config, binding, out, messages, style)) return false;
        // Checked as it grows, so that a huge image never becomes all its text.
        if (out.size() - start > max_size) {
            return messages.fail(format(
                "error: the text of the configuration would be longer than %zu bytes, "
                "more than the tool reads",
                max_size));
        }
    }
    return true;
}

}  // namespace vorlanex
