/*
 * Checks Config_parse on whole configuration texts, mostly through parse_text, which collects
 * errors, hints and the line each message belongs to. The tests cover the exact error lines that
 * end a parse and the definitions that replace words. They also cover key prefixes that merge into
 * one binding per key, and line ends, comments and Ctrl-Z. Other tests cover line-length,
 * command-count and table limits, and a bound on the work definitions may cost. A final group
 * checks Expansion_parse on single expand statements, and that a later declaration replaces an
 * earlier one.
 */
#include "language/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "language/expansion.h"
#include "parse_helpers.h"
#include "support/definition_texts.h"

namespace vorlanex {
namespace {

using testing::immediate_commands;
using testing::parse_text;

// A text that must fail, with every non-hint message it gives, in order.
struct ErrorCase {
    const char* text;
    const char* messages;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << '"' << c.text << '"';
}

class ParseError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseError, EndsTheParseWithTheLineNumber) {
    const auto parsed = parse_text(GetParam().text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.messages, GetParam().messages);
}

// "A : " fails because the blank before ':' becomes part of the key. "type Hello: World" fails
// because the first ':' makes "type Hello" a prefix. "A:" with nothing after it, or only a
// comment, is an empty command.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseError,
    ::testing::Values(
        ErrorCase{"# one\n\n   \n\t# four\nbogus\n",
                  "error: 'bogus': invalid command\n"
                  "error: line 5: 'bogus': invalid command specification\n"},
        ErrorCase{"XV = 5\nXV = 6\n", "error: line 2: 'XV': symbol already defined\n"},
        ErrorCase{"run = 1\n", "error: line 1: 'run': symbol is a reserved key name\n"},
        ErrorCase{"Set = 1\n", "error: line 1: 'Set': symbol is a reserved keyword\n"},
        ErrorCase{"press =\n", "error: line 1: 'press': symbol is a reserved keyword\n"},
        ErrorCase{"my var = 1\n",
                  "error: 'my': invalid command\n"
                  "error: line 1: 'my var = 1': invalid command specification\n"},
        ErrorCase{"A : set a3\n", "error: line 1: 'A ': invalid key or slot specification\n"},
        ErrorCase{"$FE: set a3\n",
                  "error: '$FE': reserved slot, not a key\n"
                  "error: line 1: '$FE': invalid key or slot specification\n"},
        ErrorCase{"type Hello: World\n",
                  "error: line 1: 'type Hello': invalid key or slot specification\n"},
        ErrorCase{"A:\n",
                  "error: '': invalid command\n"
                  "error: line 1: '': invalid command specification\n"},
        ErrorCase{"A: # note\n",
                  "error: '': invalid command\n"
                  "error: line 1: '': invalid command specification\n"},
        ErrorCase{"LOOP = x LOOP\nset LOOP\n",
                  "error: 'LOOP': symbol refers to itself\n"
                  "error: line 2: 'set LOOP': invalid command specification\n"},
        ErrorCase{"PING = PONG\nPONG = PING\nPING: set a3\n",
                  "error: 'PING': symbol refers to itself\n"
                  "error: line 3: 'PING': invalid key or slot specification\n"}));

TEST(Parser, NulBytesAreRefused) {
    // The length 15 is passed so the string keeps its embedded NUL: "set a3\n" is 7 bytes and "set
    // a\0 4\n" is 8.
    const auto parsed = parse_text(std::string("set a3\nset a\0 4\n", 15));
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.messages, "error: line 2: the text holds a NUL byte\n");
}

TEST(Parser, DefinitionsStandForTheirWords) {
    const auto parsed = parse_text(
        "XV = 5 # five\n"
        "set a3 XV\n"
        "YV=6\n"
        "set a3 YV\n"
        "_x1 = 2\n"
        "5 = 7\n"
        "set a3 5\n"
        "= 1\n"
        "FIRE = RUNSTOP\n"
        "FIRE: press FIRE\n");
    // A number word can be redefined, so "set a3 5" reads 7. A line "= 1" with no name is
    // accepted, and "# five" is stripped as a comment.
    ASSERT_TRUE(parsed.ok) << parsed.messages;
    const auto commands = immediate_commands(parsed.config);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].data, 5);
    EXPECT_EQ(commands[1].data, 6);
    EXPECT_EQ(commands[2].data, 7);
    // The three unprefixed sets form the immediate binding, which comes first; the second binding
    // is FIRE's, where the symbol serves both as the key prefix and as the pressed key.
    ASSERT_EQ(parsed.config.bindings.size(), 2u);
    EXPECT_EQ(parsed.config.bindings[1].key, 0x3F);
    EXPECT_EQ(parsed.config.bindings[1].commands[0].data, 0x3F);
}

