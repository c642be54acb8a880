/*
 * Collects diagnostics as Message records stamped with the current input line. add classes each
 * text by its prefix, while hint, suggest and note_at_line put "hint: " in front themselves.
 * hints_last and drop_hints act only on messages after a given count, so a caller takes
 * list().size() before a step and passes it afterwards. Free helpers build printf-style strings
 * and escape words so that controls and invalid UTF-8 print as \xNN.
 */
#include "strings/messages.h"

#include <algorithm>
#include <cstdarg>

namespace vorlanex {

Severity severity_of(std::string_view text) {
    // Matches "error" with or without a colon after it, so lines from fail_at_line and word_error
    // land here.
    if (text.starts_with("error")) return Severity::Error;
    // "Warning: " is the grammar's one capitalised word.
    if (text.starts_with("warning") || text.starts_with("Warning")) return Severity::Warning;
    // Only the full "hint: " prefix counts; any other text beginning "hint" is Info.
    if (text.starts_with("hint: ")) return Severity::Hint;
    return Severity::Info;
}

const char* severity_name(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Hint:
            return "hint";
        case Severity::Info:
            // Info leaves the switch so that the return below also answers any value the cases do
            // not list.
            break;
    }
    return "info";
}

void Messages::add(std::string text) {
    const Severity severity = severity_of(text);
    list_.push_back(Message{line_, std::move(text), severity, {}, {}});
}

void Messages::hint(std::string_view what) {
    list_.push_back(Message{line_, "hint: " + std::string(what), Severity::Hint, {}, {}});
}

void Messages::suggest(std::string_view what, std::string_view word,
                       const std::vector<std::string_view>& replacements) {
    hint(what);
    // back() is the message that hint() has just appended.
    list_.back().word = std::string(word);
    list_.back().replacements.assign(replacements.begin(), replacements.end());
}

void Messages::note_at_line(std::string_view what) {
    if (line_ == 0) return hint(what);
    // The %.*s format takes an explicit length, because a string_view need not end in a NUL.
    hint(format("line %d: %.*s", line_, static_cast<int>(what.size()), what.data()));
}

namespace {

bool is_hint(const Message& message) {
    return message.severity == Severity::Hint;
}

}  // namespace

void Messages::hints_last(std::size_t from) {
    if (from >= list_.size()) return;
    // Non-hints move ahead and hints behind, each group in its old order: with from 2, [E, W, H1,
    // E2, H2] becomes [E, W, E2, H1, H2].
    std::stable_partition(list_.begin() + static_cast<std::ptrdiff_t>(from), list_.end(),
                          [](const Message& message) { return !is_hint(message); });
}

void Messages::drop_hints(std::size_t from) {
    if (from >= list_.size()) return;
    // Messages before `from` stay, even when they are hints.
    list_.erase(std::remove_if(list_.begin() + static_cast<std::ptrdiff_t>(from), list_.end(),
                               is_hint),
                list_.end());
}

bool Messages::fail(std::string text) {
    add(std::move(text));
    return false;
}

bool Messages::fail_at_line(std::string_view what) {
    return fail(format("error: line %d: %.*s", line_, static_cast<int>(what.size()), what.data()));
}

std::string Messages::joined() const {
    std::string all;
    for (const Message& message : list_) {
        all += message.text;
        all += '\n';
    }
    return all;
}

void print(const Messages& messages, std::FILE* out) {
    for (const Message& message : messages.list()) {
        std::fwrite(message.text.data(), 1, message.text.size(), out);
        std::fputc('\n', out);
    }
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // A null buffer of size 0 only measures. This first pass consumes args, hence the copy for the
    // second pass.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // One extra byte for the terminator that vsnprintf writes, removed afterwards. A length of
        // 0, or a negative one on an encoding error, leaves the text empty.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
    }
    va_end(again);
    return text;
}

namespace {

void append_escaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    // High nibble, then low: byte 0x1B becomes \x1B.
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// when it starts with none: no overlong forms, no surrogates, nothing past
// U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Narrowed below for the leads whose second byte decides overlong forms, surrogates or the
    // U+10FFFF cap. C0, C1 and F5 to FF are never accepted as leads.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // For E0, a second byte of 80 to 9F would be overlong; for ED, A0 to BF would encode
        // surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // For F0, a second byte of 80 to 8F would be overlong; for F4, 90 and above passes
        // U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so no byte past the text is read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(byte(i))) return 0;
    return length;
}

// U+0080 to U+009F: controls that some terminals obey like ESC sequences.
bool is_c1_control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        // Printable ASCII is copied. C0 controls and DEL fall through with length 0 and are
        // escaped.
        if (byte >= 0x20 && byte < 0x7F) {
            out.push_back(text[pos++]);
            continue;
        }
        const std::size_t length = byte >= 0x80 ? utf8_sequence_length(text.substr(pos)) : 0;
        const std::string_view sequence = text.substr(pos, length);
        if (length == 0 || is_c1_control(sequence)) {
            // Every byte of a control or of a broken sequence, so that no
            // terminal reads one and the user sees what the file holds.
            for (const char c : length == 0 ? text.substr(pos, 1) : sequence)
                append_escaped(out, static_cast<unsigned char>(c));
            // A broken sequence costs only its first byte, so E2 28 prints as \xE2 followed by '('
            // and the valid byte is kept.
            pos += length == 0 ? 1 : length;
            continue;
        }
        // Well-formed non-ASCII text in any script stays as written.
        out += sequence;
        pos += length;
    }
    return out;
}

std::string quote(std::string_view word) {
    std::string out = "'";
    out += printable(word);
    out += '\'';
    return out;
}

std::string word_error(std::string_view word, std::string_view what) {
    std::string out = "error: ";
    out += quote(word);
    out += ": ";
    // `what` is appended as given; only the word passes through printable.
    out += what;
    return out;
}

}  // namespace vorlanex
