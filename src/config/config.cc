/*
 * Holds the configuration's appending operations, which grow the tables and their lookup indices
 * together and refuse to pass the limits. They also map 16-bit indices onto a command's two bytes.
 */
#include "config/config.h"

#include "strings/messages.h"

namespace vorlanex {

std::string more_than(std::size_t limit, std::string_view what) {
    return format("more than %zu %.*s", limit, static_cast<int>(what.size()), what.data());
}

void Command_set_index(Command& command, std::uint16_t index) {
    // The index is split low byte first. For example, 0x1234 gives mask 0x34 and data 0x12;
    // Command_index joins them back into 0x1234.
    command.mask = static_cast<std::uint8_t>(index & 0xFF);
    command.data = static_cast<std::uint8_t>(index >> 8);
}

std::uint16_t Command_index(const Command& command) {
    return static_cast<std::uint16_t>(command.mask | command.data << 8);
}

bool Binding_add(Binding& binding, const Command& command) {
    // A full binding is left unchanged, so its count still fits the image's single count byte.
    if (binding.commands.size() >= kMaxCommandsPerBinding) return false;
    binding.commands.push_back(command);
    return true;
}

void Expansion_set_num_ports(Expansion& expansion, std::uint8_t count) {
    // Any earlier port values are discarded; every port starts at 0.
    expansion.port_values.assign(count, 0);
}

std::optional<std::uint16_t> Config_add_string(Config& config, std::string_view text) {
    // At most 65535 entries are allowed, so the largest index handed out, 65534, fits in 16 bits.
    if (config.string_table.size() >= kMaxTableEntries) return std::nullopt;
    const auto index = static_cast<std::uint16_t>(config.string_table.size());
    config.string_table.emplace_back(text);
    // try_emplace keeps an existing entry, so a duplicate text is stored again, but lookups still
    // return its first index.
    config.string_index.try_emplace(std::string(text), index);
    return index;
}

std::optional<std::uint16_t> Config_has_string(const Config& config, std::string_view text) {
    const auto it = config.string_index.find(std::string(text));
    if (it == config.string_index.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> Config_add_long(Config& config, std::uint32_t value) {
    if (config.longs.size() >= kMaxTableEntries) return std::nullopt;
    const auto index = static_cast<std::uint16_t>(config.longs.size());
    config.longs.push_back(value);
    config.long_index.try_emplace(value, index);
    return index;
}

std::optional<std::uint16_t> Config_has_long(const Config& config, std::uint32_t value) {
    const auto it = config.long_index.find(value);
    if (it == config.long_index.end()) return std::nullopt;
    return it->second;
}

bool Config_add_binding(Config& config, Binding binding) {
    if (config.bindings.size() >= kMaxTableEntries) return false;
    std::int32_t& first = config.binding_index[binding.key];
    // binding_index starts at -1 for every key. Only the first binding of a key is recorded; for
    // example, a second binding for key 5 is appended but not indexed.
    if (first < 0) first = static_cast<std::int32_t>(config.bindings.size());
    config.bindings.push_back(std::move(binding));
    return true;
}

Binding* Config_get_binding(Config& config, std::uint8_t key) {
    const std::int32_t first = config.binding_index[key];
    // The pointer refers into the bindings vector and is valid only until the next binding is
    // appended.
    return first < 0 ? nullptr : &config.bindings[static_cast<std::size_t>(first)];
}

Binding* Config_get_or_create_binding(Config& config, std::uint8_t key) {
    if (Binding* existing = Config_get_binding(config, key)) return existing;
    Binding binding;
    binding.key = key;
    if (!Config_add_binding(config, std::move(binding))) return nullptr;
    // The new binding is the last element, since Config_add_binding appends it.
    return &config.bindings.back();
}

}  // namespace vorlanex