TEST(Parser, KeyPrefixesAndRequiresBuildOneBindingPerKey) {
    const auto parsed = parse_text(
        "a: set a3\n"
        "$40: type hello\n"
        "A: requires 2\n"
        "A: press =\n"
        "A: type Hello: World\n"
        "B: requires 3\n"
        "A: requires 4\n"
        "A: expand PORTS=1 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n");
    // "a:" and "A:" name the same key 0x11, and its later "requires 4" replaces 2. Its three
    // commands are set, press and type; requires and expand add none. B has only a requires, so
    // its binding has no commands. Each type text goes to the string table in order, and after a
    // prefix a further ':' belongs to the text.
    ASSERT_TRUE(parsed.ok) << parsed.messages;
    const auto& bindings = parsed.config.bindings;
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].key, 0x11);
    EXPECT_EQ(bindings[0].times, 4);
    EXPECT_EQ(bindings[0].commands.size(), 3u);
    EXPECT_EQ(bindings[0].commands[1].data, 0x2E);  // the key "="
    EXPECT_EQ(bindings[1].key, 0x40);
    EXPECT_EQ(bindings[2].key, 0x23);
    EXPECT_EQ(bindings[2].times, 3);
    EXPECT_TRUE(bindings[2].commands.empty());
    EXPECT_EQ(parsed.config.string_table, (std::vector<std::string>{"hello", "Hello: World"}));
    ASSERT_TRUE(parsed.config.expansion);
    EXPECT_EQ(parsed.config.expansion->num_ports(), 1);
}

TEST(Parser, LineEndsCommentsAndLongLines) {
    // CRLF, a lone final CR, a missing final line end, and trailing blanks all give the same two
    // commands.
    for (const std::string& text :
         {std::string("set a1\r\nset a2\r\n"), std::string("set a1\nset a2\r"),
          std::string("set a1\nset a2"), std::string("set a1\nset a2\n   \t")}) {
        const auto parsed = parse_text(text);
        ASSERT_TRUE(parsed.ok) << parsed.messages;
        EXPECT_EQ(immediate_commands(parsed.config).size(), 2u);
    }
    // '#' starts a comment even inside a type text, so only "a" is stored.
    const auto parsed = parse_text("A: type a#b\nset a1\n");
    EXPECT_EQ(parsed.config.string_table, (std::vector<std::string>{"a"}));
}

// Texts whose every line reuses a long chain of definitions or a symbol of
// thousands of words: the work grows with the text, never with its square,
// and a text that would spend more than its length allows is refused at the
// line that passes it.
struct WorkCase {
    // Shown in failure messages to tell the two cases apart.
    const char* name;
    std::string text;
    bool ok;
    int last_line;  ///< of the last message; 0 when none
};

TEST(Parser, DefinitionsCostWorkThatGrowsWithTheText) {
    for (const WorkCase& c : {WorkCase{"chain", testing::chained_keys(20000), true, 0},
                              WorkCase{"fan-out", testing::fan_out(20000), false, 70}}) {
        // Quadratic work took minutes here, past the test's time-out; the
        // times themselves are the convert benchmark's.
        const auto parsed = parse_text(c.text);
        EXPECT_EQ(parsed.ok, c.ok) << c.name << ": " << parsed.messages.substr(0, 300);
        if (c.ok) continue;
        ASSERT_FALSE(parsed.lines.empty()) << c.name;
        EXPECT_EQ(parsed.lines.back(), c.last_line) << c.name;
        EXPECT_TRUE(parsed.messages.starts_with(
            "error: line 70: the symbols of the text expand to more than "))
            << parsed.messages;
    }
    // Within its share, a text uses its symbols as before.
    const auto parsed = parse_text(testing::fan_out(3));
    ASSERT_TRUE(parsed.ok) << parsed.messages.substr(0, 300);
    EXPECT_EQ(immediate_commands(parsed.config).size(), 3u);
}

