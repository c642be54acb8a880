/*
 * Runs the built vorlanex binary and compares its front-end output byte for byte: the usage text,
 * the key list, the order in which options act, the wording of bad-option and surplus-word errors,
 * and the hints added to standard error. banner() runs --version, checks it and returns its whole
 * output, which the usage tests put in front of kUsageAfterVersion to form the full help text.
 * Most checks pin status, standard output and standard error together, so any change in wording or
 * in what reaches standard error changes these tests.
 */
#include "vorlanex/front_end.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vorlanex {
namespace {

using testing::run_vorlanex;

// banner() requires the --version output to start with this line, so a version bump changes it.
const std::string kVersionLine = "Vorlanex v1.6\n";

// Everything the help prints after the five-line banner, compared as one exact string.
const std::string kUsageAfterVersion =
    "\n"
    "Usage:\n"
    "      vorlanex [<options>] convert [<infile>|-] [<outfile>|-]\n"
    "      vorlanex [<options>] configure [<infile>]\n"
    "      vorlanex [<options>] update <firmware> [<config>]\n"
    "      vorlanex [<options>] reset\n"
    "      vorlanex [<options>] <command>\n"
    "      vorlanex [<options>] <script>|-\n"
    "\n"
    "  Options:\n"
    "           -v, --version  : print version information\n"
    "           -h, --help     : print this help text\n"
    "           -d, --device   : specify usb device (default: usb)\n"
    "           -D, --delay    : delay in ms between commands\n"
    "           -k, --keys     : list key names and synonyms\n"
    "           -p, --preserve : deprecated as of version 1.5\n"
    "           -i, --identify : request firmware identification via USB\n"
    "           -l, --list     : list the attached controllers\n"
    "               --verify   : update: read the firmware back and compare\n"
    "               --force    : update: write a file that does not look like firmware\n"
    "               --readable : convert: text with key names and units\n"
    "\n"
    "  Files:\n"
    "           <infile>   : input file, format is autodetected\n"
    "           <outfile>  : output file, format determined by extension\n"
    "           <script>   : script file containing vorlanex commands\n"
    "           <firmware> : binary or ihex firmware image (.bin or .hex)\n"
    "\n"
    "           *.conf : plain text config file format\n"
    "           *.bin  : binary file format (default)\n"
    "\n"
    "           Optional arguments default to stdin or stdout\n"
    "\n"
    "  Command:\n"
    "            (any valid vorlanex command)\n"
    "\n"
    "  See 'man vorlanex' for the language: every keyword with an example.\n";

// getline drops each '\n' and adds no empty entry after a final newline, so "a\nb\n" gives two
// lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The banner and four lines of notice.
std::string banner() {
    const auto result = run_vorlanex({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with(kVersionLine));
    // The version line plus four lines of notice, the count the existing comment states.
    EXPECT_EQ(lines(result.out).size(), 5u);
    return result.out;
}

TEST(FrontEnd, HelpAndNoArgumentsPrintTheUsage) {
    const std::string usage = banner() + kUsageAfterVersion;
    // The empty list checks that running with no words at all prints the same usage as -h.
    for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {}}) {
        const auto result = run_vorlanex(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, usage);
        EXPECT_EQ(result.err, "");
    }
}

TEST(FrontEnd, OptionsThatGoOnAloneEndInTheUsage) {
    const std::string usage = banner() + kUsageAfterVersion;
    // -p only adds its hint on standard error; with nothing else to do the run ends in the usage
    // with status 0.
    const auto preserve = run_vorlanex({"-p"});
    EXPECT_EQ(preserve.status, 0);
    EXPECT_EQ(preserve.err,
              "hint: option --preserve is no longer needed and has been deprecated in v1.5\n");
    EXPECT_EQ(preserve.out, usage);
    // --delay and -d only set values, so without an operation the run still ends in the usage.
    const auto delay = run_vorlanex({"--delay=100", "-d", "usb:1"});
    EXPECT_EQ(delay.status, 0);
    EXPECT_EQ(delay.out, usage);
}

