#include <cstdio>
#include <optional>
#include <string>

#include "config/image.h"
#include "files/files.h"
#include "files/output.h"
#include "language/load.h"
#include "language/render.h"
#include "platform/console.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

bool names_standard_stream(const Words& words, std::size_t index) {
    return words.size() <= index || words[index].starts_with('-');
}

// The hints come before standard input is read, where a user at a terminal
// needs them; a file that cannot be read is reported alone.
std::optional<Bytes> read_convert_input(OpenedInput& input, bool from_stdin, bool to_stdout) {
    if (!from_stdin) {
        auto bytes = input.read(kMaxTextInput);
        if (bytes && to_stdout) std::fputs(kWritingStdoutNotice, stderr);
        return bytes;
    }
    std::fputs(kReadingStdinNotice, stderr);
    if (to_stdout) std::fputs(kWritingStdoutNotice, stderr);
    return input.read(kMaxTextInput);
}

// What convert writes: the image, or text in one of the two styles.
struct Form {
    bool text = false;
    TextStyle style = TextStyle::Plain;
};

// Text for a .conf, the image elsewhere. Standard output takes the image too,
// but a terminal gets the readable text instead: an image's bytes would be
// noise there, or steer it. --readable writes the readable text wherever
// text goes, and to standard output.
Form output_form(const Session& session, bool to_stdout, const Words& words) {
    const bool readable = session.readable || (to_stdout && standard_output_is_terminal());
    const TextStyle style = readable ? TextStyle::Readable : TextStyle::Plain;
    if (to_stdout) return {readable, style};
    return {names_text_output(words[1]), style};
}

// The configuration in that form; none after a message.
std::optional<std::string> converted(const Config& config, Form form, Messages& messages) {
    std::string content;
    if (form.text) {
        if (!Config_print(config, content, messages, kMaxTextInput, form.style))
            return std::nullopt;
        return content;
    }
    Bytes image;
    Config_write(config, image);
    return std::string(image.begin(), image.end());
}

}  // namespace

int convert(Session& session, const Words& words) {
    const bool from_stdin = names_standard_stream(words, 0);
    const bool to_stdout = names_standard_stream(words, 1);
    const Form form = output_form(session, to_stdout, words);
    // The input is opened first, which costs nothing, and the output is
    // checked before the input is read: a missing input is named first, and
    // a name that cannot be written at once, not after a long input.
    auto input = OpenedInput::open(from_stdin ? std::string(kStandardInput) : words[0]);
    if (!input) return 1;
    std::optional<Output> output = to_stdout ? Output::standard() : Output::open(words[1]);
    if (!output) return 1;
    const auto bytes = read_convert_input(*input, from_stdin, to_stdout);
    if (!bytes) return 1;

    Config config;
    Messages messages;
    std::optional<std::string> content;
    if (Config_load(config, *bytes, session.definitions, messages, false))
        content = converted(config, form, messages);
    // Loading and rendering add to one list, printed once.
    print(messages);
    if (!content) return 1;
    return output->commit(*content) ? 0 : 1;
}

}  // namespace vorlanex
