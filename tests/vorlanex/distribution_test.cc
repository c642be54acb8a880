// What a user installs: the files, the manual page and the shell completion.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "language/commands.h"
#include "language/keys.h"
#include "strings/messages.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "device/devices.h"
#include "device/protocol.h"
#include "vorlanex/front_end.h"
#include "vorlanex/version.h"

namespace vorlanex {
namespace {

using testing::file_exists;
using testing::read_file_content;
using testing::run_program;
using testing::TempDir;

// The rendered troff page in the build tree, which the groff tests read; the image-limit test
// reads the scdoc source instead, so it runs even when this page was never built.
const std::string kManualPage = VORLANEX_BUILD_DIR "/doc/vorlanex.1";
// Without scdoc the build leaves the manual page out, and so does install.
#ifdef VORLANEX_MANUAL
constexpr bool kManualBuilt = true;
#else
// When false, install must not place vorlanex.1, and the tests that render the page skip instead
// of failing on a missing file.
constexpr bool kManualBuilt = false;
#endif

// Collects the language's keywords into a sorted set, so any repeats from all_keywords collapse
// and the result compares directly with a set built from completion output.
std::set<std::string> keywords_of_the_language() {
    const std::vector<std::string_view> keywords = all_keywords();
    return {keywords.begin(), keywords.end()};
}

TEST(Distribution, InstallLaysOutEveryFile) {
    TempDir root;
    testing::ProgramRun install;
    // DESTDIR below is put in front of every install destination, so files land under the
    // temporary root in the same layout they would have under a real /usr.
    install.args = {"cmake", "--install", VORLANEX_BUILD_DIR, "--prefix", "/usr"};
    install.env = {"DESTDIR=" + root.path()};
    const auto result = run_program(install);
    // Stops here with install's stderr shown, since after a failed install every existence check
    // below would fail too.
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* file : {"/usr/bin/vorlanex", "/usr/lib/udev/rules.d/60-vorlanex.rules",
                             "/usr/share/bash-completion/completions/vorlanex",
                             "/usr/share/doc/vorlanex/examples/hello.conf"}) {
        EXPECT_TRUE(file_exists(root.path() + file)) << file;
    }
    // Comparing with kManualBuilt checks both ways: the page must be installed when it was built
    // and absent when it was not.
    EXPECT_EQ(file_exists(root.path() + "/usr/share/man/man1/vorlanex.1"), kManualBuilt);
    // logind grants the seat's user access in 73-seat-late.rules, which must
    // come after the rule that tags the controller.
    int rules = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(root.path() + "/usr/lib/udev/rules.d")) {
        ++rules;
        // Plain string order decides: "60-vorlanex.rules" sorts before "73-seat-late.rules"
        // because '6' < '7'.
        EXPECT_LT(entry.path().filename().string(), "73-seat-late.rules");
    }
    // Exactly one rules file is installed, so no second file can slip in after logind's rule.
    EXPECT_EQ(rules, 1);
    testing::ProgramRun version;
    version.args = {root.path() + "/usr/bin/vorlanex", "--version"};
    // Runs the installed binary, not the build one, and requires the banner as its first line.
    EXPECT_TRUE(run_program(version).out.starts_with(std::string("Vorlanex v") + kVersion + "\n"));
}

// The rule restates the tool's USB IDs, as udev wants them: each face once
// for logind's seats and once, commented out, for the group plugdev.
TEST(Distribution, TheUdevRuleGrantsBothFacesOfTheToolsIds) {
    const std::string rule = read_file_content(VORLANEX_SOURCE_DIR "/dist/60-vorlanex.rules");
    // A multiset, so a pair granted twice shows up as a surplus and fails the comparison.
    std::multiset<std::string> granted;
    std::istringstream lines(rule);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t vendor = line.find("ATTR{idVendor}==\"");
        const std::size_t product = line.find("ATTR{idProduct}==\"");
        if (vendor == std::string::npos || product == std::string::npos) continue;
        // 17 and 18 are the lengths of the searched prefixes, so each substr takes the four hex
        // digits right after the opening quote.
        const std::string ids = line.substr(vendor + 17, 4) + ":" + line.substr(product + 18, 4);
        // Only a line ending exactly in TAG+="uaccess" counts as uaccess; any other line carrying
        // both IDs, the commented-out group line among them, counts as plugdev.
        granted.insert(ids + (line.ends_with("TAG+=\"uaccess\"") ? " uaccess" : " plugdev"));
    }
    // %04x gives zero-padded lowercase hex, the form the rule file uses, so 0x1209 becomes "1209".
    const std::string configurator =
        format("%04x:%04x", kConfiguratorVendorId, kConfiguratorProductId);
    const std::string bootloader = format("%04x:%04x", kBootloaderVendorId, kBootloaderProductId);
    EXPECT_EQ(granted,
              (std::multiset<std::string>{configurator + " uaccess", bootloader + " uaccess",
                                          configurator + " plugdev", bootloader + " plugdev"}));
}

