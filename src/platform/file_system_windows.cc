#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/file_system.h"

namespace vorlanex {

namespace {

// --- the temporary file and an interrupt --------------------------------------

// The temporary file that exists at the moment, empty when there is none;
// the console's Ctrl+C handler runs in a thread of its own and reads it under
// the lock. The file is open with FILE_SHARE_DELETE, so that deleting it while
// the tool still writes takes effect when the ending process closes it.
std::mutex pending_lock;
char pending_temporary[MAX_PATH + 16];

BOOL WINAPI remove_temporary_and_end(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        const std::lock_guard<std::mutex> held(pending_lock);
        if (pending_temporary[0] != '\0') ::DeleteFileA(pending_temporary);
    }
    return FALSE;  // the default handler ends the tool as before
}

void handle_interrupts() {
    static std::atomic<bool> handled = false;
    if (!handled.exchange(true)) ::SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
}

void set_pending(const std::string& temporary) {
    const std::lock_guard<std::mutex> held(pending_lock);
    std::memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
}

void clear_pending() {
    const std::lock_guard<std::mutex> held(pending_lock);
    pending_temporary[0] = '\0';
}

// errno for the last Windows error of a file function.
void set_errno_from_last_error() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            errno = ENOENT;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            errno = ENAMETOOLONG;
            break;
        case ERROR_INVALID_NAME:
            errno = EINVAL;
            break;
        default:
            errno = EACCES;
            break;
    }
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// An open handle to an existing file, directory or device, for asking what it is.
class Probe {
  public:
    Probe(const std::string& path, DWORD access)
        : handle_(::CreateFileA(path.c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~Probe() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }

  private:
    HANDLE handle_;
};

FileKind kind_of(const Probe& probe) {
    if (::GetFileType(probe.handle()) != FILE_TYPE_DISK) return FileKind::Other;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(probe.handle(), &info)) return FileKind::Regular;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
                                                              : FileKind::Regular;
}

}  // namespace

// The C runtime refuses a directory as "permission denied": the same words
// as elsewhere say what it is.
int open_for_reading(const std::string& path) {
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES && file_kind(path) == FileKind::Directory) errno = EISDIR;
    return fd;
}

int open_for_writing(const std::string& path) {
    return ::_open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

// Devices (NUL, CON, COM1) have names in every directory and are no disk
// files; CON opens only with an access right named.
FileKind file_kind(const std::string& path) {
    {
        const Probe probe(path, 0);
        if (probe.opened()) return kind_of(probe);
    }
    const Probe probe(path, GENERIC_WRITE);
    return probe.opened() ? kind_of(probe) : FileKind::Missing;
}

std::optional<std::string> follow_links(std::string path) {
    return path;
}

// "sub\out.bin" is in "sub", "C:\out.bin" in "C:\", "C:out.bin" in the
// current directory of drive C ("C:").
std::string directory_of(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1])) --end;
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (end == 0) return drive ? path.substr(0, 2) : ".";
    std::size_t directory = end - 1;  // without its separator, unless it is a root
    while (directory > 0 && is_separator(path[directory - 1])) --directory;
    if (directory == 0 || (drive && directory == 2)) return path.substr(0, end);
    return path.substr(0, directory);
}

bool replacing_changes_more_than_content(const std::string& target, int) {
    const Probe probe(target, 0);
    BY_HANDLE_FILE_INFORMATION info;
    return probe.opened() && ::GetFileInformationByHandle(probe.handle(), &info) &&
           info.nNumberOfLinks > 1;
}

// ReplaceFile keeps the replaced file's attributes and access rights.
void take_permissions(int, const std::string&, bool) {}

int create_temporary(const std::string& directory, std::string& temporary) {
    handle_interrupts();
    const char last = directory.empty() ? '\\' : directory.back();
    const std::string prefix = directory + (is_separator(last) || last == ':' ? "" : "\\") + ".vx";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned unique =
            (::GetCurrentProcessId() * 7919u) ^ ::GetTickCount() ^ (++counter << 20);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", unique & 0xFFFFFF);
        temporary = prefix + suffix;
        if (temporary.size() >= sizeof pending_temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const HANDLE handle =
            ::CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            set_errno_from_last_error();
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileA(temporary.c_str());
            return -1;
        }
        set_pending(temporary);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// A rename does not replace an existing file in the C runtime: ReplaceFile
// does, keeping the old file's attributes; MoveFileEx puts a new one in place.
bool replace_with_temporary(const std::string& temporary, const std::string& target) {
    const bool replaced = ::ReplaceFileA(target.c_str(), temporary.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
                          ::MoveFileExA(temporary.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    if (!replaced) {
        set_errno_from_last_error();
        return false;
    }
    clear_pending();
    return true;
}

void remove_temporary(const std::string& temporary) {
    ::DeleteFileA(temporary.c_str());
    clear_pending();
}

bool truncate_open_file(int fd) {
    return ::_chsize_s(fd, 0) == 0;
}

}  // namespace vorlanex
