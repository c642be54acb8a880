#include "files/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/file_system.h"
#include "files/files.h"

namespace vorlanex {

namespace {

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool write_from_start(int fd, std::string_view content) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, content);
}

// The first `size` bytes of the file; none when it cannot be read (a file
// that may be written but not read).
std::optional<std::string> read_from_start(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t held = 0;
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    while (held < size) {
        const ssize_t n = ::read(fd, bytes.data() + held, size - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        held += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Failures are reported with the errno of the first one; putting the old
// content back is only the best that can be done.
bool give_up(int fd, std::uint64_t old_size, const std::optional<std::string>& overwritten) {
    const int error = errno;
    if (overwritten) write_from_start(fd, *overwritten);
    resize_open_file(fd, old_size);
    errno = error;
    return false;
}

// Room for the new content is reserved before a byte of the old one is
// overwritten, so a full disk or a file size limit leaves the old content as
// it was; what is overwritten is kept until the new content is whole.
bool rewrite_locked(int fd, std::string_view content) {
    const auto old_size = open_file_size(fd);
    if (!old_size) return false;
    if (!reserve_space(fd, content.size())) return give_up(fd, *old_size, std::nullopt);
    const auto overwritten = read_from_start(
        fd, static_cast<std::size_t>(std::min<std::uint64_t>(*old_size, content.size())));
    if (!write_from_start(fd, content) || !resize_open_file(fd, content.size()))
        return give_up(fd, *old_size, overwritten);
    return true;
}

// Another run of the tool that rewrites the same file waits for this one, so
// the two never mix; an interrupt waits for the end of the rewrite.
bool rewrite_in_place(int fd, std::string_view content) {
    if (!lock_open_file(fd)) return false;
    hold_interrupts();
    const bool ok = rewrite_locked(fd, content);
    const int error = errno;
    unlock_open_file(fd);
    release_interrupts();
    errno = error;
    return ok;
}

}  // namespace

Output::Output(std::string name, int fd, Way way, std::string temporary, std::string target)
    : name_(std::move(name)),
      fd_(fd),
      way_(way),
      owns_fd_(true),
      temporary_(std::move(temporary)),
      target_(std::move(target)) {}

Output::Output(Output&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(other.fd_),
      way_(other.way_),
      owns_fd_(other.owns_fd_),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {
    other.fd_ = -1;
    other.owns_fd_ = false;
    other.temporary_.clear();
}

Output::~Output() {
    abandon();
}

Output Output::standard() {
    Output output("stdout", STDOUT_FILENO, Way::Direct);
    output.owns_fd_ = false;
    return output;
}

std::optional<Output> Output::open(const std::string& path) {
    const auto target = follow_links(path);
    if (!target) {
        report_file_error(path);
        return std::nullopt;
    }
    switch (file_kind(*target)) {
        case FileKind::Directory:
            errno = EISDIR;
            report_file_error(path);
            return std::nullopt;
        case FileKind::Other: {
            const int fd = open_for_writing(*target);
            if (fd < 0) {
                report_file_error(path);
                return std::nullopt;
            }
            return Output(path, fd, Way::Direct);
        }
        case FileKind::Regular:
            return open_file(path, *target, true);
        case FileKind::Missing:
            break;
    }
    return open_file(path, *target, false);
}

// A regular file, or a new one.
std::optional<Output> Output::open_file(const std::string& name, const std::string& target,
                                        bool exists) {
    if (exists && !may_write(target)) {
        report_file_error(name);
        return std::nullopt;
    }
    std::string temporary;
    const int fd = create_temporary(directory_of(target), temporary);
    if (fd < 0) {
        if (exists) return open_in_place(name, target);
        report_file_error(name);
        return std::nullopt;
    }
    Output output(name, fd, Way::Replace, std::move(temporary), target);
    if (exists && replacing_changes_more_than_content(target, fd)) {
        output.abandon();
        return open_in_place(name, target);
    }
    take_permissions(fd, target, exists);
    return output;
}

// Opened now, so that a file that cannot be written is reported before the
// input is read; rewritten only at commit.
std::optional<Output> Output::open_in_place(const std::string& name, const std::string& target) {
    int fd = open_for_rewriting(target);
    if (fd < 0 && errno == EACCES) fd = open_for_writing(target);  // written, never read
    if (fd < 0) {
        report_file_error(name);
        return std::nullopt;
    }
    return Output(name, fd, Way::InPlace);
}

bool Output::commit(std::string_view content) {
    bool ok = write_and_close(content);
    if (ok && way_ == Way::Replace) {
        ok = replace_with_temporary(temporary_, target_);
        if (ok) temporary_.clear();
    }
    if (!ok) {
        report_file_error(name_);
        abandon();
    }
    return ok;
}

bool Output::write_and_close(std::string_view content) {
    bool ok = way_ == Way::InPlace ? rewrite_in_place(fd_, content) : write_all(fd_, content);
    int error = ok ? 0 : errno;  // the first failure is the one to report
    if (owns_fd_ && ::close(fd_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    owns_fd_ = false;
    fd_ = -1;
    errno = error;
    return ok;
}

void Output::abandon() {
    const int saved = errno;
    if (owns_fd_) ::close(fd_);
    owns_fd_ = false;
    fd_ = -1;
    if (!temporary_.empty()) remove_temporary(temporary_);
    temporary_.clear();
    errno = saved;
}

}  // namespace vorlanex
