#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace vorlanex {

namespace {

// --- the temporary file and the signals that end the tool -------------------

// The signals that end the tool while a user waits for it: each removes the
// temporary file before the tool ends as the signal would have ended it.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary file that exists at the moment, where the handler can read it
// without allocating; empty when there is none. Convert makes one at a time.
// Only changed while the ending signals are blocked, so the handler never sees
// it half written.
char pending_temporary[PATH_MAX];

extern "C" void remove_temporary_and_end(int signal) {
    if (pending_temporary[0] != '\0') ::unlink(pending_temporary);
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered when the handler returns
}

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Blocks the ending signals for its lifetime: a temporary file is created and
// recorded, or renamed or removed and forgotten, as one step.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        const sigset_t set = ending_signals();
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

// A signal that the user's shell told the tool to ignore stays ignored.
void handle_ending_signals() {
    static bool handled = false;
    if (handled) return;
    handled = true;
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_end;
    action.sa_mask = ending_signals();
    for (const int signal : kEndingSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

mode_t default_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int open_for_reading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int open_for_writing(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

bool may_write(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

int open_for_rewriting(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

std::string name_the_system_keeps(const std::string& path) {
    return path;
}

FileKind file_kind(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::Other;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> follow_links(std::string path) {
    constexpr int kMaxLinks = 40;
    for (int links = 0; links < kMaxLinks; ++links) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) == sizeof target) return path;
        const std::string link(target, static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : directory_of(path) + "/" + link;
    }
    errno = ELOOP;
    return std::nullopt;
}

// A rename puts the new file's owner and group in place of the old file's,
// and takes one of several names away from the others.
bool replacing_changes_more_than_content(const std::string& target, int new_fd) {
    struct stat old;
    struct stat made;
    if (::stat(target.c_str(), &old) != 0) return false;
    if (old.st_nlink > 1) return true;
    return ::fstat(new_fd, &made) != 0 || made.st_uid != old.st_uid || made.st_gid != old.st_gid;
}

void take_permissions(int new_fd, const std::string& target, bool target_exists) {
    struct stat old;
    const bool known = target_exists && ::stat(target.c_str(), &old) == 0;
    ::fchmod(new_fd, known ? (old.st_mode & 07777) : default_mode());
}

// The name is short, so that it fits wherever the target's own name does.
int create_temporary(const std::string& directory, std::string& temporary) {
    temporary = directory + "/.vxXXXXXX";
    if (temporary.size() >= sizeof pending_temporary) {
        errno = ENAMETOOLONG;
        return -1;
    }
    handle_ending_signals();
    const EndingSignalsHeld held;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) std::memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
    return fd;
}

bool replace_with_temporary(const std::string& temporary, const std::string& target) {
    const EndingSignalsHeld held;
    const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (renamed) pending_temporary[0] = '\0';
    return renamed;
}

void remove_temporary(const std::string& temporary) {
    const EndingSignalsHeld held;
    ::unlink(temporary.c_str());
    pending_temporary[0] = '\0';
}

bool lock_open_file(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void unlock_open_file(int fd) {
    ::flock(fd, LOCK_UN);
}

std::optional<std::uint64_t> open_file_size(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// Blocks are allocated for holes too, so that writing over them cannot fail
// for want of space either. A file system that cannot reserve space leaves
// it to the write to find out; what that overwrites is put back on failure.
bool reserve_space(int fd, std::uint64_t size) {
    if (size == 0) return true;
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    errno = error;
    return error == 0 || error == EOPNOTSUPP;
}

bool resize_open_file(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

// Nested holds are not needed: one file is rewritten at a time.
namespace {
sigset_t signals_before_hold;
}  // namespace

void hold_interrupts() {
    const sigset_t set = ending_signals();
    ::sigprocmask(SIG_BLOCK, &set, &signals_before_hold);
}

void release_interrupts() {
    ::sigprocmask(SIG_SETMASK, &signals_before_hold, nullptr);
}

}  // namespace vorlanex
