#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace vorlanex {

namespace {

// --- names ---------------------------------------------------------------------

bool is_separator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Names from this length on may be too long for a directory (MAX_PATH less
// room for a file name of 8.3) unless given as "\\?\" names.
constexpr std::size_t kLongName = MAX_PATH - 12;

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The name the system's functions are given: a long one as an absolute
// "\\?\" name, which has no length limit where the system's setting for
// long names is off. The full name is made as Windows makes it for a short
// name (dots and spaces at the end of the last name dropped, "." and ".."
// resolved), since a "\\?\" name is taken as it is.
std::wstring system_name(const std::string& path) {
    std::wstring wide = widen(path);
    if (wide.size() < kLongName || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    wide = widen(name_the_system_keeps(path));
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return wide;
    full.resize(length);
    if (full.size() > 2 && is_separator(full[0]) && is_separator(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

// --- the temporary file and an interrupt --------------------------------------

// The temporary file that exists at the moment, empty when there is none;
// the console's Ctrl+C handler runs in a thread of its own and reads it under
// the lock. The file is open with FILE_SHARE_DELETE, so that deleting it while
// the tool still writes takes effect when the ending process closes it.
std::mutex pending_lock;
std::wstring pending_temporary;

// While a file is rewritten in place, the handler waits for the end of the
// rewrite before it lets the tool end.
std::atomic<bool> interrupts_held = false;

BOOL WINAPI remove_temporary_and_end(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        while (interrupts_held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::lock_guard<std::mutex> held(pending_lock);
        if (!pending_temporary.empty()) ::DeleteFileW(pending_temporary.c_str());
    }
    return FALSE;  // the default handler ends the tool as before
}

void handle_interrupts() {
    static std::atomic<bool> handled = false;
    if (!handled.exchange(true)) ::SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
}

void set_pending(const std::wstring& temporary) {
    const std::lock_guard<std::mutex> held(pending_lock);
    pending_temporary = temporary;
}

void clear_pending() {
    const std::lock_guard<std::mutex> held(pending_lock);
    pending_temporary.clear();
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

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int open_by_system_name(const std::string& path, int flags) {
    return ::_wopen(system_name(path).c_str(), flags | _O_BINARY | _O_NOINHERIT);
}

// An open handle to an existing file, directory or device, for asking what it is.
class Probe {
  public:
    Probe(const std::string& path, DWORD access)
        : handle_(::CreateFileW(system_name(path).c_str(), access,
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
    const int fd = open_by_system_name(path, _O_RDONLY);
    if (fd < 0 && errno == EACCES && file_kind(path) == FileKind::Directory) errno = EISDIR;
    return fd;
}

int open_for_writing(const std::string& path) {
    return open_by_system_name(path, _O_WRONLY);
}

bool may_write(const std::string& path) {
    return ::_waccess(system_name(path).c_str(), 2) == 0;
}

int open_for_rewriting(const std::string& path) {
    return open_by_system_name(path, _O_RDWR);
}

// A "\\?\" name is kept as it is given; the last name of any other loses
// the dots and spaces that end it, unless nothing else would be left ("..").
std::string name_the_system_keeps(const std::string& path) {
    if (path.starts_with("\\\\?\\")) return path;
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ')) --end;
    if (end == 0 || is_separator(path[end - 1]) || path[end - 1] == ':') return path;
    return path.substr(0, end);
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
        const std::wstring name = system_name(temporary);
        const HANDLE handle =
            ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            set_errno_from_last_error();
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(name.c_str());
            return -1;
        }
        set_pending(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// A rename does not replace an existing file in the C runtime: ReplaceFile
// does, keeping the old file's attributes and access rights; MoveFileEx puts
// a new one in place. Wine's ReplaceFile overruns its own buffers with names
// past MAX_PATH and ends the tool with a status of its own: such a file is
// moved into place and given the old file's attributes.
bool replace_with_temporary(const std::string& temporary, const std::string& target) {
    const std::wstring from = system_name(temporary);
    const std::wstring to = system_name(target);
    const bool long_name = from.size() >= MAX_PATH || to.size() >= MAX_PATH;
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    const bool replaced =
        (!long_name && ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    if (!replaced) {
        set_errno_from_last_error();
        return false;
    }
    if (long_name && attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesW(to.c_str(), attributes);
    clear_pending();
    return true;
}

void remove_temporary(const std::string& temporary) {
    ::DeleteFileW(system_name(temporary).c_str());
    clear_pending();
}

// The lock covers every byte the file may ever have.
bool lock_open_file(int fd) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    set_errno_from_last_error();
    return false;
}

void unlock_open_file(int fd) {
    OVERLAPPED whole{};
    ::UnlockFileEx(handle_of(fd), 0, MAXDWORD, MAXDWORD, &whole);
}

std::optional<std::uint64_t> open_file_size(int fd) {
    const __int64 size = ::_filelengthi64(fd);
    if (size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

// A file grown to its new length has its clusters allocated.
bool reserve_space(int fd, std::uint64_t size) {
    const auto now = open_file_size(fd);
    if (!now) return false;
    return *now >= size || resize_open_file(fd, size);
}

bool resize_open_file(int fd, std::uint64_t size) {
    const errno_t error = ::_chsize_s(fd, static_cast<__int64>(size));
    if (error != 0) errno = error;
    return error == 0;
}

void hold_interrupts() {
    handle_interrupts();
    interrupts_held = true;
}

void release_interrupts() {
    interrupts_held = false;
}

}  // namespace vorlanex
