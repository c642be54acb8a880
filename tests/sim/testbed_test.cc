// What a browser reads of the simulated controller besides its requests: the
// strings in sysfs (it does not ask the device for them) and a device node
// that epoll accepts (a FIFO).
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace vorlanex {
namespace {

testing::ProgramResult look_at_testbed(const std::vector<std::string>& sim_options) {
    testing::ProgramRun run;
    run.args = {VORLANEX_SIM};
    run.args.insert(run.args.end(), sim_options.begin(), sim_options.end());
    run.args.insert(run.args.end(),
                    {"--", "sh", "-c",
                     "cd \"$UMOCKDEV_DIR\" && for f in manufacturer product serial; do "
                     "cat sys/bus/usb/devices/42-1/$f 2>/dev/null || echo \"no $f\"; done; "
                     "test -p dev/bus/usb/042/002 && echo fifo"});
    return testing::run_program(run);
}

TEST(Testbed, ShowsTheStringsInSysfsAndANodeThatEpollTakes) {
    const struct {
        std::vector<std::string> sim_options;
        std::string out;
    } cases[] = {
        {{"--serial", "A1"}, "vorlanex\nVorlanex (simulated)\nA1\nfifo\n"},
        {{}, "vorlanex\nVorlanex (simulated)\nno serial\nfifo\n"},
        {{"--serial", "A1", "--start", "bootloader"},
         "vorlanex\nVorlanex bootloader (simulated)\nno serial\nfifo\n"},
    };
    for (const auto& c : cases) {
        const testing::ProgramResult result = look_at_testbed(c.sim_options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.sim_options.size();
    }
}

}  // namespace
}  // namespace vorlanex
