// Windows names: backslashes, drive letters, device names in any case (CON
// only where the tool has a console, so not here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "platform/file_system.h"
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

TEST(WindowsNames, DeviceNamesInAnyCaseAreDevices) {
    for (const char* name : {"NUL", "nul", "Nul"})
        EXPECT_EQ(file_kind(name), FileKind::Other) << name;
}

}  // namespace
}  // namespace vorlanex
