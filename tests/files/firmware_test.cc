/*
 * Tests the firmware path from file to flash. ends_with picks the format by suffix without regard
 * to case. load_firmware reads a .bin as raw bytes or a .hex through the Intel HEX reader.
 * accept_firmware refuses what plainly is no firmware unless forced, and plan_blocks cuts the
 * image into 64-byte blocks. Each step's output feeds the next one; the expected flash is built
 * with flash_of and erased_with, and printed messages are captured and compared word for word.
 */
#include "files/firmware.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/flash_helpers.h"
#include "intelhex/intelhex.h"
#include "support/temp_dir.h"

namespace vorlanex {
namespace {

TEST(EndsWith, ComparesTheLastLettersWithoutCase) {
    struct Case {
        const char* text;
        const char* suffix;
        bool ends;
    };
    // An empty suffix matches any text. hex alone does not end with .hex, since the dot must be
    // there too, and an empty text ends with no non-empty suffix.
    const Case cases[] = {
        {"FIRMWARE.HEX", ".hex", true}, {"fw.Bin", ".bin", true},      {"fw.hex", ".HEX", true},
        {".hex", ".hex", true},         {"fw.hex.txt", ".hex", false}, {"fwhex", ".hex", false},
        {"hex", ".hex", false},         {"", ".bin", false},           {"fw.bin", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ends_with(c.text, c.suffix), c.ends) << c.text << " " << c.suffix;
}

// The search resumes just after the inserted text, so a replacement that itself contains from is
// not replaced again.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// start and size are checked only for rows that load. For .bin rows, start stays 0 and size is the
// file's length.
struct LoadCase {
    const char* file;
    std::optional<std::string> content;  // none: no such file
    const char* messages;                // "@" stands for the file's path
    bool loaded;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

TEST(LoadFirmware, ReadsEitherFormAndRefusesWhatCannotBeSent) {
    // The .hex rows report the lowest data address as start, such as 0x123 in above.hex. bad.hex
    // fails on the checksum of its second line, and unended.hex on the missing end record; each
    // failure is followed by the system's invalid-argument text for the path.
    const LoadCase cases[] = {
        {"FIRMWARE.HEX", ":0200000001FEFF\n:00000001FF\n",
         "Trying to parse Intel HEX format...OK\nParsed 2 bytes starting at 0x00\n", true, 0, 2},
        {"above.hex", ":03012300070809C1\n:00000001FF\n",
         "Trying to parse Intel HEX format...OK\nParsed 3 bytes starting at 0x123\n", true, 0x123,
         3},
        {"fw.Bin", "raw bytes", "", true, 0, 9},
        // Bytes that a text mode would drop or stop at: every one of them counts.
        {"traps.bin", std::string("\r\n\x1a\x1a\r\n\0", 7), "", true, 0, 7},
        // A .bin file is the flash itself: up to the 128 KiB it holds.
        {"flash.bin", std::string(IHEX_IMAGE_SIZE, 'x'), "", true, 0, IHEX_IMAGE_SIZE},
        {"beyond.BIN", std::string(IHEX_IMAGE_SIZE + 1, 'x'), "error: @: larger than 128 KiB\n",
         false},
        {"fw.hex.txt", ":00000001FF\n", "error: please supply firmware as a .bin or .hex file\n",
         false},
        {"missing.bin", std::nullopt, "@: No such file or directory\n", false},
        {"empty.bin", "", "error: no firmware data in @\n", false},
        {"nodata.hex", ":00000001FF\n",
         "Trying to parse Intel HEX format...OK\n"
         "error: no firmware data in @\n",
         false},
        {"bad.hex", ":0200000001FEFF\n:0200000001FE00\n:00000001FF\n",
         "Trying to parse Intel HEX format...FAILED!\n"
         "error: line 2: record checksum does not match\n@: Invalid argument\n",
         false},
        {"unended.hex", ":0200000001FEFF\n",
         "Trying to parse Intel HEX format...FAILED!\n"
         "error: line 1: no end-of-file record\n@: Invalid argument\n",
         false},
    };
    const testing::TempDir dir;
    for (const LoadCase& c : cases) {
        // A row without content gets a path that is never written, which gives the missing-file
        // case.
        const std::string path = c.content ? dir.write(c.file, *c.content) : dir.file(c.file);
        ::testing::internal::CaptureStderr();
        const auto firmware = load_firmware(path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), replace_all(c.messages, "@", path));
        ASSERT_EQ(firmware.has_value(), c.loaded) << c.file;
        if (!firmware) continue;
        EXPECT_EQ(firmware->start, c.start) << c.file;
        EXPECT_EQ(firmware->size, c.size) << c.file;
    }
}

// What reaches the flash must be firmware: a file that plainly is not is
// refused before anything is sent, unless forced.
TEST(AcceptFirmware, RefusesWhatIsNoFirmwareUnlessForced) {
    const std::string jmp("\x0c\x94\x34\x00rest", 8);
    // above.hex loads, but its data begins at 0x123, so address 0 stays erased and fails the jump
    // check just as random.bin does.
    const struct {
        const char* file;
        std::string content;
        const char* refusal;  // "@" stands for the file's path; empty: accepted
        const char* meant;
    } cases[] = {
        {"fw.bin", jmp, "", ""},
        {"rjmp.bin", std::string("\x2f\xc0\xff\xff", 4), "", ""},
        {"far.bin", std::string("\x0d\x95\x00\x00", 4), "", ""},  // JMP, address bits set
        {"hello.bin", std::string("\x1c\xcf\x20\x01\x01\x0c\0\0\0\0\xff", 11),
         "@ is a configuration image, not firmware",
         "a configuration goes to the controller with: vorlanex configure @"},
        {"README.bin", "# vorlanex\n\nThe tool.\r\n", "@ is text, not firmware",
         "a configuration text goes to the controller with: vorlanex configure @"},
        {"fw.bin", "\n:0200000001FEFF\n:00000001FF\n", "@ is Intel HEX text, not a binary image",
         "name it .hex and run: vorlanex update NAME.hex"},
        {"random.bin", std::string("\x12\x34\x00\xff", 4),
         "@ does not start with an AVR jump (the reset vector at address 0), so it is no "
         "firmware for the controller",
         "if you are sure it is, write it anyway: vorlanex --force update @"},
        {"above.hex", ":03012300070809C1\n:00000001FF\n",
         "@ does not start with an AVR jump (the reset vector at address 0), so it is no "
         "firmware for the controller",
         "if you are sure it is, write it anyway: vorlanex --force update @"},
    };
    const testing::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write(c.file, c.content);
        ::testing::internal::CaptureStderr();
        const auto firmware = load_firmware(path);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(firmware) << c.file;
        // Only a .bin adds a Read N bytes line, and only when the file is accepted, forced or not.
        const std::string read =
            ends_with(path, ".bin") ? "Read " + std::to_string(c.content.size()) + " bytes\n" : "";
        const std::string refusal = replace_all(c.refusal, "@", path);
        // Each file is tried unforced and forced. Forcing turns the refusal into a warning
        // followed by the read line, and the hint that comes with the error is dropped.
        for (const bool force : {false, true}) {
            Messages said;
            const bool accepted = accept_firmware(path, *firmware, force, said);
            const std::string err = said.joined();
            if (refusal.empty()) {
                EXPECT_TRUE(accepted) << c.file;
                EXPECT_EQ(err, read);
            } else if (force) {
                EXPECT_TRUE(accepted) << c.file;
                EXPECT_EQ(err, "warning: " + refusal + "\n" + read);
            } else {
                EXPECT_FALSE(accepted) << c.file;
                EXPECT_EQ(
                    err, "error: " + refusal + "\nhint: " + replace_all(c.meant, "@", path) + "\n");
            }
        }
    }
}

std::vector<std::uint32_t> offsets_of(const std::vector<FirmwareBlock>& blocks) {
    std::vector<std::uint32_t> offsets;
    for (const FirmwareBlock& block : blocks) offsets.push_back(block.offset);
    return offsets;
}

std::vector<std::uint32_t> progress_of(const std::vector<FirmwareBlock>& blocks) {
    std::vector<std::uint32_t> progress;
    for (const FirmwareBlock& block : blocks) progress.push_back(block.transferred);
    return progress;
}

// Byte i is i*7+1 modulo 256, giving 1, 8, 15, and so on. Neighbouring bytes differ, so a block
// placed at the wrong offset shows up in the flash comparison.
Bytes counting(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Blocks take 64 bytes at offsets counting from 0, and one block follows the last block that holds
// data. transferred is the count sent before the block, capped at the end of the data. 100 bytes
// give blocks at 0, 64 and 128 with progress 0, 64 and 100; 1 byte gives blocks at 0 and 64 with
// progress 0 and 1.
TEST(PlanBlocks, SendsEveryBlockWithDataAndOneMore) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> progress;
    };
    const Case cases[] = {
        {"100 bytes", 100, {0, 64, 128}, {0, 64, 100}},
        {"128 bytes", 128, {0, 64, 128}, {0, 64, 128}},
        {"1 byte", 1, {0, 64}, {0, 1}},
    };
    for (const Case& c : cases) {
        const Bytes data = counting(c.size);
        const auto blocks = plan_blocks(Firmware{data, 0, static_cast<std::uint32_t>(c.size)});
        EXPECT_EQ(offsets_of(blocks), c.offsets) << c.name;
        EXPECT_EQ(progress_of(blocks), c.progress) << c.name;
        EXPECT_EQ(flash_of(blocks), erased_with(c.offsets.size() * 64, 0, data)) << c.name;
    }
}

// Blocks start at 0 even when data starts at 0x100. The data ends at 0x140 inside the block at
// 256, the extra block sits at 320, and the last transferred value is the data's end, 0x140.
TEST(PlanBlocks, ReachesTheTopOfDataThatStartsAbove0) {
    // As the Intel HEX reader leaves it: the whole image, data at 0x100 to 0x13F.
    const Bytes data = counting(0x40);
    const Bytes image = erased_with(0x20000, 0x100, data);
    const auto blocks = plan_blocks(Firmware{image, 0x100, 0x40});
    EXPECT_EQ(offsets_of(blocks), (std::vector<std::uint32_t>{0, 64, 128, 192, 256, 320}));
    EXPECT_EQ(blocks.back().transferred, 0x140u);
    EXPECT_EQ(flash_of(blocks), erased_with(6 * 64, 0x100, data));
}

// 0x1000A bytes fill 1025 blocks, the last one partly, plus the extra block, for 1026 in all.
// Offsets keep counting past 0x10000 without wrapping at 16 bits.
TEST(PlanBlocks, CountsOnPast64KiB) {
    const Bytes data = counting(0x10000 + 10);
    const auto blocks = plan_blocks(Firmware{data, 0, static_cast<std::uint32_t>(data.size())});
    ASSERT_EQ(blocks.size(), 1026u);
    EXPECT_EQ(blocks[1024].offset, 0x10000u);
    EXPECT_EQ(blocks[1025].offset, 0x10040u);
    EXPECT_EQ(blocks.back().transferred, 0x1000Au);
    EXPECT_EQ(flash_of(blocks), erased_with(1026 * 64, 0, data));

    // A full 128 KiB image fills 2048 blocks. The extra block at 0x20000 lies just past the flash
    // and is all 0xFF.
    const auto whole = plan_blocks(Firmware{Bytes(0x20000, 0x5A), 0, 0x20000});
    ASSERT_EQ(whole.size(), 2049u);
    EXPECT_EQ(whole.back().offset, 0x20000u);
    EXPECT_EQ(flash_of(whole), erased_with(2049 * 64, 0, Bytes(0x20000, 0x5A)));
}

}  // namespace
}  // namespace vorlanex
