#include <sys/stat.h>

#include <cstdio>

#include "device/attached.h"
#include "device/controller_image.h"
#include "device/protocol.h"
#include "language/commands.h"
#include "strings/nearest.h"
#include "strings/numbers.h"
#include "vorlanex/front_end.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

std::string join(const Words& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty() || &word != &words.front()) line += ' ';
        line += word;
    }
    return line;
}

bool names_existing_file(const std::string& word) {
    struct stat info;
    return ::stat(word.c_str(), &info) == 0;
}

// The commands: standard input for "-", the file the first word names when it
// exists (a script that cannot be read is reported, not run as a command), or
// else the words themselves as one line.
std::optional<Bytes> command_input(const Words& words) {
    const std::string& first = words.front();
    if (first == kStandardInput) std::fputs("reading commands from stdin...\n", stderr);
    if (first == kStandardInput || names_existing_file(first))
        return read_input(first, kMaxTextInput);
    const std::string line = join(words);
    if (line.empty()) {
        std::fputs("error: the command is empty\n", stderr);
        return std::nullopt;
    }
    return Bytes(line.begin(), line.end());
}

bool looks_like_a_file(std::string_view word) {
    return word.find('/') != std::string_view::npos || word.ends_with(".conf");
}

// Advice on a first word that is no keyword, when it was more likely meant
// as a sub-command or as a file: it replaces the language's advice on it.
std::optional<std::string> first_word_hint(const std::string& first) {
    if (find_keyword(first) != nullptr) return std::nullopt;
    const auto words = sub_command_words();
    std::vector<std::string_view> near;
    for (const std::string_view word : words)
        if (equal_ignoring_case(word, first)) near.push_back(word);
    if (near.empty()) near = nearest_names(first, words);
    if (!near.empty()) return "did you mean " + alternatives(near, "'vorlanex ", "'") + "?";
    if (looks_like_a_file(first)) return "no file named " + printable(first);
    return std::nullopt;
}

// The image of the commands, with their messages printed; a first word that
// failed gets the advice above in place of the language's.
std::optional<Bytes> image_of_commands(Session& session, const Words& words, const Bytes& input,
                                       bool from_words) {
    Messages messages;
    // The controller already holds its expansion: every port letter goes.
    auto image = controller_image(session.definitions, input, true, messages);
    const auto hint = !image && from_words ? first_word_hint(words.front()) : std::nullopt;
    if (hint) {
        messages.drop_hints(0);
        messages.hint(*hint);
    }
    print(messages);
    return image;
}

}  // namespace

int command(Session& session, const Words& words) {
    const auto input = command_input(words);
    if (!input) return 1;
    const bool from_words = words.front() != kStandardInput && !names_existing_file(words.front());
    const auto image = image_of_commands(session, words, *input, from_words);
    if (!image) return 1;
    DeviceLink link;
    const int result = link.send(session.devices.vorlanex, REQUEST_RUN, session.delay, 0,
                                 image->data(), static_cast<std::uint16_t>(image->size()));
    if (result < 0) {
        std::fprintf(stderr, "%s\n", usb_transfer_failure(result).c_str());
        print_attachment_hint();
        return result;
    }
    if (static_cast<std::size_t>(result) != image->size()) {
        std::fprintf(stderr, "error: the controller took %d of %zu bytes\n", result, image->size());
        return 1;
    }
    return 0;
}

}  // namespace vorlanex
