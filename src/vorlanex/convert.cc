#include <cstdio>
#include <optional>
#include <string>

#include "config/image.h"
#include "files/files.h"
#include "files/output.h"
#include "language/load.h"
#include "language/render.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

bool names_standard_stream(const Words& words, std::size_t index) {
    return words.size() <= index || words[index].starts_with('-');
}

bool is_text_name(const std::string& name) {
    return ends_with(name, ".conf");
}

// The hints come before standard input is read, where a user at a terminal
// needs them; a file that cannot be read is reported alone.
std::optional<Bytes> read_convert_input(const Words& words, bool to_stdout) {
    if (!names_standard_stream(words, 0)) {
        auto input = read_input(words[0], kMaxTextInput);
        if (input && to_stdout) std::fputs("writing to stdout...\n", stderr);
        return input;
    }
    std::fputs("reading from stdin...\n", stderr);
    if (to_stdout) std::fputs("writing to stdout...\n", stderr);
    return read_input(std::string(kStandardInput), kMaxTextInput);
}

// The configuration as the output's format has it: text for a .conf, else
// the image; none after a message.
std::optional<std::string> converted(const Config& config, bool as_text, Messages& messages) {
    std::string content;
    if (as_text) {
        if (!Config_print(config, content, messages, kMaxTextInput)) return std::nullopt;
        return content;
    }
    Bytes image;
    Config_write(config, image);
    return std::string(image.begin(), image.end());
}

}  // namespace

int convert(Session& session, const Words& words) {
    const bool to_stdout = names_standard_stream(words, 1);
    const bool as_text = !to_stdout && is_text_name(words[1]);
    // The output is checked before the input is read: a name that cannot be
    // written is reported at once, not after a long input.
    std::optional<Output> output = to_stdout ? Output::standard() : Output::open(words[1]);
    if (!output) return 1;
    const auto input = read_convert_input(words, to_stdout);
    if (!input) return 1;

    Config config;
    Messages messages;
    std::optional<std::string> content;
    if (Config_load(config, *input, session.definitions, messages, false))
        content = converted(config, as_text, messages);
    // Loading and rendering add to one list, printed once.
    print(messages);
    if (!content) return 1;
    return output->commit(*content) ? 0 : 1;
}

}  // namespace vorlanex
