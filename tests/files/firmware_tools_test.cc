#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "files/firmware.h"
#include "files/flash_helpers.h"

namespace vorlanex {
namespace {

// A file from a tool nobody here wrote, through the loader and the blocks:
// flash ends up holding the source at its address and nothing else.
TEST(PlanBlocks, PutsAForeignHexFileIntoFlashAsItsSource) {
    const testing::TempDir dir;
    const std::string source = testing::random_bytes(70001, 6);
    testing::ProgramRun run;
    run.args = {"objcopy",
                "-I",
                "binary",
                "-O",
                "ihex",
                "--change-addresses",
                "0x1000",
                dir.write("in.bin", source),
                dir.file("fw.hex")};
    const testing::ProgramResult made = testing::run_program(run);
    ASSERT_EQ(made.status, 0) << made.err;

    ::testing::internal::CaptureStderr();
    const auto firmware = load_firmware(dir.file("fw.hex"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Trying to parse Intel HEX format...OK\nParsed 70001 bytes starting at 0x1000\n");
    ASSERT_TRUE(firmware);
    const auto blocks = plan_blocks(*firmware);
    const std::size_t end = 0x1000 + source.size();
    EXPECT_EQ(blocks.size(), (end + 63) / 64 + 1);
    EXPECT_EQ(flash_of(blocks),
              erased_with(blocks.size() * 64, 0x1000, Bytes(source.begin(), source.end())));
}

}  // namespace
}  // namespace vorlanex
