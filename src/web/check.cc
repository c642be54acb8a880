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
#include "files/firmware.h"
#include "language/load.h"
#include "strings/messages.h"
#include "strings/strings.h"
#include "tables/tables.h"

namespace vorlanex {

namespace {

// One JSON object a line: {"line":N,"severity":"...","text":"..."}, and
// for a "did you mean" its "word" and the "replacements" it offers.
std::string json_lines(const Messages& messages) {
    std::string out;
    for (const Message& message : messages.list()) {
        out += format("{\"line\":%d,\"severity\":\"%s\",\"text\":", message.line,
                      severity_name(message.severity));
        append_json_string(out, message.text);
        if (!message.replacements.empty()) {
            out += ",\"word\":";
            append_json_string(out, message.word);
            out += ",\"replacements\":[";
            for (const std::string& name : message.replacements) {
                if (out.back() != '[') out += ',';
                append_json_string(out, name);
            }
            out += ']';
        }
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

/// What the firmware file `name` of `length` bytes at `data` is, before the
/// page offers to write it: {"kind":"hex"|"bin"|"","start":N,"size":N,
/// "accepted":true|false} on the first line, then its messages as check
/// gives them, in the words the update prints.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanex_firmware(const char* name,
                                                              const std::uint8_t* data,
                                                              std::size_t length) {
    static std::string result;
    vorlanex::Messages said;
    const std::string path(name);
    auto firmware = vorlanex::convert_firmware(path, vorlanex::Bytes(data, data + length), said);
    const bool accepted =
        firmware && vorlanex::accept_firmware(path, *firmware, /*force=*/false, said);
    const char* kind = !firmware                             ? ""
                       : vorlanex::ends_with(path, ".hex") ? "hex"
                                                           : "bin";
    result = vorlanex::format("{\"kind\":\"%s\",\"start\":%u,\"size\":%u,\"accepted\":%s}\n",
                              kind, firmware ? firmware->start : 0, firmware ? firmware->size : 0,
                              accepted ? "true" : "false") +
             vorlanex::json_lines(said);
    return result.c_str();
}

/// The tool's tables (tables.h) as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vorlanex_tables() {
    static const std::string result = vorlanex::tables_json();
    return result.c_str();
}
