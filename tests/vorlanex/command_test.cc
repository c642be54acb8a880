// command and configure, run against the simulated controller.
#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/hints.h"
#include "support/simulator.h"
#include "support/temp_dir.h"

namespace vorlanex {
namespace {

using testing::bytes;
using testing::hex;
using testing::run_simulated;
using testing::TempDir;

using Lines = std::vector<std::string>;

// set port a bit 3 1, as an image.
const std::string& kSetImage = testing::kSetA3Image;
const std::string kSetHex = testing::kSetA3Hex;

// An image of string records of these lengths: 3 bytes of frame, and each
// string its length plus 2.
std::string image_with_strings(std::initializer_list<std::size_t> lengths) {
    std::string image = bytes({0x1C, 0xCF});
    for (const std::size_t length : lengths) {
        image += '\xFD';
        image.append(length, 'a');
        image += '\0';
    }
    return image + "\xFF";
}

// --- command ----------------------------------------------------------------

TEST(CommandText, TheSixWordsSendTheElevenBytesWithTheDelayAsValue) {
    // Each case runs the tool on fresh simulator state; the log line's third field carries the -D
    // value, so 250 shows up there and 0 appears when no delay is given.
    const struct {
        Lines args;
        std::string log;
    } cases[] = {
        {{"set", "port", "a", "bit", "3", "1"}, "configurator - 0 0 0 " + kSetHex},
        {{"-D", "250", "set", "port", "a", "bit", "3", "1"}, "configurator - 0 250 0 " + kSetHex},
        // The controller knows its expansion: port e needs no expand statement here.
        {{"set", "port", "e", "bit", "0", "1"}, "configurator - 0 0 0 1ccffe01010000040101ff"},
    };
    // The first argument or the log line is streamed on failure so a failing case can be told
    // apart, since the checks are otherwise identical.
    for (const auto& c : cases) {
        const auto result = run_simulated({}, c.args);
        EXPECT_EQ(result.program.err, "") << c.args[0];
        EXPECT_EQ(result.program.status, 0) << c.log;
        EXPECT_EQ(result.log, Lines{c.log});
    }
}

// A first word that names an existing file is read as a script, and the words after it are
// dropped; an empty script still sends the bare 3-byte frame.
TEST(CommandText, AScriptFileIsSentWhateverTheOtherWords) {
    const TempDir dir;
    dir.write("set", "set port a bit 3 1\n");
    dir.write("empty", "");
    const struct {
        Lines args;
        std::string log;
    } cases[] = {
        {{"set", "ignored", "words"}, "configurator - 0 0 0 " + kSetHex},
        {{"empty"}, "configurator - 0 0 0 1ccfff"},
    };
    for (const auto& c : cases) {
        // The temporary directory is passed as where the tool runs, so the relative names "set"
        // and "empty" resolve to the files written above.
        const auto result = run_simulated({}, c.args, "", dir.path());
        EXPECT_EQ(result.program.err, "");
        EXPECT_EQ(result.program.status, 0);
        EXPECT_EQ(result.log, Lines{c.log});
    }
}

// An empty word is no file and no command: the tool ends, silent, with 1.
TEST(CommandText, AnEmptyCommandLineSendsNothingAndSaysSo) {
    // A single empty word reaches neither the file lookup nor the parser, and the log stays empty
    // because nothing was sent.
    const auto result = run_simulated({}, {""});
    EXPECT_EQ(result.program.status, 1);
    EXPECT_EQ(result.program.err, "error: the command is empty\n");
    EXPECT_EQ(result.program.out, "");
    EXPECT_EQ(result.log, Lines{});
}

TEST(CommandText, AnInvalidCommandSendsNothing) {
    const auto result = run_simulated({}, {"frobnicate", "port", "a"});
    EXPECT_EQ(result.program.status, 1);
    // Only the prefix is checked, because the parser's exact wording for an unknown word is not
    // pinned here.
    EXPECT_TRUE(result.program.err.starts_with("error: ")) << result.program.err;
    EXPECT_EQ(result.log, Lines{});
}

// The input holds a string, then a long value, then the binding that uses them; the bytes sent
// hold the same records with the binding first.
TEST(Command, AnImageOnStandardInputIsReEncodedInTheWritersOrder) {
    // A string and a long value before the binding that uses them.
    const std::string input = bytes({0x1C, 0xCF, 0xFD, 'h',  'i',  0x00, 0xFC, 0x10, 0x27, 0x00,
                                     0x00, 0xFE, 0x01, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0xFF});
    const auto result = run_simulated({}, {"-"}, input);
    EXPECT_EQ(result.program.err, "reading commands from stdin...\n");
    EXPECT_EQ(result.program.status, 0);
    EXPECT_EQ(result.log, Lines{"configurator - 0 0 0 1ccffe01010c00000000fd686900fc10270000ff"});
}

// The exit status is the negative libusb result taken modulo 256: -1 gives 255 and -9 gives 247.
TEST(Command, AFailedTransferGivesItsLibusbResultAsExitStatus) {
    const struct {
        Lines sim_options;
        std::string err;
        int status;
        Lines log;
    } cases[] = {
        {{"--start", "none"},
         "reading commands from stdin...\n"
         "error: could not open usb device \"usb\"\n"
         "error: could not send usb control message: Input/Output Error\n" +
             testing::kNothingAttachedHint,
         255,  // -1
         {}},
        {{"--stall", "0"},
         "reading commands from stdin...\n"
         "error: could not send usb control message: Pipe error\n"
         "error: could not send usb control message: Pipe error\n",
         256 - 9,  // LIBUSB_ERROR_PIPE
         {"configurator - 0 0 0 -"}},
    };
    for (const auto& c : cases) {
        const auto result = run_simulated(c.sim_options, {"-"}, kSetImage);
        EXPECT_EQ(result.program.err, c.err);
        EXPECT_EQ(result.program.status, c.status);
        EXPECT_EQ(result.log, c.log);
    }
}

// The simulator accepts only 5 of the 11 bytes, so the log holds exactly those 5 bytes (10 hex
// digits), and the command fails with status 1 rather than a libusb code.
TEST(Command, AControllerThatTakesPartOfTheImageIsAnError) {
    const auto result = run_simulated({"--short", "0=5"}, {"set", "a3", "1"});
    EXPECT_EQ(result.program.err, "error: the controller took 5 of 11 bytes\n");
    EXPECT_EQ(result.program.status, 1);
    EXPECT_EQ(result.log, Lines{"configurator - 0 0 0 1ccffe0101"});
}

// --- both: what must never reach the controller ------------------------------

TEST(CommandAndConfigure, RefuseImagesBeyondTheBufferAndBrokenImages) {
    // Both the command path ("-") and configure must reject these inputs before any transfer, so
    // every case expects an empty log.
    const std::string broken = bytes({0x1C, 0xCF, 0xFE, 0x01, 0x05, 0x00});
    const struct {
        const char* operation;
        std::string input;
        std::string err;
    } cases[] = {
        {"-", image_with_strings({4092}),
         "reading commands from stdin...\n"
         "error: the configuration image has 4097 bytes, more than the 4096 bytes the controller "
         "can take\n"},
        {"configure", image_with_strings({4000, 4000}),
         "reading from stdin...\n"
         "error: the configuration image has 8007 bytes, more than the 4096 bytes the controller "
         "can take\n"},
        {"-", broken,
         "reading commands from stdin...\n"
         "error: broken image: the input ends inside a binding record\n"},
        {"configure", broken,
         "reading from stdin...\n"
         "error: broken image: the input ends inside a binding record\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_simulated({}, {c.operation}, c.input);
        EXPECT_EQ(result.program.err, c.err);
        EXPECT_EQ(result.program.status, 1) << c.operation;
        EXPECT_EQ(result.log, Lines{}) << c.operation;
    }
}

// One string of 4091 gives 3 + 4093 = 4096 bytes, exactly the limit, so the whole image is sent
// unchanged.
TEST(Command, AnImageThatJustFitsTheBufferIsSent) {
    const std::string image = image_with_strings({4091});
    const auto result = run_simulated({}, {"-"}, image);
    EXPECT_EQ(result.program.status, 0);
    EXPECT_EQ(result.log, Lines{"configurator - 0 0 0 " + hex(image)});
}

// --- configure --------------------------------------------------------------

TEST(Configure, StoresTheImageFromAFileOrStandardInput) {
    // The same 11-byte image is fed on standard input in every case; it is read only when the
    // argument is "-" or missing, and the file case reports no stdin message.
    const TempDir dir;
    const std::string file = dir.write("set.bin", kSetImage);
    const struct {
        Lines args;
        std::string err;
    } cases[] = {
        {{"configure", file}, "Flashing configuration: 11 bytes...ok\n"},
        {{"configure", "-"}, "reading from stdin...\nFlashing configuration: 11 bytes...ok\n"},
        {{"configure"}, "reading from stdin...\nFlashing configuration: 11 bytes...ok\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_simulated({}, c.args, kSetImage);
        EXPECT_EQ(result.program.err, c.err);
        EXPECT_EQ(result.program.status, 0);
        // configure logs 3 in the field where command logs 0; the simulator's --stall and --short
        // options take that same number to pick which transfer to disturb.
        EXPECT_EQ(result.log, Lines{"configurator - 3 0 0 " + kSetHex});
    }
}

// Unlike command, configure ends with status 1 on every failure here, including the stall, instead
// of passing on the libusb result.
TEST(Configure, FailsUnlessTheControllerTakesTheWholeImage) {
    const struct {
        Lines sim_options;
        std::string err;
        Lines log;
    } cases[] = {
        {{"--short", "3=10"},
         "Flashing configuration: 11 bytes...failed!\n",
         {"configurator - 3 0 0 1ccffe01010000000801"}},
        {{"--stall", "3"},
         "Flashing configuration: 11 bytes...error: could not send usb control message: Pipe "
         "error\nfailed!\n",
         {"configurator - 3 0 0 -"}},
        {{"--start", "none"},
         "error: could not connect to vorlanex\n" + testing::kNothingAttachedHint,
         {}},
        {{"--start", "bootloader"},
         "error: could not connect to vorlanex\n" + testing::kInBootloaderHint,
         {}},
    };
    for (const auto& c : cases) {
        // Each case gets its own directory and file because the TempDir lives only for one
        // iteration of the loop.
        const TempDir dir;
        const auto result =
            run_simulated(c.sim_options, {"configure", dir.write("set.bin", kSetImage)});
        EXPECT_EQ(result.program.err, c.err);
        EXPECT_EQ(result.program.status, 1);
        EXPECT_EQ(result.log, c.log);
    }
}

// configure writes to a controller, so it never guesses between several;
// a serial number chooses one.
TEST(Configure, NeverGuessesBetweenControllers) {
    // The simulator is given two controllers, with serials AAA and BBB.
    const TempDir dir;
    const std::string file = dir.write("set.bin", kSetImage);
    const struct {
        Lines sim_options;
        Lines args;
        int status;
        std::string err;
        Lines log;
    } cases[] = {
        {{"--serial", "AAA", "--serial", "BBB"},
         {"configure", file},
         1,
         "error: 2 controllers are attached (2 running, 0 in a bootloader) and none is "
         "selected\n"
         "hint: choose one with -d usb:SERIAL (its serial number), or unplug the others; a "
         "controller in its bootloader has no serial number, so unplug the others to update "
         "it\n",
         {}},
        {{"--serial", "AAA", "--serial", "BBB"},
         {"-d", "usb:BBB", "configure", file},
         0,
         "Flashing configuration: 11 bytes...ok\n",
         {"configurator BBB 3 0 0 " + kSetHex}},
    };
    for (const auto& c : cases) {
        const auto result = run_simulated(c.sim_options, c.args);
        EXPECT_EQ(result.program.status, c.status) << c.args.front();
        EXPECT_EQ(result.program.err, c.err);
        EXPECT_EQ(result.log, c.log);
    }
}

// An image that convert could not write back as text reaches no controller:
// "F1: type Hello" cut after its binding refers to a text it does not hold.
TEST(Configure, AnImageThatRefersToWhatItDoesNotHoldIsNotSent) {
    const TempDir dir;
    const std::string cut =
        dir.write("cut.bin", std::string("\x1c\xcf\x20\x01\x01\x0c\0\0\0\0", 10));
    // The image is refused both through configure and when the file name is the only word, the
    // path that sends a script.
    for (const Lines& args : {Lines{"configure", cut}, Lines{cut}}) {
        const auto result = run_simulated({}, args);
        EXPECT_EQ(result.program.status, 1) << args.front();
        EXPECT_EQ(result.program.err,
                  "error: the configuration refers to text entry 0, which it does not hold\n");
        EXPECT_EQ(result.log, Lines{}) << args.front();
    }
}

TEST(Configure, AMissingFileIsReportedWithItsName) {
    const TempDir dir;
    // The name is relative and resolved in the temporary directory, so the message repeats it
    // exactly as given on the command line.
    const auto result = run_simulated({}, {"configure", "missing.conf"}, "", dir.path());
    EXPECT_EQ(result.program.err, "missing.conf: No such file or directory\n");
    EXPECT_EQ(result.program.status, 1);
    EXPECT_EQ(result.log, Lines{});
}

// Unlike the command path, where port e is accepted, a text configuration stored by configure may
// use only the ports it declares.
TEST(ConfigureText, StoresATextConfigurationButRefusesUndeclaredPorts) {
    const TempDir dir;
    const auto stored =
        run_simulated({}, {"configure", dir.write("a.conf", "set port a bit 3 1\n")});
    EXPECT_EQ(stored.program.err, "Flashing configuration: 11 bytes...ok\n");
    EXPECT_EQ(stored.program.status, 0);
    EXPECT_EQ(stored.log, Lines{"configurator - 3 0 0 " + kSetHex});

    const auto refused =
        run_simulated({}, {"configure", dir.write("e.conf", "set port e bit 0 1\n")});
    EXPECT_EQ(refused.program.status, 1);
    // Only the error prefix is checked, and the empty log shows that the refusal happens before
    // any transfer.
    EXPECT_TRUE(refused.program.err.starts_with("error: ")) << refused.program.err;
    EXPECT_EQ(refused.log, Lines{});
}

}  // namespace
}  // namespace vorlanex
