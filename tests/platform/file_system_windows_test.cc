// Windows names: backslashes, drive letters, device names in any case (CON
// only where the tool has a console, so not here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "support/temp_dir.h"
#include "platform/file_system.h"
#include "files/files.h"
#include "files/output.h"

namespace vorlanex {
namespace {

TEST(WindowsNames, TheDirectoryOfAPath) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"out.bin", "."},
        {"sub\\out.bin", "sub"},
        {"sub/out.bin", "sub"},
        {"a\\b\\\\out.bin", "a\\b"},
        {"C:\\x\\out.conf", "C:\\x"},
        {"C:\\out.bin", "C:\\"},
        {"C:out.bin", "C:"},
        {"\\out.bin", "\\"},
        {"C:/x/out.bin", "C:/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(directory_of(c.path), c.directory) << c.path;
}

TEST(WindowsNames, OutputsWithBackslashesAndDriveLetters) {
    const testing::TempDir dir;
    std::string windows_path = dir.path();
    std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
    ASSERT_EQ(windows_path[1], ':') << windows_path;  // a drive letter, as Windows gives it
    const std::string sub = dir.path() + "\\sub";
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    const std::string target = windows_path + "\\sub\\out.conf";
    for (const char* content : {"first\n", "second\n"}) {
        auto output = Output::open(target);
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->commit(content));
        EXPECT_EQ(testing::read_file_content(target), content);
    }
}

// Windows drops the dots and spaces that end a name: the format follows the
// name the file gets.
TEST(WindowsNames, TheFormatFollowsTheNameTheFileGets) {
    const struct {
        const char* path;
        const char* kept;
        bool text;
    } cases[] = {
        {"out.conf", "out.conf", true},
        {"out.conf.", "out.conf", true},
        {"out.conf ", "out.conf", true},
        {"sub\\out.conf. . ", "sub\\out.conf", true},
        {"out.bin.", "out.bin", false},
        {"out.conf.bin", "out.conf.bin", false},
        {"..", "..", false},
        {"sub\\.", "sub\\.", false},
        {"\\\\?\\C:\\out.conf.", "\\\\?\\C:\\out.conf.", false},  // taken as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_the_system_keeps(c.path), c.kept) << c.path;
        EXPECT_EQ(names_text_output(c.path), c.text) << c.path;
    }
}

// Folders inside a temporary directory deep enough for a path longer than
// MAX_PATH, removed with "\\?\" names, which the test's library needs.
class DeepFolders {
  public:
    explicit DeepFolders(const std::string& base) {
        std::string folder = base;
        while (folder.size() < 300) {
            folder += "\\" + std::string(60, 'd');
            folders_.push_back(folder);
            ::CreateDirectoryW(verbatim(folder).c_str(), nullptr);
        }
    }
    ~DeepFolders() {
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
            for (const std::string& file : files_) ::DeleteFileW(verbatim(file).c_str());
            ::RemoveDirectoryW(verbatim(*folder).c_str());
        }
    }
    /// A file in the deepest folder, removed with the folders.
    std::string file(const std::string& name) {
        files_.push_back(folders_.back() + "\\" + name);
        return files_.back();
    }

  private:
    static std::wstring verbatim(const std::string& path) {
        return L"\\\\?\\" + std::filesystem::path(path).wstring();
    }
    std::vector<std::string> folders_;
    std::vector<std::string> files_;
};

// Paths longer than MAX_PATH, written new and then replaced, and read back.
TEST(WindowsNames, OutputsWithLongPaths) {
    const testing::TempDir dir;
    std::string base = dir.path();
    std::replace(base.begin(), base.end(), '/', '\\');
    DeepFolders folders(base);
    const std::string target = folders.file(std::string(40, 'n') + ".bin");
    ASSERT_GT(target.size(), 300u);
    for (const char* content : {"first", "second"}) {
        auto output = Output::open(target);
        ASSERT_TRUE(output) << content;
        ASSERT_TRUE(output->commit(content));
        const auto read = read_input(target, 100);
        ASSERT_TRUE(read) << content;
        EXPECT_EQ(std::string(read->begin(), read->end()), content);
    }
}

TEST(WindowsNames, DeviceNamesInAnyCaseAreDevices) {
    for (const char* name : {"NUL", "nul", "Nul"})
        EXPECT_EQ(file_kind(name), FileKind::Other) << name;
}

}  // namespace
}  // namespace vorlanex
