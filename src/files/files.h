// Reading the tool's inputs whole.
//
// Inputs are read into memory before anything looks at them: the image reader
// peeks at the first bytes and the text parser starts again from the
// beginning, which a pipe on standard input could not do. Each input has a
// limit far above any real file, so that /dev/zero or an endless pipe ends in
// a message rather than in all the memory there is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanex {

using Bytes = std::vector<std::uint8_t>;

/// The word that names standard input; messages call it "stdin".
inline constexpr std::string_view kStandardInput = "-";
/// What a user at a terminal is told before the tool waits on standard
/// input, or writes its output there.
inline constexpr const char* kReadingStdinNotice = "reading from stdin...\n";
inline constexpr const char* kWritingStdoutNotice = "writing to stdout...\n";

/// The most a configuration (text or image) or an Intel HEX file may hold:
/// real ones hold a few KiB.
inline constexpr std::size_t kMaxTextInput = std::size_t{16} << 20;

/// Whether the word "-" means standard input: each operation has its own rule
/// for the words that do, and update reads every word as a file name.
enum class Dash { StandardInput, FileName };

/// The whole input that `word` names: standard input for "-" (unless `dash`
/// says it is a file name), else the file. None after one message: "NAME:
/// system text" when it cannot be opened or read, or "error: NAME: larger
/// than 16 MiB" (the limit in MiB, KiB or bytes) when it holds more than
/// `limit` bytes; NAME is "stdin" for standard input. No more than limit + 1
/// bytes are read.
std::optional<Bytes> read_input(const std::string& word, std::size_t limit,
                                Dash dash = Dash::StandardInput);

/// An input opened but not read yet: opening costs nothing and tells at once
/// whether the input is there, before an operation looks at anything else.
class OpenedInput {
  public:
    /// The input `word` names, as for read_input; none after its "NAME:
    /// system text" message.
    static std::optional<OpenedInput> open(const std::string& word,
                                           Dash dash = Dash::StandardInput);

    OpenedInput(OpenedInput&& other) noexcept;
    OpenedInput& operator=(OpenedInput&&) = delete;
    ~OpenedInput();

    /// Reads it whole, with read_input's limit and messages.
    std::optional<Bytes> read(std::size_t limit);

  private:
    OpenedInput(std::string name, int fd, bool owns_fd);

    std::string name_;  // for messages: "stdin" for standard input
    int fd_ = -1;
    bool owns_fd_ = false;
};

/// Whether an output name asks for the configuration text (".conf") rather
/// than the image, judged by the name the system will give the file.
bool names_text_output(const std::string& path);

/// The text ends with the suffix, ASCII letters compared without regard to
/// case: how file names tell their format (".conf", ".hex", ".bin").
bool ends_with(std::string_view text, std::string_view suffix);

/// Writes "%s: %s\n" with the name (bytes a terminal would obey escaped) and
/// the system's text for errno.
void report_file_error(const std::string& name);

}  // namespace vorlanex