// Some Windows editors leave a Ctrl-Z alone on the last line; anywhere else
// it is a byte like any other.
TEST(Parser, ACtrlZOnTheLastLineEndsTheText) {
    // A trailing Ctrl-Z, alone or followed by any line end, is dropped without a message.
    for (const char* end : {"\x1A", "\x1A\n", "\x1A\r\n", "\x1A\r"}) {
        const auto parsed = parse_text(std::string("set a1\r\nset a2\r\n") + end);
        ASSERT_TRUE(parsed.ok) << parsed.messages;
        EXPECT_EQ(parsed.messages, "");
        EXPECT_EQ(immediate_commands(parsed.config).size(), 2u);
    }
    for (const char* text : {"set a1\n\x1A\nset a2\n", "set a1\n\x1A\x1A\n", "set a1\n \x1A\n"}) {
        const auto parsed = parse_text(text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_EQ(parsed.lines.back(), 2) << text;
    }
}

// A line is one statement however long; past what the controller's tools
// write, it is refused at its own line instead of being read in pieces.
TEST(Parser, LinesUpTo4095BytesAreOneStatementLongerOnesAreRefused) {
    // "type " is 5 bytes, so 4090 more make exactly 4095. The extra "x" in the second loop makes
    // 4096, which is refused before "set a2" is read.
    const std::string text(4090, 'x');  // "type " and 4090 bytes: 4095
    for (const char* end : {"\n", "\r\n", ""}) {
        const auto parsed = parse_text("set a1\ntype " + text + end);
        ASSERT_TRUE(parsed.ok) << parsed.messages.substr(0, 200);
        EXPECT_EQ(parsed.config.string_table, (std::vector<std::string>{text}));
    }
    for (const char* end : {"\n", "\r\n", ""}) {
        const auto parsed = parse_text("set a1\ntype x" + text + end + "set a2\n");
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.messages, "error: line 2: the line is longer than 4095 bytes\n");
    }
}

TEST(Parser, EveryMessageCarriesItsLine) {
    const auto parsed = parse_text("set a1\n\ntype \\q\nbogus\n");
    EXPECT_EQ(parsed.messages,
              "Warning: \\q: undefined escape sequence in string literal (skipped)\n"
              "error: 'bogus': invalid command\n"
              "error: line 4: 'bogus': invalid command specification\n");
    EXPECT_EQ(parsed.lines, (std::vector<int>{3, 4, 4}));
}

TEST(Parser, AnErrorKeepsWhatEarlierLinesAdded) {
    // A and B stay in the configuration; C, after the error, is never added.
    const auto parsed = parse_text("A: set a1\nB: set a2\nbogus\nC: set a3\n");
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.config.bindings.size(), 2u);
}

TEST(Parser, LimitsAreLineNumberedErrors) {
    std::string text;
    // 256 copies of one prefixed line give key $11 (A) its 256th command, one past the 255 limit.
    for (int i = 0; i < 256; ++i) text += "A: set a1\n";
    auto parsed = parse_text(text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.messages, "error: line 256: more than 255 commands for key $11\n");
}

