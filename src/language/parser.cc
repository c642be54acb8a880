/*
 * Reads a configuration text line by line into a Config. FileParser holds references to the
 * caller's Config, Definitions and Messages, and a ParseContext built from them. parse sets each
 * line's number on the messages. parse_line then skips the line as blank or comment, adds a
 * definition, or reads an optional key prefix before a statement. That statement is either an
 * expansion declaration or a command for that key's binding. The first line that fails ends the
 * parse.
 */
#include "language/parser.h"

#include <cctype>
#include <string>

#include "language/expansion.h"
#include "language/grammar.h"
#include "language/hints.h"
#include "language/keys.h"
#include "strings/numbers.h"

namespace vorlanex {

namespace {

// A text before '=' made only of these characters is a definition name. "expand PORTS=2 ..." has a
// blank before its '=' and so stays a statement.
constexpr std::string_view kSymbolCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text without white space at either end.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Unlike trim, this uses the ws set and leaves the end alone; text of blanks only gives an empty
// view.
std::string_view skip_blanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(ws);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// "'WORD': WHAT", the part of a line's message after "error: line N: ".
std::string about(std::string_view word, const char* what) {
    return format("%s: %s", quote(word).c_str(), what);
}

// The line without its line end, which does not count towards its length.
std::string_view content_of(std::string_view line) {
    // Cuts "\n" and then "\r", so both "\n" and "\r\n" endings go.
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Some Windows editors still end a text with a Ctrl-Z on a line of its own,
// the end-of-file mark of old systems: it ends the text, as it did there.
bool is_end_of_file_mark(std::string_view line) {
    // parse checks this only for the stream's last line, so a Ctrl-Z line earlier on is parsed
    // like any other.
    return content_of(line) == "\x1A";
}

// One line at a time, with everything the parse of the lines shares.
class FileParser {
  public:
    FileParser(Config& config, Definitions& definitions, Messages& messages,
               bool ignoreMissingPorts)
        : config_(config),
          definitions_(definitions),
          messages_(messages),
          context_{config, definitions, messages, ignoreMissingPorts} {}

    bool parse(InputStream& in) {
        // Rewinds so the whole stream is read from its start, whatever read it before. The
        // expansion budget grows with the stream's size in bytes.
        in.rewind();
        definitions_.limit_expansion(kMaxSubstitutions + kMaxStatementWords +
                                     kExpansionWorkPerByte * in.size());
        int line_number = 0;
        bool ok = true;
        while (const auto line = in.read_line()) {
            // Numbers count from 1 and are set before the line is parsed, so every message from it
            // carries its number.
            messages_.set_line(++line_number);
            if (in.at_end() && is_end_of_file_mark(*line)) break;
            // The messages this line adds start at this index, which hints_last receives once the
            // line is done, whether it failed or not.
            const std::size_t first_message = messages_.list().size();
            const bool parsed = parse_line(*line);
            messages_.hints_last(first_message);
            if (!parsed) {
                ok = false;
                break;
            }
        }
        messages_.set_line(0);
        return ok;
    }

  private:
    bool parse_line(std::string_view line) {
        // Checked on the raw line before comments are cut, so a NUL even inside a comment fails.
        if (line.find('\0') != std::string_view::npos)
            return messages_.fail_at_line("the text holds a NUL byte");
        // The controller's own reader and every text we write keep to this.
        if (content_of(line).size() > kMaxLineLength)
            return messages_.fail_at_line(
                format("the line is longer than %zu bytes", kMaxLineLength));
        const std::string_view start = skip_blanks(line);
        // Blank lines and lines whose first non-blank character is '#' are skipped. The '\r' and
        // '\n' tests catch a line end that skip_blanks left in place.
        if (start.empty() || start[0] == '\r' || start[0] == '\n' || start[0] == '#') return true;
        // A '#' anywhere starts a comment, even inside a text. The line end is cut only after this
        // step, because the cut may already have removed it.
        line = line.substr(0, line.find('#'));
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        // '=' is tested before ':', so "A = RUNSTOP" is a definition. In "A: type x=y" the text
        // before '=' holds ':' and blanks, so the line stays a statement.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            const std::string_view name = trim(line.substr(0, equals));
            if (name.find_first_not_of(kSymbolCharacters) == std::string_view::npos) {
                return define(name, trim(line.substr(equals + 1)));
            }
        }
        // Without a colon the statement binds KEY_IMMEDIATE. The first colon splits the line, so
        // "type Hello: World" reads "type Hello" as a key, fails, and hint_key_prefix explains
        // why.
        std::uint8_t key = KEY_IMMEDIATE;
        std::string_view statement = line;
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view key_text = line.substr(0, colon);
            if (!Key_parse(key, key_text, definitions_, messages_)) {
                messages_.fail_at_line(about(key_text, "invalid key or slot specification"));
                hint_key_prefix(key_text, messages_);
                return false;
            }
            note_number_as_key(key_text, key);
            statement = line.substr(colon + 1);
        }
        return parse_statement(key, skip_blanks(statement));
    }

