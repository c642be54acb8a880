// The advice of the language's readers: each case is the input, the lines it
// gives without hints (the same as before there were hints), and the hint
// lines that follow them.
#include "language/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_helpers.h"

namespace vorlanex {
namespace {

using testing::parse_text;

// One line of configuration text, and the exact output it must give, split by severity the way
// parse_text splits it.
struct HintCase {
    const char* text;
    // The errors and warnings in order, each ending in '\n'; empty when the text parses without
    // them.
    const char* messages;  ///< everything but the hints
    // The hint lines in the order they were given, each ending in '\n'; empty when there are none.
    const char* hints;
};

// Makes gtest show the input text in quotes when a case fails.
std::ostream& operator<<(std::ostream& out, const HintCase& c) {
    return out << '"' << c.text << '"';
}

// Shared fixture for the DidYouMean, Notes and NoNote tables below.
class Advice : public ::testing::TestWithParam<HintCase> {};

// Messages and hints are compared as two separate strings, so a hint in the wrong place shows as a
// mismatch in one of them.
TEST_P(Advice, FollowsTheUnchangedLines) {
    const auto parsed = parse_text(GetParam().text);
    EXPECT_EQ(parsed.messages, GetParam().messages);
    EXPECT_EQ(parsed.hints, GetParam().hints);
    // The parse counts as successful exactly when no expected message contains "error"; a case
    // whose output holds only warnings would therefore have to parse.
    EXPECT_EQ(parsed.ok, std::string(GetParam().messages).find("error") == std::string::npos);
}

// Each unknown word gives its usual error lines and then one hint. The hint offers names close to
// the word ("RUNSTOPP" gives RUNSTOP), names linked by meaning ("esc" gives RUNSTOP, "backspace"
// gives INSTDEL, "wait" gives sleep), a pointer to 'vorlanex --keys' when nothing is close, or the
// rule the text broke. For a port past a and b, the hint writes an expand line with just enough
// ports: c is the first expansion port, so PORTS=1, and e is the third, so PORTS=3.
INSTANTIATE_TEST_SUITE_P(
    DidYouMean, Advice,
    ::testing::Values(
        HintCase{"RUNSTOPP: type x\n",
                 "error: line 1: 'RUNSTOPP': invalid key or slot specification\n",
                 "hint: did you mean RUNSTOP?\n"},
        HintCase{"f2: boot\n", "error: line 1: 'f2': invalid key or slot specification\n",
                 "hint: did you mean F7, F1, F3 or F?\n"},
        HintCase{"esc: boot\n", "error: line 1: 'esc': invalid key or slot specification\n",
                 "hint: did you mean RUNSTOP?\n"},
        HintCase{"XYZZY: boot\n", "error: line 1: 'XYZZY': invalid key or slot specification\n",
                 "hint: 'vorlanex --keys' lists the key names\n"},
        HintCase{"A : set a3\n", "error: line 1: 'A ': invalid key or slot specification\n",
                 "hint: a key prefix has no blanks before its ':': A:\n"},
        HintCase{"type Hello: World\n",
                 "error: line 1: 'type Hello': invalid key or slot specification\n",
                 "hint: a ':' makes what stands before it a key prefix; a text with a ':' needs "
                 "a key prefix of its own, such as 'A: type Hello: World'\n"},
        HintCase{"A: pres B\n",
                 "error: 'pres': invalid command\n"
                 "error: line 1: 'pres B': invalid command specification\n",
                 "hint: did you mean press?\n"},
        HintCase{"wait 2s\n",
                 "error: 'wait': invalid command\n"
                 "error: line 1: 'wait 2s': invalid command specification\n",
                 "hint: did you mean sleep?\n"},
        HintCase{"sleep 1\nbogus\n",
                 "error: 'bogus': invalid command\n"
                 "error: line 2: 'bogus': invalid command specification\n",
                 "hint: the keywords are set, invert, increase, decrease, tristate, sleep, exec, "
                 "clear, meta, down, up, type, boot, swap, press, using, save, restore, requires, "
                 "map, version, state, lock, password, memorize, recall, speed, expand\n"},
        HintCase{"press RETRUN\n",
                 "error: 'RETRUN': invalid value\n"
                 "error: line 1: 'press RETRUN': invalid command specification\n",
                 "hint: did you mean RETURN?\n"},
        HintCase{"press SPACEBAR\n",
                 "error: 'SPACEBAR': invalid value\n"
                 "error: line 1: 'press SPACEBAR': invalid command specification\n",
                 "hint: 'vorlanex --keys' lists the key names\n"},
        HintCase{"swap A shft\n",
                 "error: 'shft': invalid key spec\n"
                 "error: line 1: 'swap A shft': invalid command specification\n",
                 "hint: did you mean SHIFT?\n"},
        HintCase{"map a3 backspace\n",
                 "error: 'backspace': invalid value\n"
                 "error: line 1: 'map a3 backspace': invalid command specification\n",
                 "hint: did you mean INSTDEL?\n"},
        HintCase{"set c3 1\n",
                 "error: 'c3': invalid line specification\n"
                 "available ports: a, b\n"
                 "error: line 1: 'set c3 1': invalid command specification\n",
                 "hint: port c needs an expansion with at least 1 port, declared on an "
                 "earlier line: expand PORTS=1 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n"},
        HintCase{"expand PORTS=1 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\nset port E bit 1\n",
                 "error: 'E': invalid port, available ports: a, b, c\n"
                 "error: line 2: 'set port E bit 1': invalid command specification\n",
                 "hint: port e needs an expansion with at least 3 ports, declared on an "
                 "earlier line: expand PORTS=3 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n"},
        // A value of "set" is a number, not a key: no key names for it.
        HintCase{"set a3 on\n",
                 "error: 'on': invalid value\n"
                 "error: line 1: 'set a3 on': invalid command specification\n",
                 ""}));

// Lines that parse without errors but still earn a note. A number above a byte wraps modulo 256:
// 300 gives 44 ($2C), 258 gives 2, $140 (320) gives 64 ($40), and 257 gives 1. A sleep is capped
// at 4294967295 ms, shown as 49d17h2m47s295ms. 50d is 4320000000 ms, and 4320000000 - 4294967296 =
// 25032704 ms, which is 6h57m12s704ms. 4294967296 is exactly 2^32 and so sleeps 0. Ignored
// trailing words are shown as at most eight, followed by "...".
INSTANTIATE_TEST_SUITE_P(
    Notes, Advice,
    ::testing::Values(
        HintCase{"F1: press SHIFT RETURN\n", "",
                 "hint: line 1: 'RETURN' ignored: 'press SHIFT' reads no more words; write each "
                 "command on a line of its own\n"},
        HintCase{"F1: set a3 1 b4 0\n", "",
                 "hint: line 1: 'b4 0' ignored: 'set a3 1' reads no more words; write each "
                 "command on a line of its own\n"},
        HintCase{"F1: set a3 1 sleep 2s\n", "",
                 "hint: line 1: 'sleep 2s' ignored: 'set a3 1' reads no more words; write each "
                 "command on a line of its own\n"},
        HintCase{"set port a bit 3 to 1 2 3 4 5 6 7 8 9 10\n", "",
                 "hint: line 1: '2 3 4 5 6 7 8 9 ...' ignored: 'set port a bit 3 to 1' reads no more "
                 "words; write each command on a line of its own\n"},
        HintCase{"swap A B C\n", "",
                 "hint: line 1: 'C' ignored: 'swap A B' reads no more words; write each command "
                 "on a line of its own\n"},
        HintCase{"1 sleep 2 s\n", "",
                 "hint: line 1: '2 s' is 2 ms: the unit counts only when it follows the number, "
                 "as in '2s'\n"},
        HintCase{"set a3 300\n", "",
                 "hint: line 1: '300' does not fit in a byte: it is taken modulo 256, as 44 "
                 "($2C)\n"},
        HintCase{"press 300\n", "",
                 "hint: line 1: '300' does not fit in a byte: it is taken modulo 256, as 44 "
                 "($2C)\n"},
        HintCase{"A: requires 258\n", "",
                 "hint: line 1: '258' does not fit in a byte: it is taken modulo 256, as 2 "
                 "($02)\n"},
        HintCase{"boot\n$140: boot\n", "",
                 "hint: line 2: '$140' does not fit in a byte: it is taken modulo 256, as 64 "
                 "($40)\n"},
        HintCase{"expand PORTS=257 CLOCK=a0 DATA=a1 LATCH=a2 ENABLE=a3\n", "",
                 "hint: line 1: '257' does not fit in a byte: it is taken modulo 256, as 1 "
                 "($01)\n"},
        HintCase{"sleep 50d\n", "",
                 "hint: line 1: '50d' is longer than a sleep can be (49d17h2m47s295ms): it "
                 "sleeps 6h57m12s704ms\n"},
        HintCase{"sleep 4294967296\n", "",
                 "hint: line 1: '4294967296' is longer than a sleep can be (49d17h2m47s295ms): "
                 "it sleeps 0\n"},
        HintCase{"sleep 300d\n", "",
                 "hint: line 1: '300d' is longer than a sleep can be (49d17h2m47s295ms): it "
                 "sleeps 44d\n"},
        HintCase{"1: press A\n", "",
                 "hint: line 1: '1' binds key code $01, the key THREE; the key labelled 1 is "
                 "ONE\n"},
        HintCase{"10: press A\n", "", "hint: line 1: '10' binds key code $0A, the key R\n"},
        // The notes of a line that fails follow its error lines.
        HintCase{"swap 300 SHFIT\n",
                 "error: 'SHFIT': invalid key spec\n"
                 "error: line 1: 'swap 300 SHFIT': invalid command specification\n",
                 "hint: line 1: '300' does not fit in a byte: it is taken modulo 256, as 44 "
                 "($2C)\n"
                 "hint: did you mean SHIFT?\n"}));

// What the renderer writes, and what a careful user writes, reads without a
// note: a long sleep past 31 bits is written as a negative number.
INSTANTIATE_TEST_SUITE_P(
    NoNote, Advice,
    ::testing::Values(HintCase{"$3F: requires 1x\n$3F: press $08\n", "", ""},
                      HintCase{"sleep -1294967296\nsleep 49d17h2m47s295ms\n", "", ""},
                      HintCase{"set port a bits 0-7 $05\n0 type a b c\n", "", ""},
                      HintCase{"$01: press ONE\nLOCKED: type x\n", "", ""},
                      HintCase{"set a3 to 1\nswap A B\nsleep 2s\n", "", ""}));

// A "did you mean" carries the word and the names it offers as data, which
// the page's editor turns into quick fixes.
TEST(Advice, ADidYouMeanOffersItsNamesForTheWord) {
    // Each case gives a text with one mistyped word, that word, and the names offered in place of
    // it.
    const struct {
        const char* text;
        const char* word;
        std::vector<std::string> replacements;
    } cases[] = {
        {"RUNSTOPP: type x\n", "RUNSTOPP", {"RUNSTOP"}},
        {"F1: slep 2s\n", "slep", {"sleep"}},
        {"F1: wait 2s\n", "wait", {"sleep"}},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        // The stream reads the bytes of text, so text has to outlive in throughout the parse.
        InputStream in({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        Config config;
        Definitions definitions;
        Messages messages;
        // The last argument is parse_text's ignoreMissingPorts, left false as parse_text leaves it
        // by default.
        Config_parse(config, in, definitions, messages, false);
        std::vector<const Message*> offers;
        // Only messages that carry replacements are offers; every case expects exactly one of
        // them.
        for (const Message& message : messages.list())
            if (!message.replacements.empty()) offers.push_back(&message);
        ASSERT_EQ(offers.size(), 1u) << c.text;
        EXPECT_EQ(offers[0]->word, c.word);
        EXPECT_EQ(offers[0]->replacements, c.replacements);
        // The offer is a hint, so in printed output it falls in the hint lines and not among the
        // errors.
        EXPECT_EQ(offers[0]->severity, Severity::Hint);
    }
}

}  // namespace
}  // namespace vorlanex
