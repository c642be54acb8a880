// What the page asks of the language besides running the tool: the check of
// a configuration while it is being typed (the parser's messages with the
// lines they belong to, as the command line's convert writes them) and the
// tool's tables, among them the words its editor highlights. Only the
// browser build has it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "config/config.h"
#include "language/load.h"
#include "strings/messages.h"
#include "strings/strings.h"
#include "tables/tables.h"

namespace vorlanex {

namespace {

// A message's weight, as the page names it.
const char* severity_name(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Hint:
            return "hint";
        case Severity::Info:
            break;
    }
    return "info";
}

// One JSON object a line: {"line":N,"severity":"...","text":"..."}.
std::string json_lines(const Messages& messages) {
    std::string out;
    for (const Message& message : messages.list()) {
        out += format("{\"line\":%d,\"severity\":\"%s\",\"text\":", message.line,
                      severity_name(message.severity));
        append_json_string(out, message.text);
        out += "}\n";
    }
    return out;
}

}  // namespace

}  // namespace vorlanex

/// The messages of loading `length` bytes at `text`, as JSON lines; the
/// result stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanex_check(const std::uint8_t* text,
                                                           std::size_t length) {
    static std::string result;
    vorlanex::Config config;
    vorlanex::Definitions definitions;
    vorlanex::Messages messages;
    vorlanex::Config_load(config, std::span(text, length), definitions, messages, false);
    result = vorlanex::json_lines(messages);
    return result.c_str();
}

/// The tool's tables (tables.h) as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanex_tables() {
    static const std::string result = vorlanex::tables_json();
    return result.c_str();
}
