// Firmware updates through the simulated controller: what reaches the
// bootloader's flash, in which requests, and what never does.
#include <gtest/gtest.h>

#include "support/hints.h"
#include "support/bytes.h"
#include "support/simulator.h"
#include "support/temp_dir.h"

namespace vorlanex {
namespace {

using testing::firmware_bytes;
using testing::hex;
using testing::TempDir;

// Collects one run of the update: the program's result, its request log split into two parallel
// columns, and the simulated flash as the run left it. Entry i of requests and entry i of data
// come from the same log line, so a block's bytes are found by its position in the request list.
struct SimRun {
    testing::ProgramResult result;
    // Without the serial column; compare without_data, which keeps it.
    std::vector<std::string> requests;  // "FACE REQUEST VALUE INDEX" per line of the log
    // Hex text, two characters per byte; "f" repeated marks fill bytes of 0xFF.
    std::vector<std::string> data;      // the data column of the same lines
    std::string flash;
};

// Puts the simulator's options before the program and "update" before the given words, so
// update_words holds only the firmware path, an optional configuration and update options such as
// --verify. The log is split once here, so the tests only index the requests and data columns.
SimRun run_update(const std::vector<std::string>& sim_options,
                  const std::vector<std::string>& update_words) {
    std::vector<std::string> args = {"update"};
    args.insert(args.end(), update_words.begin(), update_words.end());
    const testing::SimResult sim = testing::run_simulated(sim_options, args);
    return {sim.program, testing::requests_of(sim.log), testing::data_of(sim.log), sim.flash};
}

// The update of a 100-byte image on a controller that starts in its configurator: the
// configurator's request 4, the bootloader's 1 and 2 around the blocks, and the configurator's 2
// (the identification) at the end. Blocks are 64 bytes, with the offset in the value: 100 bytes
// fill the blocks at 0 and 64, and a third at 128 follows, holding only fill.
const std::vector<std::string> kBlocksOf100 = {
    "configurator 4 0 0", "bootloader 1 0 0", "bootloader 6 0 0",  "bootloader 6 64 0",
    "bootloader 6 128 0", "bootloader 2 0 0", "configurator 2 0 0"};

// Trace for 100 bytes: block 0 carries bytes 0 to 63, block 64 carries bytes 64 to 99 and 28 bytes
// of 0xFF, and block 128 carries 64 bytes of 0xFF.
TEST(Update, WritesA100ByteImageInThreeBlocks) {
    TempDir dir;
    const std::string firmware = firmware_bytes(100, 1);
    // The extension is written "Bin", so status 0 here shows the .bin check accepts an upper-case
    // extension.
    const SimRun sim = run_update({}, {dir.write("fw.Bin", firmware)});
    EXPECT_EQ(sim.result.status, 0) << sim.result.err;
    EXPECT_EQ(sim.requests, kBlocksOf100);
    // data[3] is the block at 64 (kBlocksOf100's fourth request): 36 image bytes as 72 hex
    // characters, then 56 'f' for 28 bytes of 0xFF, 64 bytes in all.
    EXPECT_EQ(sim.data[3], hex(firmware.substr(64)) + std::string(56, 'f'));
    // The block at 128: 128 'f' characters, a whole block of 0xFF.
    EXPECT_EQ(sim.data[4], std::string(128, 'f'));
    // Only the first 100 bytes are compared; what lies beyond depends on the simulator's blank
    // flash.
    EXPECT_EQ(sim.flash.substr(0, 100), firmware);
    // One progress line rewritten with \r before each block; the count is the bytes sent before
    // it, capped at the image size, so the last line says 100 and not 128.
    EXPECT_NE(sim.result.err.find("\rUpdating application: 0 of 100 bytes transferred..."
                                  "\rUpdating application: 64 of 100 bytes transferred..."
                                  "\rUpdating application: 100 of 100 bytes transferred...ok\n"),
              std::string::npos)
        << sim.result.err;
}

// With --verify every block written is read back through the bootloader,
// after one read before anything is written.
TEST(Update, VerifyReadsEveryWrittenBlockBack) {
    // The controller starts in its bootloader, so there is no configurator 4 request; the list
    // opens with the bootloader's connect.
    TempDir dir;
    const std::string firmware = firmware_bytes(100, 1);
    const SimRun sim =
        run_update({"--start", "bootloader"}, {"--verify", dir.write("fw.bin", firmware)});
    EXPECT_EQ(sim.result.status, 0) << sim.result.err;
    // Reads use request 4 on the bootloader with the same offsets as the writes; the read back
    // includes the fill block at 128, and the disconnect and identification come only after the
    // last read.
    EXPECT_EQ(sim.requests,
              (std::vector<std::string>{
                  "bootloader 1 0 0", "bootloader 4 0 0", "bootloader 6 0 0", "bootloader 6 64 0",
                  "bootloader 6 128 0", "bootloader 4 0 0", "bootloader 4 64 0",
                  "bootloader 4 128 0", "bootloader 2 0 0", "configurator 2 0 0"}));
    // The "ok\n" that opens this text ends the write progress line; verification then counts 0, 64
    // and 100 of 100.
    EXPECT_NE(sim.result.err.find("ok\n\rVerifying: 0 of 100 bytes...\rVerifying: 64 of 100 "
                                  "bytes...\rVerifying: 100 of 100 bytes...ok\n"),
              std::string::npos)
        << sim.result.err;
    // Flash still equals the image after the reads, so the reads did not change it.
    EXPECT_EQ(sim.flash.substr(0, 100), firmware);
}

// 65536 + 100 = 65636 bytes fill 1026 blocks of 64, and, as with the 100-byte image's two blocks
// plus one, one more follows: 1027 block requests.
TEST(Update, ImagesFrom64KiBOnCarryTheHighOffsetInTheIndex) {
    TempDir dir;
    const std::string firmware = firmware_bytes(65536 + 100, 2);
    const SimRun sim = run_update({"--start", "bootloader"}, {dir.write("big.bin", firmware)});
    EXPECT_EQ(sim.result.status, 0) << sim.result.err;
    // Connect, the blocks, disconnect, and the new firmware's identification.
    ASSERT_EQ(sim.requests.size(), 1u + 1027 + 1 + 1);
    // Index 0 is the bootloader's connect, so index 1 is the first block.
    EXPECT_EQ(sim.requests[1], "bootloader 6 0 0");
    // The 1025th block starts at 1024 * 64 = 65536: the value wraps to 0 and the index carries 1,
    // the offset's bits above 16.
    EXPECT_EQ(sim.requests[1 + 1024], "bootloader 6 0 1");
    // The next block at 65600 = 65536 + 64: value 64, index 1.
    EXPECT_EQ(sim.requests[1 + 1025], "bootloader 6 64 1");
    // The whole image, across the 64 KiB boundary, must land in flash in order.
    EXPECT_EQ(sim.flash.substr(0, firmware.size()), firmware);
}

// The Intel HEX path: the image is made by objcopy, so the parser meets a file it did not write
// itself.
TEST(Update, IntelHexStartingAbove0ReachesFlashWhole) {
    TempDir dir;
    const std::string firmware = firmware_bytes(300, 3);
    const std::string source = dir.write("fw.raw", firmware);
    testing::ProgramRun objcopy;
    // objcopy turns the raw 300 bytes into Intel HEX records placed at 0x1000; the upper-case name
    // also checks that ".HEX" is accepted.
    objcopy.args = {"objcopy", "-I",   "binary",
                    "-O",      "ihex", "--change-addresses",
                    "0x1000",  source, dir.file("FIRMWARE.HEX")};
    ASSERT_EQ(testing::run_program(objcopy).status, 0);
    // Nothing at address 0, where the reset vector belongs: written only when forced.
    const SimRun sim = run_update({}, {"--force", dir.file("FIRMWARE.HEX")});
    EXPECT_EQ(sim.result.status, 0) << sim.result.err;
    // The parser reports the bytes it found and their lowest address; the warning names the file,
    // so the path from dir.file is part of the expected text.
    EXPECT_TRUE(sim.result.err.starts_with(
        "Trying to parse Intel HEX format...OK\nParsed 300 bytes starting at 0x1000\n"
        "warning: " +
        dir.file("FIRMWARE.HEX") + " does not start with an AVR jump"))
        << sim.result.err;
    EXPECT_EQ(sim.requests[2], "bootloader 6 0 0");  // blocks start at offset 0 all the same
    // The image keeps its addresses: flash from 0x1000 holds the 300 bytes.
    EXPECT_EQ(sim.flash.substr(0x1000, 300), firmware);
    // Everything below the image's first address reads as 0xFF, though the blocks start at offset
    // 0.
    EXPECT_EQ(sim.flash.substr(0, 0x1000), std::string(0x1000, '\xFF'));
}

// A configuration given with the firmware: the configurator's request 3 deactivates before
// entering the bootloader, and request 3 again stores the configuration after the new firmware is
// back.
TEST(Update, WithAConfigurationDeactivatesThenStoresIt) {
    TempDir dir;
    const std::string firmware = firmware_bytes(100, 4);
    const SimRun sim =
        run_update({}, {dir.write("fw.bin", firmware), dir.write("my.conf", "set a3\n")});
    EXPECT_EQ(sim.result.status, 0) << sim.result.err;
    std::vector<std::string> expected = {"configurator 3 0 0"};
    // end() - 1 leaves out kBlocksOf100's closing identification, which here comes only after the
    // configuration is stored.
    expected.insert(expected.end(), kBlocksOf100.begin(), kBlocksOf100.end() - 1);
    expected.insert(expected.end(), {"configurator 3 0 0", "configurator 2 0 0"});
    EXPECT_EQ(sim.requests, expected);
    // The deactivation writes two zero bytes.
    EXPECT_EQ(sim.data.front(), "0000");
    // The second-to-last request is the storing; its data must be the compiled "set a3" and
    // nothing else.
    EXPECT_EQ(sim.data[sim.data.size() - 2], testing::kSetA3Hex);
    // The identification after the update is printed on standard output.
    EXPECT_TRUE(sim.result.out.starts_with("vorlanex-sim"));
}

// Nothing reaches the controller when anything is wrong before the update.
TEST(Update, BrokenInputsSendNothing) {
    TempDir dir;
    const std::string firmware = dir.write("fw.bin", firmware_bytes(100, 5));
    // message is searched for, not matched whole, so "error: " alone stands for any error.
    struct Case {
        std::vector<std::string> sim_options;
        std::vector<std::string> words;
        std::string message;
    };
    for (const Case& c : {
             // The name holds ".hex" but ends in ".txt": only the final extension chooses the
             // format.
             Case{{},
                  {dir.write("fw.hex.txt", "x")},
                  "error: please supply firmware as a .bin or .hex file\n"},
             Case{{}, {dir.write("empty.bin", "")}, "error: "},
             Case{{},
                  {firmware, dir.write("bad.conf", "bogus\n")},
                  "error: 'bogus': invalid command\n"},
             Case{{"--start", "bootloader"},
                  {firmware, dir.write("ok.conf", "set a3\n")},
                  "error: could not connect to vorlanex\n"},
             // "F1: type Hello" cut after its binding: the text is gone.
             Case{{},
                  {firmware,
                   dir.write("cut.bin", std::string("\x1c\xcf\x20\x01\x01\x0c\0\0\0\0", 10))},
                  "error: the configuration refers to text entry 0, which it does not hold\n"},
         }) {
        // Each case must fail with status 1 and leave the request log empty, so no check may come
        // after the first request.
        const SimRun sim = run_update(c.sim_options, c.words);
        EXPECT_EQ(sim.result.status, 1) << c.words.front();
        EXPECT_NE(sim.result.err.find(c.message), std::string::npos) << sim.result.err;
        EXPECT_TRUE(sim.requests.empty()) << c.words.front();
    }
    // No words at all prints the usage on standard output and fails.
    const SimRun usage = run_update({}, {});
    EXPECT_EQ(usage.result.status, 1);
    EXPECT_TRUE(usage.result.out.starts_with("Vorlanex v"));
}

// --short bootloader:6=10 makes the bootloader answer the block request with 10 bytes of 64, which
// the tool takes as a refusal.
TEST(Update, ARefusedBlockStopsWithTheControllerInItsBootloader) {
    TempDir dir;
    const SimRun sim = run_update({"--start", "bootloader", "--short", "bootloader:6=10"},
                                  {dir.write("fw.bin", firmware_bytes(100, 6))});
    EXPECT_EQ(sim.result.status, 1);
    // The update stops at the refused block: no further block and no disconnect, so the controller
    // stays in its bootloader.
    EXPECT_EQ(sim.requests, (std::vector<std::string>{"bootloader 1 0 0", "bootloader 6 0 0"}));
    // The block's offset is printed as five hex digits, enough for offsets above 64 KiB.
    EXPECT_NE(
        sim.result.err.find("failed!\nerror: the bootloader did not take the block at 0x00000\n"),
        std::string::npos)
        << sim.result.err;
}

// A bootloader has no serial number. With one selected, only the bootloader
// that the selected configurator became gets the blocks; the update stops
// before anything else could receive them. Without one, the first bootloader
// found gets them, as ever.
struct SelectionCase {
    // Used as the test's name by PrintTo and the name generator.
    const char* name;
    std::vector<std::string> sim_options;
    // The argument of -d: "usb" alone or "usb:SERIAL".
    std::string device;
    // When true, my.conf holding "set a3" follows the firmware, which adds the deactivation and
    // the storing to the update.
    bool with_configuration;
    // The expected exit status; err is checked only when this is not 0.
    int status;
    std::string err;                 // the whole of standard error, when the update fails
    std::vector<std::string> taken;  // "FACE SERIAL REQUEST VALUE INDEX" per request
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

// Drops the log line's last field, the data column, keeping face, serial, request, value and
// index; a line with no space comes back whole, as substr with npos takes it all.
std::vector<std::string> without_data(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log) lines.push_back(line.substr(0, line.rfind(' ')));
    return lines;
}

class UpdateSelection : public ::testing::TestWithParam<SelectionCase> {};

// Unlike run_update, -d goes before "update", and the log keeps its serial column.
TEST_P(UpdateSelection, FlashesOnlyTheSelectedControllersBootloader) {
    const SelectionCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = {"-d", c.device, "update",
                                     dir.write("fw.bin", firmware_bytes(100, 8))};
    if (c.with_configuration) args.push_back(dir.write("my.conf", "set a3\n"));
    const testing::SimResult sim = testing::run_simulated(c.sim_options, args);
    EXPECT_EQ(sim.program.status, c.status) << sim.program.err;
    // Standard error is compared whole only on failure; success prints progress lines that the
    // taken list already covers.
    if (c.status != 0) {
        // The firmware is read before any controller is looked for, so every failure text starts
        // with its size.
        EXPECT_EQ(sim.program.err, "Read 100 bytes\n" + c.err);
    }
    // An empty taken list means no request reached any face of any controller.
    EXPECT_EQ(without_data(sim.log), c.taken);
}

// Both controllers start in their bootloaders; the serials are given, but a bootloader does not
// show one.
const std::vector<std::string> kBootloadersAB = {"--start", "bootloader", "--serial",
                                                 "AAA",     "--serial",   "BBB"};
const std::vector<std::string> kConfiguratorsAB = {"--serial", "AAA", "--serial", "BBB"};
// The failure when the configurator named by -d cannot be found among the running controllers.
const std::string kNoVorlanex = "error: could not connect to vorlanex\n";

// Counts running and waiting controllers separately and adds them for the total: kNoGuess(1, 1)
// says "2 controllers are attached (1 running, 1 in a bootloader)".
std::string kNoGuess(int running, int waiting) {
    return "error: " + std::to_string(running + waiting) + " controllers are attached (" +
           std::to_string(running) + " running, " + std::to_string(waiting) +
           " in a bootloader) and none is selected\n"
           "hint: choose one with -d usb:SERIAL (its serial number), or unplug the others; a "
           "controller in its bootloader has no serial number, so unplug the others to update "
           "it\n";
}

// The wait's message with one dot, blanked: the device was back at once.
std::string back_at_once(const std::string& message) {
    // One dot, then blanks ten wider than the message, room for the ten dots of a wait that runs
    // out: "Entering bootloader" has 19 characters, so 29 blanks follow the \r.
    return message + ".\r" + std::string(message.size() + 10, ' ') + "\r";
}

// The bootloader's part of a 100-byte update with the serial column: connect, the blocks at 0, 64
// and 128, disconnect, then the configurator's identification.
std::vector<std::string> blocks_of_100(const std::string& serial) {
    return {"bootloader " + serial + " 1 0 0",  "bootloader " + serial + " 6 0 0",
            "bootloader " + serial + " 6 64 0", "bootloader " + serial + " 6 128 0",
            "bootloader " + serial + " 2 0 0",  "configurator " + serial + " 2 0 0"};
}

// The configurator's request 4 first, for an update that starts on a running controller.
std::vector<std::string> entered_and_flashed(const std::string& serial) {
    std::vector<std::string> taken = {"configurator " + serial + " 4 0 0"};
    for (const std::string& line : blocks_of_100(serial)) taken.push_back(line);
    return taken;
}

// With only bootloaders attached a selected serial cannot be matched, so every such case fails
// before a request; without -d serial the update goes ahead only when exactly one controller is
// attached.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateSelection,
    ::testing::Values(
        SelectionCase{
            "SelectedOneInItsBootloader", kBootloadersAB, "usb:BBB", false, 1,
            kNoVorlanex + testing::several_attached_hint(2), {}},
        SelectionCase{"NoSuchControllerBesideBootloaders",
                      kBootloadersAB,
                      "usb:CCC",
                      false,
                      1,
                      kNoVorlanex + testing::several_attached_hint(2),
                      {}},
        SelectionCase{"NoSuchController", kConfiguratorsAB, "usb:CCC", false, 1,
                      kNoVorlanex + testing::several_attached_hint(2), {}},
        SelectionCase{"AnotherInItsBootloader",
                      {"--serial", "AAA", "--serial", "BBB", "--in-bootloader", "1"},
                      "usb:BBB",
                      false,
                      1,
                      "error: another controller is in its bootloader: once \"usb:BBB\" is in "
                      "its own, the two cannot be told apart\n"
                      "hint: unplug that controller or finish its update first, then run the "
                      "update again\n",
                      {}},
        // Two controllers of one serial number; the first restarts into its
        // bootloader after the deactivation, the second on request.
        // (Restarts without delay, and the waits at half of real time, so
        // that the second bootloader is there before the first test.)
        SelectionCase{"ASecondBootloaderMeanwhile",
                      {"--serial", "BBB", "--serial", "BBB", "--return-as", "bootloader",
                       "--restart-delay", "0", "--time-scale", "2"},
                      "usb:BBB",
                      true,
                      1,
                      "Deactivating existing configuration...ok\n" +
                          back_at_once("Waiting for vorlanex to reboot") +
                          back_at_once("Entering bootloader") +
                          "error: more than one bootloader is attached: the one that \"usb:BBB\" "
                          "became cannot be told apart\n"
                          "hint: unplug the other controllers, then run the update without -d "
                          "and without a configuration: the controller waits in its bootloader\n",
                      {"configurator BBB 3 0 0", "configurator BBB 4 0 0"}},
        SelectionCase{"TheSelectedOne", kConfiguratorsAB, "usb:BBB", false, 0, "",
                      entered_and_flashed("BBB")},
        // Without a serial number an update never guesses between controllers.
        SelectionCase{
            "WithoutSerialTwoBootloaders", kBootloadersAB, "usb", false, 1, kNoGuess(0, 2), {}},
        SelectionCase{"WithoutSerialOneRunningOneInItsBootloader",
                      {"--serial", "AAA", "--serial", "BBB", "--in-bootloader", "1"},
                      "usb",
                      true,
                      1,
                      kNoGuess(1, 1),
                      {}},
        SelectionCase{
            "WithoutSerialTwoRunning", kConfiguratorsAB, "usb", true, 1, kNoGuess(2, 0), {}},
        SelectionCase{"WithoutSerialTheOneBootloader",
                      {"--start", "bootloader"},
                      "usb",
                      false,
                      0,
                      "",
                      blocks_of_100("-")}),
    [](const ::testing::TestParamInfo<SelectionCase>& param) { return param.param.name; });

// Every failure once the controller was asked for something: the lines that
// say what failed, then where the controller stands and what to run next.
// In `err`, FW and CONF stand for the files' paths.
struct RecoveryCase {
    // Used as the test's name by PrintTo and the name generator.
    const char* name;
    std::vector<std::string> sim_options;
    std::vector<std::string> options;  // of vorlanex, before "update"
    bool with_configuration;
    // The whole of standard error after "Read 100 bytes", with the placeholders replaced before
    // comparing.
    std::string err;
    // What the run printed on standard output, the identification when the controller came back.
    std::string out;
    // In requests_of form, without the serial column.
    std::vector<std::string> requests;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
    *os << c.name;
}

// Resumes each search after the inserted text, so a replacement that contains from is not replaced
// again: replacing "FW" in "update FW" with "/t/fw.bin" leaves "update /t/fw.bin".
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class UpdateRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(UpdateRecovery, SaysWhatFailedWhereTheControllerStandsAndWhatToRunNext) {
    const RecoveryCase& c = GetParam();
    TempDir dir;
    const std::string fw = dir.write("fw.bin", firmware_bytes(100, 9));
    const std::string conf = dir.write("my.conf", "set a3\n");
    // Options of vorlanex go first, as only words before "update" are taken as its options.
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"update", fw});
    // CONF is appended only when the case asks for it, so a case's err may name CONF only when
    // with_configuration is set.
    if (c.with_configuration) args.push_back(conf);
    const testing::SimResult sim = testing::run_simulated(c.sim_options, args);
    EXPECT_EQ(sim.program.status, 1);
    // FW is replaced before CONF.
    EXPECT_EQ(sim.program.err,
              "Read 100 bytes\n" + replace_all(replace_all(c.err, "FW", fw), "CONF", conf));
    EXPECT_EQ(sim.program.out, c.out);
    EXPECT_EQ(testing::requests_of(sim.log), c.requests);
}