// No text holds enough commands to fill a table (251 keys of 255 commands),
// but a configuration that already holds 65535 entries shows the refusal.
TEST(Parser, FullTablesAreLineNumberedErrors) {
    struct Case {
        const char* statement;
        const char* message;
    };
    for (const Case& c :
         {Case{"type new\n", "error: line 1: more than 65535 texts to type\n"},
          Case{"sleep 1h\n", "error: line 1: more than 65535 long sleep durations\n"}}) {
        // Fills both tables to kMaxTableEntries first, so one more text or one more long sleep
        // goes past the limit of 65535 given in the message.
        Config config;
        for (std::uint32_t i = 0; i < kMaxTableEntries; ++i) {
            // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) about "t" + std::string.
            Config_add_string(config, std::string("t").append(std::to_string(i)));
            Config_add_long(config, 70000 + i);
        }
        Definitions definitions;
        const std::string text = c.statement;
        InputStream in({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        Messages messages;
        EXPECT_FALSE(Config_parse(config, in, definitions, messages, false));
        EXPECT_EQ(messages.joined(), c.message);
    }
}

// pins holds the expected clock, data, latch and enable pins, in that order; ports is the expected
// num_ports().
struct ExpansionCase {
    const char* statement;
    bool ok;
    const char* messages;
    std::uint8_t pins[4];
    std::uint8_t ports;
};

std::ostream& operator<<(std::ostream& out, const ExpansionCase& c) {
    return out << '"' << c.statement << '"';
}

class ExpansionDeclaration : public ::testing::TestWithParam<ExpansionCase> {};

// Messages are compared before ok, so a failing case still shows its text. The descriptor is
// checked only on success.
TEST_P(ExpansionDeclaration, FillsTheDescriptorOrSaysWhy) {
    Expansion expansion;
    Messages messages;
    const bool ok = Expansion_parse(expansion, GetParam().statement, {}, messages);
    EXPECT_EQ(testing::said(messages), GetParam().messages);
    ASSERT_EQ(ok, GetParam().ok);
    if (!ok) return;
    EXPECT_EQ(expansion.clock_pin, GetParam().pins[0]);
    EXPECT_EQ(expansion.data_pin, GetParam().pins[1]);
    EXPECT_EQ(expansion.latch_pin, GetParam().pins[2]);
    EXPECT_EQ(expansion.enable_pin, GetParam().pins[3]);
    EXPECT_EQ(expansion.num_ports(), GetParam().ports);
}

// Pins a0 to a3 give 0 to 3, and b4 to b7 give 0x0C to 0x0F. Names match in any case and order,
// and the unknown SPEED is ignored. Trailing text after a pin is ignored ("a3junk" gives 3),
// "a259" gives 3, which is 259 - 256, and two roles may share a pin. A statement that is not an
// expand fails without a message.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpansionDeclaration,
    ::testing::Values(
        ExpansionCase{
            "expand PORTS=2 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3", true, "", {0, 1, 2, 3}, 2},
        ExpansionCase{"EXPAND enable=b7 Latch=b6 DATA=b5 clock=B4 ports=1 SPEED=9",
                      true,
                      "",
                      {0x0C, 0x0D, 0x0E, 0x0F},
                      1},
        ExpansionCase{
            "expand PORTS=1 CLOCK=a3junk DATA=a259 LATCH=a2 ENABLE=a2", true, "", {3, 3, 2, 2}, 1},
        ExpansionCase{"set a3", false, "", {}, 0}, ExpansionCase{"", false, "", {}, 0},
        ExpansionCase{"expand", false, "error: no pin specification found for 'clock'\n", {}, 0},
        ExpansionCase{"expand PORTS=2 CLOCK=a0 DATA=a1 LATCH=a2",
                      false,
                      "error: no pin specification found for 'enable'\n",
                      {},
                      0},
        ExpansionCase{"expand CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3",
                      false,
                      "error: number of available expansion ports not specified\n",
                      {},
                      0},
        ExpansionCase{"expand PORTS=256 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3",
                      false,
                      "error: number of available expansion ports not specified\n",
                      {},
                      0},
        ExpansionCase{"expand PORTS=x", false, "error: 'x': invalid number of ports\n", {}, 0},
        ExpansionCase{
            "expand CLOCK=a8", false, "error: '8': pin number out of range (0-7)\n", {}, 0},
        ExpansionCase{
            "expand CLOCK=c9", false, "error: '9': pin number out of range (0-7)\n", {}, 0},
        ExpansionCase{"expand CLOCK=ax", false, "error: 'ax': invalid pin number\n", {}, 0},
        ExpansionCase{"expand CLOCK=a", false, "error: 'a': invalid pin number\n", {}, 0},
        ExpansionCase{"expand CLOCK=x3", false, "error: 'x': invalid port name\n", {}, 0},
        ExpansionCase{"expand a0", false, "error: 'a0': expected <name>=<value>\n", {}, 0}));

TEST(Parser, ALaterDeclarationReplacesTheEarlierOne) {
    const auto parsed = parse_text(
        "expand PORTS=1 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n"
        "expand PORTS=4 CLOCK=b0 DATA=b1 LATCH=b2 ENABLE=b3\n"
        "expand PORTS=9\n");
    // The first two lines parse, and the second replaces the first, so four ports remain after the
    // third line fails.
    EXPECT_FALSE(parsed.ok);  // the broken third line goes on to the grammar and fails there
    ASSERT_TRUE(parsed.config.expansion);
    EXPECT_EQ(parsed.config.expansion->num_ports(), 4);
}

}  // namespace
}  // namespace vorlanex