TEST(FrontEnd, KeysListsTheSixtyFourMatrixKeys) {
    const auto result = run_vorlanex({"-k"});
    EXPECT_EQ(result.status, 0);
    const auto listed = lines(result.out);
    // Asserted first, since the checks below index up to 63.
    ASSERT_EQ(listed.size(), 64u);
    // Each row is "$", the code in two hex digits, the same code in decimal padded to two places,
    // then the names; row 16 shows as "$10 16".
    EXPECT_EQ(listed[0], "$00  0   INSTDEL, INST, DEL");
    EXPECT_EQ(listed[1], "$01  1   THREE");
    EXPECT_EQ(listed[8], "$08  8   RETURN, ENTER");
    EXPECT_EQ(listed[16], "$10 16   CURSORLEFT, RIGHTCURSOR, CURSORRIGHT, LEFTCURSOR");
    EXPECT_EQ(listed[38], "$26 38   SHIFTRIGHT, SHIFTRIGHT, RIGHTSHIFT");
    EXPECT_EQ(listed[57], "$39 57   SHIFTLEFT, SHIFT, SHIFTLEFT, LEFTSHIFT");
    EXPECT_EQ(listed[63], "$3F 63   RUNSTOP, RUN, STOP");
    EXPECT_EQ(result.out.find("LOCKED"), std::string::npos);
}

TEST(FrontEnd, OptionsActInCommandLineOrderAndEndAtTheFirstThatEnds) {
    // -k acts before -h, so the output opens with the key list rather than the banner.
    EXPECT_EQ(run_vorlanex({"-k", "-h"}).out.substr(0, 3), "$00");
    // -v acts first and ends the run, so -k never prints and the output is the banner alone.
    EXPECT_EQ(run_vorlanex({"-v", "-k"}).out, banner());
    // Options are found after the first word too, and "--" ends them.
    EXPECT_EQ(run_vorlanex({"convert", "in.conf", "-v"}).out, banner());
}

// The tool words these itself, as GNU getopt does, so that every platform's
// C library gives the same lines.
TEST(FrontEnd, BadOptionsFailWithOneDiagnosticInGnuGetoptsWords) {
    // Each case pairs the words with the one diagnostic expected; the letters after a bad one, as
    // in "-xk", never run.
    const struct {
        std::vector<std::string> args;
        const char* diagnostic;
    } cases[] = {
        {{"-x"}, "invalid option -- 'x'"},
        {{"-xk"}, "invalid option -- 'x'"},
        {{"--delay=5", "-yk"}, "invalid option -- 'y'"},
        {{"-D"}, "option requires an argument -- 'D'"},
        {{"--device"}, "option '--device' requires an argument"},
        {{"--dev"}, "option '--device' requires an argument"},
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"--he=1"}, "option '--help' doesn't allow an argument"},
        {{"--de=3"}, "option '--de=3' is ambiguous; possibilities: '--device' '--delay'"},
        {{"set", "a", "bits", "-3"}, "invalid option -- '3'"},
        // What a terminal would obey is shown, not sent.
        {{"--\x1b[2Jx"}, "unrecognized option '--\\x1B[2Jx'"},
        {{"--de\x9b=1"}, "unrecognized option '--de\\x9B=1'"},
        {{"-\x1b"}, "invalid option -- '\\x1B'"},
    };
    for (const auto& c : cases) {
        const auto result = run_vorlanex(c.args);
        EXPECT_EQ(result.status, 1) << c.args.front();
        EXPECT_EQ(result.out, "") << c.args.front();
        // The diagnostic is prefixed with VORLANEX_BINARY, the path the run passes as the program
        // name. "--dev" is a unique prefix of --device and so fails for the missing argument,
        // while "--de=3" matches both --device and --delay and is ambiguous.
        EXPECT_EQ(result.err, std::string(VORLANEX_BINARY) + ": " + c.diagnostic + "\n");
    }
}

// A word past what an operation takes is refused before the operation looks
// at anything: the files named here do not exist, and no controller is asked.
TEST(FrontEnd, AWordPastWhatAnOperationTakesIsNamedAndNothingRuns) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"update", "fw.hex", "my.conf", "extra"},
         "error: 'extra': unexpected word after update's arguments\n"
         "hint: usage: vorlanex [<options>] update <firmware> [<config>]\n"},
        {{"configure", "my.conf", "-"},
         "error: '-': unexpected word after configure's arguments\n"
         "hint: usage: vorlanex [<options>] configure [<infile>]\n"},
        {{"reset", "now"},
         "error: 'now': unexpected word after reset's arguments\n"
         "hint: usage: vorlanex [<options>] reset\n"},
        {{"convert", "in.conf", "out.bin", "more", "words"},
         "error: 'more': unexpected word after convert's arguments\n"
         "hint: usage: vorlanex [<options>] convert [<infile>|-] [<outfile>|-]\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_vorlanex(c.args);
        EXPECT_EQ(result.status, 1) << c.args.front();
        EXPECT_EQ(result.out, "") << c.args.front();
        // The error names the first surplus word only, and the hint repeats that operation's usage
        // line.
        EXPECT_EQ(result.err, c.error) << c.args.front();
    }
}

