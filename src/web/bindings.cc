// Which lines of a text bind which key: the page marks the bound keys of its
// keyboard and moves the editor to a key's binding. Each line is read by the
// file parser itself, with the definitions and the expansion of the lines
// before it, so a key reached through a definition or a slot number counts
// exactly as the tool reads it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/stream.h"
#include "language/parser.h"
#include "strings/messages.h"
#include "strings/strings.h"

namespace vorlanex {

namespace {

using LinesOfKeys = std::map<unsigned, std::vector<int>>;

// The key the line binds, or none when it binds none (a comment, a
// definition, an expansion declaration, a command of no key) or is refused.
struct LineOutcome {
    bool parsed = false;
    std::optional<std::uint8_t> key;
};

class LineReader {
  public:
    LineOutcome read(std::string_view line) {
        Config config;
        config.expansion = expansion_;
        Messages ignored;
        InputStream in(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
        LineOutcome outcome;
        outcome.parsed = Config_parse(config, in, definitions_, ignored, false);
        expansion_ = config.expansion;
        if (outcome.parsed && !config.bindings.empty() &&
            config.bindings.front().key != KEY_IMMEDIATE)
            outcome.key = config.bindings.front().key;
        return outcome;
    }

  private:
    Definitions definitions_;
    std::optional<Expansion> expansion_;
};

// The lines of each bound key, up to the first line the parser refuses.
LinesOfKeys lines_of_keys(std::span<const std::uint8_t> text) {
    LinesOfKeys lines;
    LineReader reader;
    InputStream in(text);
    int number = 0;
    while (const auto line = in.read_line()) {
        ++number;
        const LineOutcome outcome = reader.read(*line);
        if (!outcome.parsed) break;
        if (outcome.key) lines[*outcome.key].push_back(number);
    }
    return lines;
}

// [{"code":N,"lines":[...]}, ...] in the order of the codes.
std::string json_of(const LinesOfKeys& lines) {
    std::string out = "[";
    for (const auto& [code, numbers] : lines) {
        if (out.size() > 1) out += ',';
        out += format("{\"code\":%u,\"lines\":[", code);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            out += format(i == 0 ? "%d" : ",%d", numbers[i]);
        out += "]}";
    }
    return out + "]";
}

}  // namespace

}  // namespace vorlanex

/// The keys and slots that `length` bytes of text at `text` bind, each with
/// the lines of its binding, as JSON; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanex_bindings(const std::uint8_t* text,
                                                              std::size_t length) {
    static std::string result;
    result = vorlanex::json_of(vorlanex::lines_of_keys(std::span(text, length)));
    return result.c_str();
}
