// --list, and the one hint that follows every failure to reach the
// controller, run against the simulated controllers in each state a user
// meets: nothing attached, a controller in its bootloader, one that may not
// be opened (the tool runs as nobody), several.
#include <gtest/gtest.h>

#include "support/hints.h"
#include "support/simulator.h"

namespace vorlanex {
namespace {

using testing::run_simulated;
using Lines = std::vector<std::string>;

const std::string kNothingAttached =
    "no controller is attached: looked for the configurator 1209:7661 and the bootloader "
    "16c0:05dc\n";
const std::string kChecklist =
    "hint: check the cable: it must carry data, not only charge\n"
    "hint: check the port: it must power the controller (try another one, or a powered hub)\n"
    "hint: when the computer powers the controller, it must be fitted and the computer switched "
    "on\n";

struct ListCase {
    const char* name;
    Lines sim_options;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class List : public ::testing::TestWithParam<ListCase> {};

// Sorted by address, whichever order the bus lists them in; 0 as soon as one
// face can be opened.
TEST_P(List, ShowsEveryFaceWithItsStateAndTheFix) {
    const ListCase& c = GetParam();
    const auto result = run_simulated(c.sim_options, {"--list"});
    EXPECT_EQ(result.program.out, c.out);
    EXPECT_EQ(result.program.err, c.err);
    EXPECT_EQ(result.program.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    States, List,
    ::testing::Values(
        ListCase{"One", {}, "042/002 configurator - vorlanex-sim\n", "", 0},
        ListCase{"Nothing", {"--start", "none"}, kNothingAttached, kChecklist, 1},
        ListCase{"InItsBootloader",
                 {"--start", "bootloader"},
                 "042/002 bootloader - ready for a firmware update\n",
                 "",
                 0},
        ListCase{"NoPermission",
                 {"--no-access", "1"},
                 "042/002 configurator - cannot be opened: Access denied (insufficient "
                 "permissions)\n",
                 testing::kNoPermissionHint,
                 1},
        // A failure the user cannot mend here has no fix to offer.
        ListCase{"Unopenable",
                 {"--unopenable", "1"},
                 "042/002 configurator - cannot be opened: Input/Output Error\n",
                 "",
                 1},
        ListCase{"Four",
                 {"--serial", "A1", "--serial", "B2", "--in-bootloader", "2", "--no-serial",
                  "--no-access", "3", "--serial", "D4", "--no-access", "4"},
                 "042/002 configurator A1 vorlanex-sim A1\n"
                 "042/003 bootloader - ready for a firmware update\n"
                 "042/004 configurator - cannot be opened: Access denied (insufficient "
                 "permissions)\n"
                 "042/005 configurator - cannot be opened: Access denied (insufficient "
                 "permissions)\n",
                 testing::kNoPermissionHint,
                 0}),
    [](const ::testing::TestParamInfo<ListCase>& param) { return param.param.name; });

// The same hint after each operation's own lines, whichever operation failed.
TEST(AttachmentHint, FollowsEveryFailureToReachTheController) {
    const struct {
        const char* state;
        Lines sim_options;
        std::string hint;
    } states[] = {
        {"nothing", {"--start", "none"}, testing::kNothingAttachedHint},
        {"bootloader", {"--start", "bootloader"}, testing::kInBootloaderHint},
        {"no permission", {"--no-access", "1"}, testing::kNoPermissionHint},
        {"several", {"--serial", "A", "--serial", "B"}, testing::several_attached_hint(2)},
    };
    const struct {
        Lines args;
        std::string input;
    } operations[] = {
        {{"-i"}, ""},
        {{"configure"}, "set a3\n"},
        {{"set", "a3", "1"}, ""},
    };
    for (const auto& state : states) {
        for (const auto& operation : operations) {
            Lines args = operation.args;
            // With several attached, a serial number that none has.
            if (state.state == std::string("several")) args.insert(args.begin(), {"-d", "usb:C"});
            const auto result = run_simulated(state.sim_options, args, operation.input);
            const std::string& err = result.program.err;
            EXPECT_NE(result.program.status, 0) << state.state << " " << args.back();
            EXPECT_TRUE(err.ends_with("\n" + state.hint) &&
                        err.find("hint: ") == err.rfind("hint: "))
                << state.state << " " << args.back() << ":\n"
                << err;
            EXPECT_TRUE(result.log.empty()) << state.state << " " << args.back();
        }
    }
}

}  // namespace
}  // namespace vorlanex