// Advice on the command line: each row the words, the lines of standard
// error that stay as they were, and the hints that follow them. None of these
// reaches a controller, and none changes the exit status.
struct CommandLineHint {
    // The words given after the binary.
    std::vector<std::string> args;
    // The expected exit status, which the hints must leave unchanged.
    int status;
    const char* said;  ///< standard error but the hints
    // Only the hint lines, in order; empty when none is expected.
    const char* hints;
};

TEST(FrontEnd, HintsFollowTheUnchangedLines) {
    // The delay rows follow parse_delay's 16-bit cut: 70000 - 65536 = 4464, -1 becomes 65535,
    // "soon" reads as 0, and "0x3E8" reads as 1000, which is in range and earns no hint.
    const CommandLineHint rows[] = {
        {{"confgure", "x.conf"},
         1,
         "error: 'confgure': invalid command\n"
         "error: line 1: 'confgure x.conf': invalid command specification\n",
         "hint: did you mean 'vorlanex configure'?\n"},
        {{"covnert", "a.conf", "b.bin"},
         1,
         "error: 'covnert': invalid command\n"
         "error: line 1: 'covnert a.conf b.bin': invalid command specification\n",
         "hint: did you mean 'vorlanex convert'?\n"},
        {{"Reset"},
         1,
         "error: 'Reset': invalid command\n"
         "error: line 1: 'Reset': invalid command specification\n",
         "hint: did you mean 'vorlanex reset'?\n"},
        {{"examples/helo.conf"},
         1,
         "error: 'examples/helo.conf': invalid command\n"
         "error: line 1: 'examples/helo.conf': invalid command specification\n",
         "hint: no file named examples/helo.conf\n"},
        {{"helo.conf"},
         1,
         "error: 'helo.conf': invalid command\n"
         "error: line 1: 'helo.conf': invalid command specification\n",
         "hint: no file named helo.conf\n"},
        // A keyword near a sub-command is the keyword: its own advice stays.
        {{"press", "RUNSTOPP"},
         1,
         "error: 'RUNSTOPP': invalid value\n"
         "error: line 1: 'press RUNSTOPP': invalid command specification\n",
         "hint: did you mean RUNSTOP?\n"},
        {{"-D", "70000", "-p"},
         0,
         "hint: option --preserve is no longer needed and has been deprecated in v1.5\n",
         "hint: -D '70000' is beyond 0 to 65535 ms; the delay is 4464 ms\n"},
        {{"-D", "-1", "-p"},
         0,
         "hint: option --preserve is no longer needed and has been deprecated in v1.5\n",
         "hint: -D '-1' is beyond 0 to 65535 ms; the delay is 65535 ms\n"},
        {{"--delay=soon", "-p"},
         0,
         "hint: option --preserve is no longer needed and has been deprecated in v1.5\n",
         "hint: -D 'soon' is no number; the delay is 0 ms\n"},
        {{"-D", "0x3E8", "-p"},
         0,
         "hint: option --preserve is no longer needed and has been deprecated in v1.5\n",
         ""},
    };
    // The empty working directory makes sure no file named helo.conf exists, on which the "no file
    // named" hints depend.
    testing::TempDir empty;
    for (const CommandLineHint& row : rows) {
        testing::ProgramRun run;
        run.args = {VORLANEX_BINARY};
        run.args.insert(run.args.end(), row.args.begin(), row.args.end());
        // run_program is called directly so the working directory can be set.
        run.cwd = empty.path();
        const auto result = testing::run_program(run);
        const std::string what = row.args.front();
        EXPECT_EQ(result.status, row.status) << what;
        // The preserve hint was there before: it stays where it was.
        std::string said = testing::without_hints(result.err);
        // without_hints and hints_of split standard error into the unchanged lines and the hint
        // lines.
        std::string hints = testing::hints_of(result.err);
        const std::string preserve = "hint: option --preserve";
        if (const auto at = hints.find(preserve); at != std::string::npos) {
            // The preserve hint ends at its newline; it is moved whole into said, and when it is
            // absent nothing moves.
            const auto end = hints.find('\n', at) + 1;
            said += hints.substr(at, end - at);
            hints.erase(at, end - at);
        }
        EXPECT_EQ(said, row.said) << what;
        EXPECT_EQ(hints, row.hints) << what;
    }
}

}  // namespace
}  // namespace vorlanex
