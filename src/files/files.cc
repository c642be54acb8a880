/*
 * Reads a named input, a file or standard input, whole into memory under a size limit, with one
 * message on failure. OpenedInput::open chooses the descriptor and whether the object owns it.
 * read first refuses a regular file whose stat size passes the limit. It then reads in chunks of
 * at most 64 KiB, stops once limit + 1 bytes are held, and closes an owned descriptor. read_input
 * is open followed by read.
 */
#include "files/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "strings/messages.h"
#include "strings/numbers.h"
#include "platform/file_system.h"

namespace vorlanex {

namespace {

constexpr std::size_t kChunk = 65536;

enum class Read { Whole, TooLarge, Failed };

// Reads to the end, but never more than limit + 1 bytes: one byte past the
// limit is enough to know that the input is too large.
Read read_all(int fd, std::size_t limit, Bytes& bytes) {
    for (;;) {
        const std::size_t held = bytes.size();
        if (held > limit) return Read::TooLarge;
        // With limit 100 and nothing held, the buffer grows to 101. If a read fills all 101 bytes,
        // the next pass sees 101 > 100 and returns TooLarge.
        bytes.resize(held + std::min(kChunk, limit + 1 - held));
        const ssize_t n = ::read(fd, bytes.data() + held, bytes.size() - held);
        // A failed read shrinks the buffer back to what it held. EINTR loops to retry, and 0 marks
        // the end of the input.
        bytes.resize(held + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0) return Read::Whole;
        if (n < 0 && errno != EINTR) return Read::Failed;
    }
}

// A regular file tells its size before it is read: one that is too large is
// refused without reading it.
Read read_descriptor(int fd, std::size_t limit, Bytes& bytes) {
    struct stat info;
    // If fstat fails, or the input is a pipe or terminal, the check is skipped, and read_all still
    // enforces the limit.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > limit)
        return Read::TooLarge;
    return read_all(fd, limit, bytes);
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * kKiB;
    // A unit is used only for exact multiples: 2048 gives "2 KiB", while 1536 gives "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

std::optional<Bytes> read_input(const std::string& word, std::size_t limit, Dash dash) {
    auto input = OpenedInput::open(word, dash);
    if (!input) return std::nullopt;
    return input->read(limit);
}

std::optional<OpenedInput> OpenedInput::open(const std::string& word, Dash dash) {
    // "-" means standard input only under Dash::StandardInput; under FileName it is opened as a
    // file named "-". Standard input is not owned, so it is never closed.
    const bool standard = dash == Dash::StandardInput && word == kStandardInput;
    const std::string name = standard ? "stdin" : word;
    const int fd = standard ? STDIN_FILENO : open_for_reading(word);
    if (fd < 0) {
        report_file_error(name);
        return std::nullopt;
    }
    return OpenedInput(name, fd, !standard);
}

OpenedInput::OpenedInput(std::string name, int fd, bool owns_fd)
    : name_(std::move(name)), fd_(fd), owns_fd_(owns_fd) {}

OpenedInput::OpenedInput(OpenedInput&& other) noexcept
    : name_(std::move(other.name_)), fd_(other.fd_), owns_fd_(other.owns_fd_) {
    // The moved-from object gives up ownership, so its destructor closes nothing.
    other.fd_ = -1;
    other.owns_fd_ = false;
}

OpenedInput::~OpenedInput() {
    if (owns_fd_) ::close(fd_);
}

std::optional<Bytes> OpenedInput::read(std::size_t limit) {
    Bytes bytes;
    const Read outcome = read_descriptor(fd_, limit, bytes);
    // errno is saved across close so that report_file_error describes the read's failure, not the
    // close's.
    const int saved = errno;
    if (owns_fd_) ::close(fd_);
    // Clearing ownership keeps the destructor from closing the descriptor a second time.
    owns_fd_ = false;
    errno = saved;
    switch (outcome) {
        case Read::Whole:
            return bytes;
        case Read::TooLarge:
            std::fprintf(stderr, "error: %s: larger than %s\n", printable(name_).c_str(),
                         size_text(limit).c_str());
            return std::nullopt;
        case Read::Failed:
            break;
    }
    report_file_error(name_);
    return std::nullopt;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // A suffix longer than the text never matches; otherwise case is ignored, so "A.CONF" ends
    // with ".conf".
    return suffix.size() <= text.size() &&
           equal_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

bool names_text_output(const std::string& path) {
    return ends_with(name_the_system_keeps(path), ".conf");
}

void report_file_error(const std::string& name) {
    // A name may come from a listing of anybody's files: a terminal must not obey it.
    std::fprintf(stderr, "%s: %s\n", printable(name).c_str(), std::strerror(errno));
}

}  // namespace vorlanex
