/*
 * Converts between the raw bytes of a typed text and the escaped form the language writes them in.
 * unescape_text resolves backslash escapes, warns about and skips unknown ones, and ends the text
 * at a zero byte. escape_text goes the other way, so rendered text reads back as the same bytes.
 * Both directions share the table of one-letter escapes.
 */
#include "language/escape.h"

#include <array>
#include <optional>

#include "strings/numbers.h"

namespace vorlanex {

namespace {

// The escapes of one letter, both ways.
struct LetterEscape {
    char letter;
    char byte;
};
constexpr std::array<LetterEscape, 4> kLetterEscapes = {{
    {'\\', '\\'},
    {'f', '\f'},
    {'n', '\n'},
    {'r', '\r'},
}};

const LetterEscape* escape_of_letter(char letter) {
    for (const LetterEscape& escape : kLetterEscapes)
        if (escape.letter == letter) return &escape;
    return nullptr;
}

const LetterEscape* escape_of_byte(char byte) {
    for (const LetterEscape& escape : kLetterEscapes)
        if (escape.byte == byte) return &escape;
    return nullptr;
}

// The byte of the escape whose letter is at `i`, with `i` moved to the last
// character the escape takes; none for an unknown escape.
std::optional<std::int64_t> escaped_byte(std::string_view text, std::size_t& i) {
    // The one-letter escapes are tried first, so "x" and "{" only reach the switch because neither
    // is in the table.
    if (const LetterEscape* escape = escape_of_letter(text[i])) return escape->byte;
    switch (text[i]) {
        case 'x': {
            // Takes at most two hex digits after the "x". If they do not read as a number the byte
            // is 0, which ends the text in unescape_text.
            const std::string_view digits = text.substr(i + 1, 2);
            const auto number = read_number(digits, 16);
            i += digits.size();
            return number ? number->value : 0;
        }
        case '{': {
            // "\{65" with no closing brace reads to the end of the text, and `i` is left there so
            // the caller's loop stops.
            const std::size_t close = text.find('}', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            const auto number = read_number(text.substr(i + 1, end - i - 1), 10);
            i = close == std::string_view::npos ? text.size() : close;
            return number ? low_byte(number->value) : 0;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string unescape_text(std::string_view text, Messages& messages) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // A backslash as the last character is dropped.
        if (++i == text.size()) break;
        // The letter is kept before escaped_byte moves `i`, so the warning quotes the escape
        // itself.
        const char letter = text[i];
        const auto byte = escaped_byte(text, i);
        if (!byte) {
            messages.add(
                format("Warning: \\%s: undefined escape sequence in string literal (skipped)",
                       printable(std::string_view(&letter, 1)).c_str()));
            continue;
        }
        // A zero byte ends the text; everything after it is dropped.
        if ((*byte & 0xFF) == 0) break;
        out.push_back(static_cast<char>(*byte & 0xFF));
    }
    return out;
}

std::string escape_text(std::string_view bytes, bool immediate) {
    std::string out;
    // This is npos for an all-blank text, so then no '=' counts as leading.
    const std::size_t first_non_blank = bytes.find_first_not_of(" \t");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool leading_equals = byte == '=' && i == first_non_blank;
        const bool confusing = byte == '#' || (immediate && (byte == ':' || leading_equals));
        if (const LetterEscape* escape = escape_of_byte(static_cast<char>(byte))) {
            out += '\\';
            out += escape->letter;
        } else if (confusing || byte < 0x20 || (byte >= 0x80 && byte <= 0xBF) || byte >= 0xE0) {
            out += format("\\{%d}", byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

}  // namespace vorlanex