// The deactivation and the wait that follows it, with the controller back at the first test.
const std::string kDeactivated =
    "Deactivating existing configuration...ok\n" + back_at_once("Waiting for vorlanex to reboot");
// The progress of a 100-byte image written through, with counts 0, 64 and 100.
const std::string kBlocksWritten =
    "\rUpdating application: 0 of 100 bytes transferred..."
    "\rUpdating application: 64 of 100 bytes transferred..."
    "\rUpdating application: 100 of 100 bytes transferred...ok\n";
const std::string kNoBootloader = "error: could not connect to usbasp bootloader\n";
// One dot per second of the wait; ten dots mean the wait ran out.
const std::string kTenDots = "..........";
// The wait for the running firmware running out, then the failure to open it.
const std::string kNotBack = "Waiting for vorlanex to reboot" + kTenDots +
                             "error: failed to open Vorlanex device \"usb\" (1209:7661)\n";
// Connect and the three blocks of a 100-byte image, without the disconnect or what follows; joined
// adds those per case.
const std::vector<std::string> kBlocksOnly = {"bootloader 1 0 0", "bootloader 6 0 0",
                                              "bootloader 6 64 0", "bootloader 6 128 0"};

// Two hint lines: where the controller stands, then the command to run next. recovery("x", "y")
// gives "hint: the controller x\nhint: next: y\n".
std::string recovery(const std::string& state, const std::string& next) {
    return "hint: the controller " + state + "\nhint: next: " + next + "\n";
}

