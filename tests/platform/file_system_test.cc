// The system's side of reading and writing files, run in the test's own
// process on every platform: bytes arrive unchanged, a file is replaced
// whole or not at all, and the null device is written directly.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/temp_dir.h"
#include "files/files.h"
#include "files/output.h"

namespace vorlanex {
namespace {

using testing::TempDir;

// Bytes that a text mode would change: CR LF pairs, a lone LF, the 0x1A
// that ends a text file on some systems, a NUL.
const std::string kTextModeTraps = testing::bytes({0x1C, 0x0D, 0x0A, 0x0A, 0x1A, 0x00, 0x0D, 0xFF});

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FileSystem, KnowsFilesDirectoriesAndDevices) {
    const TempDir dir;
    EXPECT_EQ(file_kind(dir.write("file.bin", "x")), FileKind::Regular);
    EXPECT_EQ(file_kind(dir.path()), FileKind::Directory);
    EXPECT_EQ(file_kind(dir.file("missing.bin")), FileKind::Missing);
    EXPECT_EQ(file_kind(VORLANEX_NULL_DEVICE), FileKind::Other);
}

TEST(FileSystem, InputsArriveByteForByte) {
    const TempDir dir;
    const auto read = read_input(dir.write("traps.bin", kTextModeTraps), 100);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), kTextModeTraps);
}

TEST(FileSystem, AnOutputReplacesTheOldFileWholeOrNotAtAll) {
    const TempDir dir;
    const std::string path = dir.write("out.bin", "old content");
    {
        auto output = Output::open(path);
        ASSERT_TRUE(output);
        // Dropped without a commit, as after an error in the input.
    }
    EXPECT_EQ(testing::read_file_content(path), "old content");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.bin"});

    for (int round = 0; round < 2; ++round) {  // the second replaces what the first wrote
        auto output = Output::open(path);
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->commit(kTextModeTraps + std::to_string(round)));
        EXPECT_EQ(testing::read_file_content(path), kTextModeTraps + std::to_string(round));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.bin"});
    }
}

// A file with two names is rewritten where it is, so that both show the new
// content: shorter than the old one, then longer.
TEST(FileSystem, AFileWithSeveralNamesIsRewrittenInPlace) {
    const TempDir dir;
    const std::string path = dir.write("out.bin", "an old content, longer than the new");
    std::filesystem::create_hard_link(path, dir.file("other-name"));
    for (const std::string& content : {kTextModeTraps, kTextModeTraps + std::string(70000, 'x')}) {
        auto output = Output::open(path);
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->commit(content));
        EXPECT_EQ(testing::read_file_content(path), content);
        EXPECT_EQ(testing::read_file_content(dir.file("other-name")), content);
    }
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

TEST(FileSystem, TheNullDeviceTakesAnyContentAndStaysADevice) {
    auto output = Output::open(VORLANEX_NULL_DEVICE);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->commit(kTextModeTraps));
    EXPECT_EQ(file_kind(VORLANEX_NULL_DEVICE), FileKind::Other);
}

}  // namespace
}  // namespace vorlanex