    // "1:" binds the key whose code is 1, not the key labelled 1.
    void note_number_as_key(std::string_view key_text, std::uint8_t key) {
        // Slot codes and '$' forms are left alone. read_number succeeds only when the prefix
        // itself is a number rather than a name or definition: "1:" binds $01, the key THREE.
        if (key >= kNumMatrixKeys || key_text.starts_with('$')) return;
        if (read_number(key_text, 0)) note_number_key_prefix(key_text, key, messages_);
    }

    bool define(std::string_view name, std::string_view text) {
        const char* reason = nullptr;
        // The checks run in this order, and the first that matches names the refusal. find_symbol
        // ignores case, so "runstop = 5" is refused as a key name.
        if (definitions_.find(name) != nullptr) {
            reason = "symbol already defined";
        } else if (find_symbol(name) != nullptr) {
            reason = "symbol is a reserved key name";
        } else if (parseAction(name) != ACTION_NONE) {
            reason = "symbol is a reserved keyword";
        }
        if (reason != nullptr) return messages_.fail_at_line(about(name, reason));
        definitions_.add(name, text);
        return true;
    }

    bool parse_statement(std::uint8_t key, std::string_view statement) {
        Expansion expansion;
        // A declaration is tried first. When it reads, it replaces any earlier one and the key
        // prefix has no effect.
        if (Expansion_parse(expansion, statement, definitions_, messages_)) {
            config_.expansion = std::move(expansion);
            return true;
        }
        Command command;
        switch (Command_parse(command, statement, context_)) {
            case ParseResult::Parsed:
                break;
            case ParseResult::TableFull:
                // Returns false without adding a message here.
                return false;
            case ParseResult::Invalid:
                return messages_.fail_at_line(about(statement, "invalid command specification"));
        }
        Binding* binding = Config_get_or_create_binding(config_, key);
        if (binding == nullptr)
            return messages_.fail_at_line(more_than(kMaxTableEntries, "bindings"));
        // A requires statement sets the binding's count instead of adding a command, and a later
        // one for the same key overwrites it.
        if (command.action == ACTION_REQUIRES) {
            binding->times = command.data;
            return true;
        }
        if (!Binding_add(*binding, command))
            return messages_.fail_at_line(
                more_than(kMaxCommandsPerBinding, format("commands for key $%02X", key)));
        return true;
    }

    // These are references to caller-owned objects, which must outlive the parser.
    Config& config_;
    Definitions& definitions_;
    Messages& messages_;
    ParseContext context_;
};

}  // namespace

// A fresh parser is built for each call; definitions it adds stay in the caller's Definitions.
bool Config_parse(Config& config, InputStream& in, Definitions& definitions, Messages& messages,
                  bool ignoreMissingPorts) {
    return FileParser(config, definitions, messages, ignoreMissingPorts).parse(in);
}

}  // namespace vorlanex
