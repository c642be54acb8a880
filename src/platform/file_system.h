// What reading and writing files needs from the system, one implementation
// per platform (file_system_posix.cc, file_system_windows.cc); the rules of
// which file is written how live in output.cc and files.cc, once for all.
//
// Descriptors are the C runtime's: read(), write() and close() work on them
// everywhere. Every file is opened in binary mode and is not inherited by
// programs the tool starts.
#pragma once

#include <optional>
#include <string>

namespace vorlanex {

/// Opens an existing file for reading; -1 with errno.
int open_for_reading(const std::string& path);
/// Opens an existing file for writing, neither created nor truncated; -1
/// with errno.
int open_for_writing(const std::string& path);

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

/// Empties an open file; false with errno.
bool truncate_open_file(int fd);

}  // namespace vorlanex
