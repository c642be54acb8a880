/*
 * Reads the "expand" declaration, which sets the pins and port count of a shift-register port
 * expansion. A statement is only tokenized when its first word is the keyword or a defined symbol.
 * Each following word is "name=value": "ports" sets the port count, and the pin names set a pin
 * spec through a table of member pointers. The declaration is refused unless all four pins and a
 * nonzero port count are given. Returning false with no message means "not a declaration".
 */
#include "language/expansion.h"

#include <array>
#include <string>

#include "language/commands.h"
#include "language/grammar.h"
#include "language/hints.h"
#include "strings/numbers.h"

namespace vorlanex {

namespace {

// The member pointer lets one loop set whichever pin a word names.
struct PinField {
    std::string_view name;
    std::uint8_t Expansion::*field;
};

constexpr std::array<PinField, 4> kPins = {{
    {"clock", &Expansion::clock_pin},
    {"data", &Expansion::data_pin},
    {"latch", &Expansion::latch_pin},
    {"enable", &Expansion::enable_pin},
}};

// "a3" is 0x03, "b5" 0x0D (pin_spec). The number is checked before the port
// letter.
std::optional<std::uint8_t> parse_pin(std::string_view value, Messages& messages) {
    // The value needs a port letter and at least one digit, and the digits after the letter are
    // read in decimal.
    const auto number = value.size() < 2 ? std::nullopt : read_number(value.substr(1), 10);
    if (!number) {
        messages.add(word_error(value, "invalid pin number"));
        return std::nullopt;
    }
    const std::uint8_t pin = low_byte(number->value);
    // "a9" is refused here, quoting only "9".
    if (pin > 7) {
        messages.add(word_error(value.substr(1), "pin number out of range (0-7)"));
        return std::nullopt;
    }
    // The letter is checked only once the number has passed, so "z3" reports an invalid port name.
    const int port = native_port(value[0]);
    if (port < 0) {
        messages.add(word_error(value.substr(0, 1), "invalid port name"));
        return std::nullopt;
    }
    return pin_spec(port, pin);
}

}  // namespace

bool Expansion_parse(Expansion& expansion, std::string_view statement,
                     const Definitions& definitions, Messages& messages) {
    // Every statement is offered here first: decide from its first word,
    // before splitting it all, when that word can be no declaration.
    const std::size_t start = statement.find_first_not_of(ws);
    if (start == std::string_view::npos) return false;
    // With no blank after the word, the length passes the end and substr keeps the rest of the
    // statement.
    const std::string_view first =
        statement.substr(start, statement.find_first_of(ws, start) - start);
    // A defined symbol may expand to the keyword, so it cannot be turned away before tokenizing.
    if (parseAction(first) != ACTION_EXPAND && definitions.find(first) == nullptr) {
        return false;
    }
    // A statement whose symbols cannot be expanded is no declaration; the
    // command grammar, which reads it next, reports why.
    StringList words;
    // Tokenizing errors are dropped here because the command grammar tokenizes the statement again
    // and reports them.
    Messages ignored;
    if (!StringList_append_tokenized(words, statement, definitions, ignored)) return false;
    if (parseAction(StringList_get(words, 0)) != ACTION_EXPAND) return false;
    // A bare "expand" is reported as missing the first pin, "clock".
    if (words.num_items() < 2)
        return messages.fail("error: no pin specification found for 'clock'");
    std::array<bool, kPins.size()> found{};
    for (int i = 1; i < words.num_items(); ++i) {
        const std::string_view word = *StringList_get(words, i);
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos)
            return messages.fail(word_error(word, "expected <name>=<value>"));
        const std::string_view name = word.substr(0, equals);
        const std::string_view value = word.substr(equals + 1);
        if (equal_ignoring_case(name, "ports")) {
            const auto number = read_number(value, 10);
            if (!number) return messages.fail(word_error(value, "invalid number of ports"));
            // A count past a byte gets a note, and its low byte is kept.
            if (number->value != low_byte(number->value))
                note_byte_modulo(value, number->value, messages);
            Expansion_set_num_ports(expansion, low_byte(number->value));
            continue;
        }
        for (std::size_t p = 0; p < kPins.size(); ++p) {
            if (!equal_ignoring_case(name, kPins[p].name)) continue;
            const auto pin = parse_pin(value, messages);
            if (!pin) return false;
            // A pin named twice keeps its later value.
            expansion.*kPins[p].field = *pin;
            found[p] = true;
        }
    }
    // Missing pins are reported in table order, one at a time: clock, data, latch, enable.
    for (std::size_t p = 0; p < kPins.size(); ++p) {
        if (!found[p]) {
            return messages.fail(format("error: no pin specification found for '%.*s'",
                                        static_cast<int>(kPins[p].name.size()),
                                        kPins[p].name.data()));
        }
    }
    // A port count that reads as zero leaves no expansion ports, so it is refused.
    if (expansion.num_ports() == 0)
        return messages.fail("error: number of available expansion ports not specified");
    return true;
}

}  // namespace vorlanex
