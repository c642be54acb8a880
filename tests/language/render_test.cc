/*
 * Checks that Config_print turns a configuration into text in the plain and the readable style,
 * and that this text reads back. Test configurations either come from parse_text or are built
 * directly with Config_get_or_create_binding, Binding_add and Config_add_string, so cases can hold
 * what no text would produce. Successful renders go through render, which expects no messages at
 * all. Refusals call Config_print directly and compare the joined messages. Round trips compare
 * the bytes Config_write makes from the parsed and the re-parsed configuration, so any difference
 * that reaches the image fails.
 */
#include "language/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/image.h"
#include "parse_helpers.h"

namespace vorlanex {
namespace {

using testing::parse_text;

// SIZE_MAX as the size limit means no length is refused here, and any message, a warning included,
// fails the test.
std::string render(const Config& config, TextStyle style = TextStyle::Plain) {
    std::string out;
    Messages messages;
    EXPECT_TRUE(Config_print(config, out, messages, SIZE_MAX, style));
    EXPECT_TRUE(messages.empty());
    return out;
}

// Parsing first makes rendering start from what the reader built; on a parse failure the parser's
// messages are printed, but whatever config it returned is still rendered.
std::string render_text(const std::string& text, TextStyle style = TextStyle::Plain) {
    const auto parsed = parse_text(text);
    EXPECT_TRUE(parsed.ok) << parsed.messages;
    return render(parsed.config, style);
}

// Round-trip tests render in each of these styles, since either one must read back to the same
// image.
constexpr TextStyle kStyles[] = {TextStyle::Plain, TextStyle::Readable};

// Comparing these byte vectors rather than Config objects means two configurations differ only
// where the bytes Config_write produces differ.
std::vector<std::uint8_t> image_of(const Config& config) {
    std::vector<std::uint8_t> image;
    Config_write(config, image);
    return image;
}

// Gives one binding for the key, holding the single command; the renders below show the binding's
// count as 1.
Config config_with(std::uint8_t key, Command command) {
    Config config;
    Binding_add(*Config_get_or_create_binding(config, key), command);
    return config;
}

// The plain style writes keys as "$" and two hex digits (RUNSTOP as $3F, A as $11), puts a
// "requires Nx" line before the commands, writes lines of KEY_IMMEDIATE with no key prefix, and
// gives sleeps in milliseconds, so "1m" is 60000. 3000000000 is written as -1294967296, which is
// 3000000000 - 4294967296: the value read as a signed 32-bit number.
TEST(Render, WritesKeysAndValuesAsNumbers) {
    EXPECT_EQ(render_text("RUNSTOP: requires 2\nRUNSTOP: 1 set a3 0\n"),
              "$3F: requires 2x\n$3F: 1 set port a bit 3 $00\n");
    EXPECT_EQ(render_text("sleep 1m\nsleep 3000000000\n"),
              "requires 1x\nsleep 60000\nsleep -1294967296\n");
    EXPECT_EQ(render_text("A: type Hi\\n\n"), "$11: requires 1x\n$11: type Hi\\n\n");
    EXPECT_EQ(render_text("$40: boot\n"), "$40: requires 1x\n$40: boot\n");
    // The tristate line is expected to end in a blank, and the expand line gets no "requires"
    // line.
    EXPECT_EQ(render_text("set port a bits 0-7 $05\ntristate port b bit 7\n"),
              "requires 1x\nset port a bits 0-7 $05\ntristate port b bit 7 \n");
    EXPECT_EQ(render_text("using 8808\nspeed slow\nswap A B\npress RETURN\n"),
              "requires 1x\nusing MT8808\nspeed slow\nswap $11 $23\npress $08\n");
    EXPECT_EQ(render_text("expand PORTS=2 CLOCK=a0 DATA=b1 LATCH=a2 ENABLE=b7\n"),
              "expand PORTS=2 CLOCK=a0 DATA=b1 LATCH=a2 ENABLE=b7\n");
    // An empty configuration renders to empty text, with no lines at all.
    EXPECT_EQ(render(Config{}), "");
}

struct ReadableCase {
    const char* text;
    const char* readable;
};

// Lets gtest show a failing parameter by its input text alone.
std::ostream& operator<<(std::ostream& out, const ReadableCase& c) {
    return out << '"' << c.text << '"';
}

class Readable : public ::testing::TestWithParam<ReadableCase> {};

// The readable style names keys (RUNSTOP, F7, COMMODORE), writes sleeps in units and drops
// "requires 1x" where the key has commands. Worked example: 3000000000 ms is 3000000 s, which is
// 34 days (2937600 s), then 17 hours (61200 s), then 20 minutes (1200 s), so "34d17h20m".
TEST_P(Readable, NamesKeysAndUnitsAndLeavesOutWhatTheReaderAssumes) {
    EXPECT_EQ(render_text(GetParam().text, TextStyle::Readable), GetParam().readable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Readable,
    ::testing::Values(
        ReadableCase{"RUNSTOP: requires 2\nRUNSTOP: 1 set a3 0\n",
                     "RUNSTOP: requires 2x\nRUNSTOP: 1 set port a bit 3 $00\n"},
        ReadableCase{"$18: press $39\n", "F7: press SHIFTLEFT\n"},
        ReadableCase{"sleep 90000\nsleep 1500\nsleep 0\nsleep 3000000000\n",
                     "sleep 1m30s\nsleep 1s500ms\nsleep 0\nsleep 34d17h20m\n"},
        // Names the reader would take for something else give way to a
        // synonym of letters: "=" would start a definition.
        ReadableCase{"EQUAL: swap + ;\n", "EQUAL: swap PLUS SEMICOLON\n"},
        ReadableCase{"CBM: down SHIFT\nCBM: up SHIFT\n",
                     "COMMODORE: down SHIFTLEFT\nCOMMODORE: up SHIFTLEFT\n"},
        ReadableCase{"map b0 RETURN\nexec $40\n", "map port b bit 0 RETURN\nexec $40\n"},
        // Slots keep their numbers, but for the two that have names; values
        // that name no key of the matrix stay numbers.
        ReadableCase{"$40: press 64\nLOCKED: meta 7\n$F9: set a0-7 $39\n",
                     "$40: press $40\nLOCKED: meta $07\nUNLOCKED: set port a bits 0-7 $39\n"},
        // A binding of no command, or of no press, keeps its count.
        ReadableCase{"A: requires 1\nB: requires 0\nB: boot\n",
                     "A: requires 1x\nB: requires 0x\nB: boot\n"}));

// Action 30 has no name and renders as "unknown" with its port operand. A binding whose times is
// forced to 0 loses its "requires" line in the plain style, unlike a binding with a count of 1.
TEST(Render, CommandsWithoutANameAreUnknown) {
    EXPECT_EQ(render(config_with(KEY_IMMEDIATE, Command{30, 0, 0xFF, 0xFF, 0})),
              "requires 1x\nunknown port a bits 0-7 \n");
    Config zero_times = config_with(0x05, Command{ACTION_BOOT, 0, 0xFF, 0xFF, 0});
    zero_times.bindings[0].times = 0;
    EXPECT_EQ(render(zero_times), "$05: boot\n");
}

// The third Command field picks the text entry, so 0, 1 and 2 bind the three strings in order.
// Escapes are "\{N}" with the byte's decimal value (tab gives \{9}, 0xA0 gives \{160}), and a
// backslash is doubled. A leading "=" is escaped even after blanks, while a later "=" is not. The
// colon is escaped in "x:y" but not after the doubled backslash. Re-parsing must give back the
// same string table byte for byte.
TEST(Render, TypeTextsAreEscapedToReadBackAsTheSameBytes) {
    Config config;
    Config_add_string(config, "a\tb\xC5\xA0#\\:=");
    Config_add_string(config, "=x:y");
    Config_add_string(config, " \t=z=");
    Binding_add(*Config_get_or_create_binding(config, 0x11), Command{ACTION_TYPE, 0, 0, 0, 0});
    Binding_add(*Config_get_or_create_binding(config, KEY_IMMEDIATE),
                Command{ACTION_TYPE, 0, 1, 0, 0});
    Binding_add(*Config_get_or_create_binding(config, KEY_IMMEDIATE),
                Command{ACTION_TYPE, 0, 2, 0, 0});
    const std::string text = render(config);
    EXPECT_EQ(text,
              "$11: requires 1x\n$11: type a\\{9}b\xC5\\{160}\\{35}\\\\:=\n"
              "requires 1x\ntype \\{61}x\\{58}y\ntype  \\{9}\\{61}z=\n");
    const auto reread = parse_text(text);
    ASSERT_TRUE(reread.ok) << reread.messages;
    EXPECT_EQ(reread.config.string_table, config.string_table);
}

// Entry 2 is asked of a configuration with no text and no long-sleep entries, so printing fails
// with a message naming the table and the entry.
TEST(Render, EntriesBeyondTheirTablesFail) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {ACTION_TYPE, "error: the configuration refers to text entry 2, which it does not hold\n"},
        {ACTION_LONG_SLEEP,
         "error: the configuration refers to long sleep entry 2, which it does not hold\n"},
    };
    for (const auto& [action, message] : cases) {
        std::string out;
        Messages messages;
        EXPECT_FALSE(Config_print(config_with(0x11, Command{action, 0, 2, 0, 0}), out, messages));
        EXPECT_EQ(messages.joined(), message);
    }
}

// 4000 bytes of 0x01 become 16000 characters of "\{1}", which is too long for one line, so
// printing fails and names the key.
TEST(Render, LinesTheReaderWouldSplitAreRefused) {
    Config config;
    Config_add_string(config, std::string(4000, '\x01'));  // each byte becomes "\{1}"
    Binding_add(*Config_get_or_create_binding(config, 0x11), Command{ACTION_TYPE, 0, 0, 0, 0});
    std::string out;
    Messages messages;
    EXPECT_FALSE(Config_print(config, out, messages));
    EXPECT_EQ(messages.joined(),
              "error: the text of a binding for $11 is too long to write as one line\n");
}

// Crafted images whose text could not be read back: a port byte that would be
// written as a control byte, a key whose records hold more commands than the
// reader takes for one key, a text longer than the tool reads. Each is
// refused with a message, and nothing of the refused part is written.
struct RefusedCase {
    const char* name;
    Config config;
    std::size_t max_size;
    const char* message;
};

// Appends two records for the same key straight to config.bindings, so one key spans two records,
// each holding commands_each boot commands.
Config two_records_for(std::uint8_t key, std::size_t commands_each) {
    Config config;
    for (int i = 0; i < 2; ++i) {
        Binding& binding = config.bindings.emplace_back();
        binding.key = key;
        binding.commands.assign(commands_each, Command{ACTION_BOOT, 0, 0xFF, 0xFF, 0});
    }
    return config;
}

// Each case must fail with exactly its message, and out must hold neither ESC nor NUL, so no part
// of a refused command reaches the text. Two records of 128 make 256 commands, one more than the
// 255 a key takes; two of 100 overrun the 1000-byte limit.
TEST(Render, TextThatWouldNotReadBackIsRefused) {
    const RefusedCase cases[] = {
        {"ESC as port letter", config_with(0x11, Command{ACTION_SET, 0xBA, 0x08, 1, 0}), SIZE_MAX,
         "error: a command of the binding for $11 names port 186, which has no letter to write\n"},
        {"NUL as port letter", config_with(KEY_IMMEDIATE, Command{30, 0x9F, 0xFF, 0xFF, 0}),
         SIZE_MAX,
         "error: a command of the binding for $FE names port 159, which has no letter to write\n"},
        {"DEL as port letter", config_with(0x11, Command{ACTION_TRISTATE, 30, 0x01, 1, 0}),
         SIZE_MAX,
         "error: a command of the binding for $11 names port 30, which has no letter to write\n"},
        {"one key in two records", two_records_for(0x11, 128), SIZE_MAX,
         "error: the records for $11 hold more than 255 commands, the most one key takes\n"},
        {"longer than the tool reads", two_records_for(0x11, 100), 1000,
         "error: the text of the configuration would be longer than 1000 bytes, more than the "
         "tool reads\n"},
    };
    for (const RefusedCase& c : cases) {
        std::string out;
        Messages messages;
        EXPECT_FALSE(Config_print(c.config, out, messages, c.max_size)) << c.name;
        EXPECT_EQ(messages.joined(), c.message) << c.name;
        EXPECT_EQ(out.find('\x1B'), std::string::npos) << c.name;
        EXPECT_EQ(out.find('\0'), std::string::npos) << c.name;
    }
}

// What the language has no words for is written as before: ports up to the
// last letter, records of one key that fit one key, a text of exactly the size.
TEST(Render, PortsWithLettersAndKeysWithinTheirLimitAreWritten) {
    // Port 29 is written as "~"; port 30 is refused in the test above.
    EXPECT_EQ(render(config_with(0x11, Command{ACTION_TRISTATE, 29, 0x01, 1, 0})),
              "$11: requires 1x\n$11: tristate port ~ bit 0 \n");
    // Two records of 127 make 254 commands, within 255, and reading the text back merges both
    // records into one binding.
    const Config fits = two_records_for(0x11, 127);
    const std::string text = render(fits);
    std::string out;
    Messages messages;
    // The limit is inclusive: a maximum equal to the text's own size is accepted and gives the
    // same text.
    EXPECT_TRUE(Config_print(fits, out, messages, text.size()));
    EXPECT_EQ(out, text);
    const auto reread = parse_text(text);
    ASSERT_TRUE(reread.ok) << reread.messages;
    EXPECT_EQ(reread.config.bindings.at(0).commands.size(), 254u);
}

// Text that the parser accepts renders to text that parses to the same image.
TEST(Render, RenderedTextReadsBackToTheSameImage) {
    // Each text is parsed, rendered in both styles and parsed again; the images must match, and
    // re-reading rendered text must raise no hints.
    const char* const texts[] = {
        ("expand PORTS=3 CLOCK=a0 DATA=a1 LATCH=b2 ENABLE=b3\n"
         "A: set port e bits 2-5 7\nB: 0 invert c1\nC: 1 map b0 RETURN\nsleep 1d2h3m4s5ms\n"),
        "type  two blanks \\x01\\{200}\\{255}\\{58}\n1 type =\\{35}\nA: type :=#\\{0}\n",
        "$F9: requires 0x10\n$FA: swap 1 2\nUNLOCKED: using 22106\nspeed fast\n",
    };
    for (const char* text : texts) {
        const auto parsed = parse_text(text);
        ASSERT_TRUE(parsed.ok) << parsed.messages;
        for (const TextStyle style : kStyles) {
            const auto reread = parse_text(render(parsed.config, style));
            ASSERT_TRUE(reread.ok) << reread.messages;
            EXPECT_EQ(image_of(reread.config), image_of(parsed.config)) << text;
            EXPECT_EQ(reread.hints, "") << text;
        }
    }
}

// Every .conf file in the source tree's examples directory must parse and read back to the same
// image in both styles.
TEST(Render, ExamplesReadBackToTheSameImage) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORLANEX_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".conf") continue;
        ++examples;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto parsed = parse_text(text.str());
        ASSERT_TRUE(parsed.ok) << entry.path() << parsed.messages;
        for (const TextStyle style : kStyles) {
            const auto reread = parse_text(render(parsed.config, style));
            ASSERT_TRUE(reread.ok) << entry.path() << reread.messages;
            EXPECT_EQ(image_of(reread.config), image_of(parsed.config)) << entry.path();
        }
    }
    // At least six example files must be found, so an empty or moved directory cannot pass with
    // nothing checked.
    EXPECT_GE(examples, 6);
}

}  // namespace
}  // namespace vorlanex