// Takes first by value, appends second and returns it, so the constants it is given stay
// unchanged.
std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The same stalled block gives two outcomes: with a configuration, the bootloader start fails
// before any request with the bootloader hint; without one, the blocks begin and the recovery hint
// follows. Waits that run out use the fast time scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateRecovery,
    ::testing::Values(
        // Nothing was asked of a controller: nothing to recover.
        RecoveryCase{"NoBootloaderAttached",
                     {"--start", "none"},
                     {},
                     false,
                     kNoBootloader + testing::kNothingAttachedHint,
                     "",
                     {}},
        RecoveryCase{"DeactivationRefused",
                     {"--short", "configurator:3=1"},
                     {},
                     true,
                     "Deactivating existing configuration...failed!\n" +
                         recovery("runs its old firmware; its configuration may be deactivated",
                                  "check the cable, then run the update again: vorlanex update "
                                  "FW CONF"),
                     "",
                     {"configurator 3 0 0"}},
        // The old firmware still runs: its configuration goes back all the same.
        RecoveryCase{"NeverInItsBootloaderButTheConfigurationIsStoredBack",
                     {"--return-as", "configurator"},
                     {},
                     true,
                     kDeactivated + "Entering bootloader" + kTenDots + kNoBootloader +
                         back_at_once("Waiting for vorlanex to reboot") +
                         "Flashing configuration: 11 bytes...ok\n" +
                         back_at_once("Waiting for vorlanex to reboot") +
                         recovery("still runs its old firmware: it did not enter its bootloader",
                                  "unplug the controller and plug it in again, then run vorlanex "
                                  "update FW CONF"),
                     "vorlanex-sim\n",
                     {"configurator 3 0 0", "configurator 4 0 0", "configurator 3 0 0",
                      "configurator 2 0 0"}},
        // The presence test finds the bootloader, gone when it is opened for the blocks.
        RecoveryCase{"BootloaderGoneBeforeTheBlocks",
                     {"--start", "bootloader", "--vanish-after", "1"},
                     {},
                     false,
                     "error: could not open usb device \"usbasp\"\n"
                     "error: could not open usb device \"usbasp\"\n" +
                         kNoBootloader + testing::kNothingAttachedHint +
                         recovery("left its bootloader with its firmware incomplete",
                                  "unplug the controller and plug it in again, then run vorlanex "
                                  "update FW"),
                     "",
                     {}},
        RecoveryCase{"BlockStalled",
                     {"--start", "bootloader", "--stall", "bootloader:6"},
                     {},
                     true,
                     "error: could not connect to vorlanex\n" + testing::kInBootloaderHint,
                     "",
                     {}},
        RecoveryCase{"BlockStalledInTheBootloader",
                     {"--start", "bootloader", "--stall", "bootloader:6"},
                     {},
                     false,
                     "error: could not send usb control message: Pipe error\n"
                     "failed!\nerror: the bootloader did not take the block at 0x00000\n" +
                         recovery("waits in its bootloader; its firmware is incomplete and will "
                                  "not start",
                                  "run the update again: vorlanex update FW"),
                     "",
                     {"bootloader 1 0 0", "bootloader 6 0 0"}},
        RecoveryCase{
            "BlockNeverAnswered",
            {"--hang", "bootloader:6"},
            {},
            true,
            kDeactivated + back_at_once("Entering bootloader") +
                "failed!\nerror: the bootloader did not take the block at 0x00000\n" +
                recovery("waits in its bootloader; its firmware is incomplete and will "
                         "not start",
                         "run the update again: vorlanex update FW, then vorlanex "
                         "configure CONF"),
            "",
            {"configurator 3 0 0", "configurator 4 0 0", "bootloader 1 0 0", "bootloader 6 0 0"}},
        RecoveryCase{"ControllerGoneAtBlock3",
                     {"--start", "bootloader", "--vanish", "bootloader:6=2"},
                     {},
                     false,
                     "\rUpdating application: 0 of 100 bytes transferred..."
                     "\rUpdating application: 64 of 100 bytes transferred..."
                     "error: could not send usb control message: No such device (it may have "
                     "been disconnected)\n"
                     "failed!\nerror: the bootloader did not take the block at 0x00080\n" +
                         recovery("left its bootloader with its firmware incomplete",
                                  "unplug the controller and plug it in again, then run vorlanex "
                                  "update FW"),
                     "",
                     {"bootloader 1 0 0", "bootloader 6 0 0", "bootloader 6 64 0"}},
        RecoveryCase{
            "VerifyFindsADifference",
            {"--start", "bootloader", "--misread", "64"},
            {"--verify"},
            false,
            kBlocksWritten +
                "\rVerifying: 0 of 100 bytes...failed!\nerror: the flash differs at "
                "0x00040: written 0x28, read back 0xD7\n" +
                recovery("waits in its bootloader; its firmware differs from FW and "
                         "may not start",
                         "run the update again, which rewrites it: vorlanex --verify "
                         "update FW"),
            "",
            {"bootloader 1 0 0", "bootloader 4 0 0", "bootloader 6 0 0", "bootloader 6 64 0",
             "bootloader 6 128 0", "bootloader 4 0 0", "bootloader 4 64 0"}},
        RecoveryCase{"BootloaderCannotVerify",
                     {"--start", "bootloader", "--stall", "bootloader:4"},
                     {"--verify"},
                     false,
                     "error: this bootloader cannot read its flash back, so it cannot verify "
                     "(run the update without --verify)\n" +
                         recovery("restarts into its old firmware; nothing was written",
                                  "run the update without --verify"),
                     "",
                     {"bootloader 1 0 0", "bootloader 4 0 0", "bootloader 2 0 0"}},
        // One wait after the blocks, not three: the firmware may not start.
        RecoveryCase{"NotBackAfterTheBlocks",
                     {"--start", "bootloader", "--no-return", "--time-scale",
                      testing::kFastTimeScale},
                     {},
                     false,
                     kBlocksWritten + kNotBack +
                         recovery("did not come back: the new firmware may not start",
                                  "unplug the controller and plug it in again; if it does not "
                                  "answer vorlanex -i, write a working firmware: vorlanex update "
                                  "FIRMWARE"),
                     "",
                     joined(kBlocksOnly, {"bootloader 2 0 0"})},
        RecoveryCase{"BackInItsBootloader",
                     {"--start", "bootloader", "--return-as", "bootloader", "--time-scale",
                      testing::kFastTimeScale},
                     {},
                     false,
                     kBlocksWritten + kNotBack +
                         recovery("came back in its bootloader: the new firmware does not start",
                                  "check that FW is the controller's firmware, then write a "
                                  "working one: vorlanex update FIRMWARE"),
                     "",
                     joined(kBlocksOnly, {"bootloader 2 0 0"})},
        RecoveryCase{"ConfigurationNotStoredAfterwards",
                     {"--short", "configurator:3=5"},
                     {},
                     true,
                     "Deactivating existing configuration...ok\n" +
                         back_at_once("Waiting for vorlanex to reboot") +
                         back_at_once("Entering bootloader") + kBlocksWritten +
                         back_at_once("Waiting for vorlanex to reboot") +
                         "Flashing configuration: 11 bytes...failed!\n" +
                         back_at_once("Waiting for vorlanex to reboot") +
                         recovery("runs its new firmware without a configuration",
                                  "vorlanex configure CONF"),
                     "vorlanex-sim\n",
                     joined(joined({"configurator 3 0 0", "configurator 4 0 0"}, kBlocksOnly),
                            {"bootloader 2 0 0", "configurator 3 0 0", "configurator 2 0 0"})},
        RecoveryCase{"NotBackAfterTheConfigurationIsStored",
                     {"--vanish", "configurator:3=2"},
                     {},
                     true,
                     kDeactivated + back_at_once("Entering bootloader") + kBlocksWritten +
                         back_at_once("Waiting for vorlanex to reboot") +
                         "Flashing configuration: 11 bytes...ok\n" + kNotBack +
                         recovery("did not come back after storing the configuration",
                                  "unplug the controller and plug it in again, then check it "
                                  "with vorlanex -i"),
                     "",
                     joined(joined({"configurator 3 0 0", "configurator 4 0 0"}, kBlocksOnly),
                            {"bootloader 2 0 0", "configurator 3 0 0"})}),
    [](const ::testing::TestParamInfo<RecoveryCase>& param) { return param.param.name; });

}  // namespace
}  // namespace vorlanex
