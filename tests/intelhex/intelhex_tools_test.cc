/*
 * Checks that Intel HEX files written by objcopy and srec_cat read back with readhex as the
 * firmware they were made from, at the right address. Each ToolCase gives a tool, a firmware size,
 * a load offset and a record the output must contain. tool_command turns a case into the tool's
 * argument list. The test writes random bytes to in.bin in a temporary directory, runs the tool to
 * make out.hex, looks for the marker, then parses the text and compares the start, size and bytes
 * with the source.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "intelhex/image_helpers.h"
#include "intelhex/intelhex.h"
#include "support/bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vorlanex {
namespace {

// Intel HEX written by tools that nobody here wrote, from random firmware.
struct ToolCase {
    const char* name;
    std::vector<std::string> tool;  // arguments before the file names
    // Number of random firmware bytes written to in.bin; the parsed image must report this size.
    std::uint32_t size;
    // Address the tool places the firmware at, and so the start readhex must report.
    std::uint32_t offset;
    const char* marker;  // an addressing record the file must contain, or ""
};

// Lets gtest print a failing case by its name instead of its raw fields.
std::ostream& operator<<(std::ostream& out, const ToolCase& c) {
    return out << c.name;
}

// Formats a value as upper-case hex with a 0x prefix, as both tools accept on the command line:
// 0x1234 gives "0x1234" and 0x100 gives "0x100". Sixteen bytes hold "0x", eight digits and the
// NUL.
std::string hex_number(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The command that turns in.bin into out.hex with the firmware at `offset`.
std::vector<std::string> tool_command(const ToolCase& c, const std::string& in,
                                      const std::string& out) {
    // Only the first element chooses the tool. For objcopy any later elements are ignored.
    if (c.tool[0] == "objcopy")
        return {"objcopy", "-I", "binary", "-O", "ihex", "--change-addresses", hex_number(c.offset),
                in,        out};
    std::vector<std::string> args = {"srec_cat",           in,   "-Binary", "-offset",
                                     hex_number(c.offset), "-o", out,       "-Intel"};
    // srec_cat takes the case's extra arguments after -Intel; srec_cat_segments adds
    // "--address-length=3" here.
    args.insert(args.end(), c.tool.begin() + 1, c.tool.end());
    return args;
}

class ForeignFiles : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ForeignFiles, GiveTheirSourceAtItsAddress) {
    const ToolCase& c = GetParam();
    const testing::TempDir dir;
    // The second argument comes from size and offset, so it differs between most cases; both small
    // cases give 100 ^ 0 = 100.
    const std::string source = testing::random_bytes(c.size, c.size ^ c.offset);
    const std::string in = dir.write("in.bin", source);
    const std::string out = dir.file("out.hex");
    testing::ProgramRun run;
    run.args = tool_command(c, in, out);
    const testing::ProgramResult made = testing::run_program(run);
    // A failing tool stops the test here and shows its standard error output.
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string text = testing::read_file_content(out);
    EXPECT_NE(text.find(c.marker), std::string::npos) << c.marker;

    // On a parse failure the message gives the line of out.hex that was refused and why.
    const HexResult result = readhex(bytes_of(text));
    ASSERT_TRUE(result.image) << "line " << result.error.line << ": " << result.error.reason;
    EXPECT_EQ(result.image->start, c.offset);
    EXPECT_EQ(result.image->size, c.size);
    // The expected image holds the source bytes placed at c.offset, built with the same helper the
    // reader's own tests use.
    EXPECT_TRUE(result.image->bytes == image_with({{c.offset, bytes_of(source)}}));
}

// Several cases straddle 64 KiB boundaries: 0x20000 - 0x100 bytes at 0x100 end exactly at 0x20000,
// and 70000 bytes at 0x3000 run past 0x10000.
INSTANTIATE_TEST_SUITE_P(
    Table, ForeignFiles,
    ::testing::Values(
        ToolCase{"objcopy_small", {"objcopy"}, 100, 0, ""},
        ToolCase{"objcopy_above_0", {"objcopy"}, 1000, 0x1234, ""},
        ToolCase{"objcopy_segments", {"objcopy"}, 0x20000 - 0x100, 0x100, ":020000021000EC"},
        ToolCase{"objcopy_whole_image", {"objcopy"}, 0x20000, 0, ":020000021000EC"},
        ToolCase{"srec_cat_small", {"srec_cat"}, 100, 0, ""},
        ToolCase{"srec_cat_linear", {"srec_cat"}, 70000, 0x3000, ":020000040001F9"},
        ToolCase{"srec_cat_whole_image_linear", {"srec_cat"}, 0x20000, 0, ":020000040001F9"},
        ToolCase{"srec_cat_segments",
                 {"srec_cat", "--address-length=3"},
                 90001,
                 0x777,
                 ":020000021000EC"}),
    case_name<ToolCase>);

}  // namespace
}  // namespace vorlanex
