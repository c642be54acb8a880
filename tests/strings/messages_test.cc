/*
 * Checks Messages, the ordered list of diagnostics. add takes a text whose prefix sets its
 * severity, set_line sets the line the *_at_line calls use, and joined writes each text on its own
 * line. hints_last and drop_hints act only on messages from a given index on. quote and printable
 * escape the bytes that could steer a terminal.
 */
#include "strings/messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlanex {
namespace {

TEST(Messages, KeepTheirOrderAndTheirLines) {
    Messages messages;
    messages.add("Warning: first");
    messages.set_line(7);
    EXPECT_FALSE(messages.fail_at_line("second"));
    EXPECT_EQ(messages.joined(), "Warning: first\nerror: line 7: second\n");
    EXPECT_EQ(messages.list()[0].line, 0);
    EXPECT_EQ(messages.list()[1].line, 7);
}

// Severity comes from the prefix: "error:" gives Error, "Warning:" gives Warning, and a text with
// neither gives Info. note_at_line makes a Hint and leaves out "line" when the line is 0.
TEST(Messages, CarryTheirSeverity) {
    Messages messages;
    messages.add("error: a");
    messages.add("Warning: b");
    messages.add("reading from stdin...");
    messages.set_line(3);
    messages.note_at_line("c");
    messages.set_line(0);
    messages.note_at_line("d");
    std::vector<Severity> severities;
    for (const Message& message : messages.list()) severities.push_back(message.severity);
    EXPECT_EQ(severities, (std::vector<Severity>{Severity::Error, Severity::Warning, Severity::Info,
                                                 Severity::Hint, Severity::Hint}));
    EXPECT_EQ(messages.list()[3].text, "hint: line 3: c");
    EXPECT_EQ(messages.list()[4].text, "hint: d");
}

// Advice follows every line it explains, whenever it arose; the lines before
// the statement stay where they were.
TEST(Messages, HintsGoLastKeepingTheirOrder) {
    // hints_last(1) moves the hints from index 1 on after the other messages, in their order,
    // while "earlier" at index 0 stays put; drop_hints(1) then removes only those from index 1 on.
    Messages messages;
    messages.hint("earlier");
    messages.hint("one");
    messages.add("error: x");
    messages.hint("two");
    messages.add("error: y");
    messages.hints_last(1);
    EXPECT_EQ(messages.joined(), "hint: earlier\nerror: x\nerror: y\nhint: one\nhint: two\n");
    messages.drop_hints(1);
    EXPECT_EQ(messages.joined(), "hint: earlier\nerror: x\nerror: y\n");
}

// Control bytes, DEL and a lone 0x9B become \xHH; the explicit length 8 keeps the trailing NUL. An
// empty word still shows as ''.
TEST(Messages, QuotedWordsCannotSteerTheTerminal) {
    EXPECT_EQ(quote("RUNSTOP"), "'RUNSTOP'");
    EXPECT_EQ(quote(std::string("\x1B[2J\x07\x7F\x9B\0", 8)),
              "'\\x1B[2J\\x07\\x7F\\x9B\\x00'");
    EXPECT_EQ(word_error("", "invalid command"), "error: '': invalid command");
}

struct PrintableCase {
    const char* text;
    const char* shown;
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

// Names in any script are shown as written; controls, C1 controls in their
// UTF-8 form included, and bytes of broken sequences are escaped.
TEST_P(Printable, KeepsUtf8AndEscapesControlsAndBrokenSequences) {
    // Valid UTF-8 passes whole, but U+0080 and U+009B are escaped as C1 controls. Cut-short,
    // overlong, surrogate and out-of-range sequences have each byte escaped, and in "\xC3(" the
    // following ASCII byte is kept.
    EXPECT_EQ(printable(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Printable,
    ::testing::Values(PrintableCase{"caf\xC3\xA9", "caf\xC3\xA9"},         // é
                      PrintableCase{"\xD0\x9A\xD0\xBB", "\xD0\x9A\xD0\xBB"},  // Cyrillic
                      PrintableCase{"\xE9\x8D\xB5", "\xE9\x8D\xB5"},             // CJK
                      PrintableCase{"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},   // emoji
                      PrintableCase{"\xC2\xA0x", "\xC2\xA0x"},                 // U+00A0
                      PrintableCase{"\xC2\x9B" "2J", "\\xC2\\x9B2J"},          // U+009B CSI
                      PrintableCase{"\xC2\x80", "\\xC2\\x80"},                 // U+0080
                      PrintableCase{"\xC3", "\\xC3"},                           // cut short
                      PrintableCase{"\xC3(", "\\xC3("},
                      PrintableCase{"\xC0\xAF", "\\xC0\\xAF"},                 // overlong
                      PrintableCase{"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},       // overlong
                      PrintableCase{"\xED\xA0\x80", "\\xED\\xA0\\x80"},       // surrogate
                      PrintableCase{"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // > U+10FFFF
                      PrintableCase{"\xFF\xFE", "\\xFF\\xFE"},
                      PrintableCase{"\xE9\x8D", "\\xE9\\x8D"},                 // cut short
                      PrintableCase{"a\x1B" "b\x7F", "a\\x1Bb\\x7F"}));

}  // namespace
}  // namespace vorlanex