TEST(Distribution, TheManualPageRendersWithoutWarnings) {
    if (!kManualBuilt) GTEST_SKIP() << "scdoc was not there: no manual page";
    testing::ProgramRun groff;
    // -ww turns on all warnings and -z discards the formatted output, so only diagnostics reach
    // standard error.
    groff.args = {"groff", "-man", "-ww", "-z", kManualPage};
    const auto result = run_program(groff);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// The page states the controller's limit for an image.
TEST(Distribution, TheManualPageStatesTheControllersImageLimit) {
    const std::string page = read_file_content(VORLANEX_SOURCE_DIR "/doc/vorlanex.1.scd");
    EXPECT_NE(page.find(format("The image may hold at most %zu bytes.", kMaxControllerImage)),
              std::string::npos);
}

// The page and the tool's own tables cannot drift apart.
TEST(Distribution, TheManualPageNamesEveryKeywordAndOption) {
    if (!kManualBuilt) GTEST_SKIP() << "scdoc was not there: no manual page";
    testing::ProgramRun text;
    // -rHY=0 stops hyphenation from splitting a word across lines, and -cbou makes the terminal
    // driver drop bold, underline and overstrike sequences, so a plain substring search finds each
    // word.
    text.args = {"groff", "-man", "-rHY=0", "-Tutf8", "-P", "-cbou", kManualPage};
    const std::string page = run_program(text).out;
    ASSERT_FALSE(page.empty());
    for (const std::string& keyword : keywords_of_the_language()) {
        EXPECT_NE(page.find(keyword), std::string::npos) << keyword;
    }
    for (std::string_view option : long_option_names()) {
        EXPECT_NE(page.find("--" + std::string(option)), std::string::npos) << option;
    }
    // The sub-command words are in neither the keyword nor the option table, so they are listed by
    // hand.
    for (const char* word : {"convert", "configure", "update", "reset"}) {
        EXPECT_NE(page.find(word), std::string::npos) << word;
    }
}

// In an empty directory, where no file name joins the words.
std::string complete(const std::string& line_words, int cword) {
    TempDir empty;
    testing::ProgramRun bash;
    // COMP_WORDS is set as a bash array literal, so the quoted '' passed by callers becomes an
    // empty word; COMP_CWORD indexes the word being completed, and each COMPREPLY entry is printed
    // on its own line.
    bash.args = {"bash", "-c",
                 "cd '" + empty.path() +
                     "' && source " VORLANEX_SOURCE_DIR "/dist/vorlanex.bash; COMP_WORDS=(" +
                     line_words + "); COMP_CWORD=" + std::to_string(cword) +
                     "; _vorlanex; printf '%s\\n' \"${COMPREPLY[@]}\""};
    // The build's bin directory comes first, so a completion that runs vorlanex gets the tool just
    // built.
    bash.env = {"PATH=" VORLANEX_BUILD_DIR "/bin:/usr/bin:/bin"};
    return run_program(bash).out;
}

// A keyword added to the language must reach the completion too.
TEST(Distribution, CompletionOffersEveryKeywordOfTheLanguage) {
    testing::ProgramRun bash;
    bash.args = {"bash", "-c",
                 "source " VORLANEX_SOURCE_DIR "/dist/vorlanex.bash; _vorlanex_words"};
    std::istringstream offered(run_program(bash).out);
    std::set<std::string> words;
    for (std::string word; offered >> word;) words.insert(word);
    std::set<std::string> expected = keywords_of_the_language();
    // The sub-commands come from the completion's own list, not from the language's keywords.
    expected.insert({"convert", "configure", "update", "reset"});
    EXPECT_EQ(words, expected);
}

// So must an option.
TEST(Distribution, CompletionOffersEveryLongOption) {
    std::istringstream offered(complete("vorlanex --", 1));
    std::set<std::string> options;
    for (std::string option; offered >> option;) options.insert(option);
    std::set<std::string> expected;
    for (const std::string_view name : long_option_names())
        expected.insert("--" + std::string(name));
    EXPECT_EQ(options, expected);
}

// And so must a key name, or a word of the arguments.
TEST(Distribution, CompletionOffersEveryKeyNameAndArgumentWord) {
    // Word 2 is the empty word after "press", so every candidate for its argument is offered.
    std::istringstream offered(complete("vorlanex press ''", 2));
    std::set<std::string> words;
    for (std::string word; offered >> word;) words.insert(word);
    std::set<std::string> expected = {"port", "bit", "bits", "to"};
    for (const Symbol& symbol : symbols) expected.emplace(symbol.name);
    for (const std::string_view speed : kSpeedWords) expected.emplace(speed);
    EXPECT_EQ(words, expected);
}

TEST(Distribution, CompletionOffersSubCommandsKeywordsAndKeys) {
    EXPECT_EQ(complete("vorlanex con", 1), "convert\nconfigure\n");
    EXPECT_EQ(complete("vorlanex --del", 1), "--delay\n");
    // -D takes the next word as its value, so "res" is word 3; reset and restore both begin with
    // "res".
    EXPECT_EQ(complete("vorlanex -D 5 res", 3), "reset\nrestore\n");
    EXPECT_EQ(complete("vorlanex press RET", 2), "RETURN\n");
    // A word that is already complete is offered back as the only candidate.
    EXPECT_EQ(complete("vorlanex set port", 2), "port\n");
}

}  // namespace
}  // namespace vorlanex
