// What reading and writing files needs from the system, one implementation
// per platform (file_system_posix.cc, file_system_windows.cc); the rules of
// which file is written how live in output.cc and files.cc, once for all.
//
// Descriptors are the C runtime's: read(), write() and close() work on them
// everywhere. Every file is opened in binary mode and is not inherited by
// programs the tool starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorlanex {

/// Opens an existing file for reading; -1 with errno.
int open_for_reading(const std::string& path);
/// Opens an existing file for writing, neither created nor truncated; -1
/// with errno.
int open_for_writing(const std::string& path);
/// Whether this process may write the existing file; false with errno.
bool may_write(const std::string& path);
/// Opens an existing file for reading and writing, neither created nor
/// truncated; -1 with errno.
int open_for_rewriting(const std::string& path);

/// The name a file written as `path` will have: Windows drops the dots and
/// spaces that end the last name ("out.conf." becomes "out.conf"); other
/// systems keep every name as it is.
std::string name_the_system_keeps(const std::string& path);

enum class FileKind {
    Missing,  // nothing of that name: a new file
    Regular,  // a file on a disk
    Directory,
    Other,  // a device (/dev/null, NUL, CON), a pipe, a terminal: written directly
};
FileKind file_kind(const std::string& path);

/// The file that `path` leads to through its symbolic links, which need not
/// exist; the path itself where the system has no links. None, with errno,
/// after as many links as the system itself follows.
std::optional<std::string> follow_links(std::string path);

/// The directory part of a path, "." when it has none.
std::string directory_of(const std::string& path);

/// Whether a new file put in place of the existing `target` would change it
/// in more than its content (one of several hard links, another owner),
/// given the new file's descriptor.
bool replacing_changes_more_than_content(const std::string& target, int new_fd);
/// Gives the new file the existing target's permissions, or a new file's.
void take_permissions(int new_fd, const std::string& target, bool target_exists);

/// A new, empty temporary file in `directory` and its name; -1 with errno.
/// It is removed if the tool is ended (an interrupt) before it is replaced
/// or removed.
int create_temporary(const std::string& directory, std::string& temporary);
/// The temporary file takes the place of `target`, replacing an existing
/// file; false with errno, the temporary file still there.
bool replace_with_temporary(const std::string& temporary, const std::string& target);
void remove_temporary(const std::string& temporary);

/// Waits until this process alone may rewrite the open file: every run of
/// the tool takes the lock before it rewrites a file in place. False with
/// errno. Closing the file releases it too.
bool lock_open_file(int fd);
void unlock_open_file(int fd);

/// The length of an open file; none with errno.
std::optional<std::uint64_t> open_file_size(int fd);
/// Makes sure the open file has room on its disk for its first `size` bytes,
/// growing it with zero bytes where it is shorter; false with errno (a full
/// disk, a file size limit), the file possibly longer than before. True
/// without a reservation where the file system cannot make one.
bool reserve_space(int fd, std::uint64_t size);
/// Cuts or grows an open file to `size` bytes; false with errno.
bool resize_open_file(int fd, std::uint64_t size);

/// While held, an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl+C) waits, and
/// ends the tool only once released: a file rewritten in place is never left
/// half written.
void hold_interrupts();
void release_interrupts();

}  // namespace vorlanex
