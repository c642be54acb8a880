/*
 * Turns the simulator's command line into an Options value. parse_options runs getopt_long over
 * kLongOptions and hands each option to apply_option, which checks the option's text with
 * parse_count, parse_face or parse_fault and stores the result. Options about the N-th controller
 * are kept as Numbered entries and applied only after every controller has been named. That way a
 * controller number may come before the --serial that creates it. Any bad text prints a message
 * through complain and ends parsing with no Options and exit status 2.
 */
#include "sim/options.h"

#include <getopt.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "device/protocol.h"
#include "platform/timescale.h"

namespace vorlanex::sim {

void usage() {
    std::fputs(
        "Usage: vorlanex-sim [<options>] [--] <program> [<arguments>]\n"
        "Runs the program against emulated keyboard controllers (through umockdev) and\n"
        "exits with its exit status.\n"
        "\n"
        "  --start FACE          face at start: configurator (default), bootloader or none\n"
        "  --serial TEXT         add a controller with that serial number (repeatable)\n"
        "  --no-serial           add a controller without serial number (repeatable)\n"
        "                        (no --serial or --no-serial: one controller without)\n"
        "  --unopenable N        the N-th controller (from 1) cannot be opened\n"
        "  --in-bootloader N     the N-th controller starts in its bootloader\n"
        "  --no-access N         only root may open the N-th controller's device node (as\n"
        "                        without a udev rule); the program then runs as nobody\n"
        "  --restart-delay MS    from vanishing to coming back after a restart (300)\n"
        "  --time-scale N        run N times faster (1 to 100): the restart delay, and the\n"
        "                        program's waits through VORLANEX_TEST_TIMESCALE\n"
        "  --no-return           a controller that restarts never comes back\n"
        "  --return-as FACE      a controller that restarts comes back as this face\n"
        "  --vanish-after N      a controller vanishes for good once opened N times\n"
        "  --stall [FACE:]REQ    the face (default configurator) stalls vendor request REQ\n"
        "  --short [FACE:]REQ=N  it answers or takes at most N bytes of request REQ\n"
        "  --hang [FACE:]REQ     it never answers request REQ (the program's time-out runs)\n"
        "  --vanish [FACE:]REQ[=N] it answers request REQ, but vanishes for good once it\n"
        "                        has answered it N times (1)\n"
        "  --misread OFFSET      the bootloader reads the flash block at OFFSET back with\n"
        "                        its first byte inverted\n"
        "  --identification TEXT the identification text (default: \"vorlanex-sim\"\n"
        "                        and the serial number)\n"
        "  --log FILE            one line per vendor request received:\n"
        "                        FACE SERIAL|- REQUEST VALUE INDEX DATA-HEX|-\n"
        "  --log-times           begin each line of the log with the milliseconds from\n"
        "                        the start to the request\n"
        "  --flash FILE          write the first controller's flash there at the end\n"
        "  --show                tell on standard error what the controllers received\n"
        "  --help                this text\n",
        stdout);
}

namespace {

// Codes start at 1 and stay far below '?', which getopt_long returns for an unknown option or a
// missing argument. Such a return falls to apply_option's default case and ends parsing.
enum OptionCode {
    kStart = 1,
    kSerial,
    kNoSerial,
    kUnopenable,
    kInBootloader,
    kNoAccess,
    kRestartDelay,
    kTimeScale,
    kNoReturn,
    kReturnAs,
    kVanishAfter,
    kStall,
    kShort,
    kHang,
    kVanish,
    kMisread,
    kIdentification,
    kLog,
    kLogTimes,
    kFlash,
    kShow,
    kHelp,
};

// Twenty-two options plus the all-null entry that getopt_long needs to find the end of the table.
constexpr std::array<option, 23> kLongOptions = {{
    {"start", required_argument, nullptr, kStart},
    {"serial", required_argument, nullptr, kSerial},
    {"no-serial", no_argument, nullptr, kNoSerial},
    {"unopenable", required_argument, nullptr, kUnopenable},
    {"in-bootloader", required_argument, nullptr, kInBootloader},
    {"no-access", required_argument, nullptr, kNoAccess},
    {"restart-delay", required_argument, nullptr, kRestartDelay},
    {"time-scale", required_argument, nullptr, kTimeScale},
    {"no-return", no_argument, nullptr, kNoReturn},
    {"return-as", required_argument, nullptr, kReturnAs},
    {"vanish-after", required_argument, nullptr, kVanishAfter},
    {"stall", required_argument, nullptr, kStall},
    {"short", required_argument, nullptr, kShort},
    {"hang", required_argument, nullptr, kHang},
    {"vanish", required_argument, nullptr, kVanish},
    {"misread", required_argument, nullptr, kMisread},
    {"identification", required_argument, nullptr, kIdentification},
    {"log", required_argument, nullptr, kLog},
    {"log-times", no_argument, nullptr, kLogTimes},
    {"flash", required_argument, nullptr, kFlash},
    {"show", no_argument, nullptr, kShow},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
}};

// One digit of hub port each, so that their order on the bus is that of the options.
constexpr std::size_t kMaxControllers = 9;

// Always returns false, so callers can end with `return complain(...)` or `return value ||
// complain(...)`.
bool complain(const char* what, const char* text) {
    std::fprintf(stderr, "vorlanex-sim: %s: \"%s\"\n", what, text);
    return false;
}

// The copy gives strtoul a terminated string. Base 0 takes decimal, 0x hex and leading-0 octal, so
// "0x10" gives 16. "12a" fails on the trailing character, and "-1" fails on its sign instead of
// wrapping to a huge value.
std::optional<unsigned long> parse_count(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const unsigned long value = std::strtoul(copy.c_str(), &end, 0);
    if (copy.empty() || *end != '\0' || copy.front() == '-') return std::nullopt;
    return value;
}

// Only these two names are faces. The "none" of --start is handled by its caller.
std::optional<Face> parse_face(std::string_view text) {
    if (text == "configurator") return Face::Configurator;
    if (text == "bootloader") return Face::Bootloader;
    return std::nullopt;
}

// Whether the text of a fault option may, must or must not end in =COUNT.
enum class Count { Forbidden, Required, Optional };

// [FACE:]REQUEST[=COUNT]: the fault's face and request, and the count.
struct FaultText {
    Fault fault;
    // Set only when the text had an =COUNT part.
    std::optional<std::size_t> count;
};

// Splits at the first ':' and the first '=', so "bootloader:5=3" gives the bootloader face,
// request 5 and count 3. Without a colon, the face keeps Fault's own default.
std::optional<FaultText> parse_fault(std::string_view text, Count count_rule) {
    FaultText parsed;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const std::optional<Face> face = parse_face(text.substr(0, colon));
        if (!face) return std::nullopt;
        parsed.fault.face = *face;
        text.remove_prefix(colon + 1);
    }
    const std::size_t equals = text.find('=');
    const bool with_count = equals != std::string_view::npos;
    // Rejects a count where the rule forbids one, and a missing count where the rule requires one.
    // The optional rule passes both ways.
    if (with_count ? count_rule == Count::Forbidden : count_rule == Count::Required) {
        return std::nullopt;
    }
    // With no '=', equals is npos and substr keeps the whole rest. The request must fit in one
    // byte, 0 to 255.
    const std::optional<unsigned long> request = parse_count(text.substr(0, equals));
    if (!request || *request > 255) return std::nullopt;
    parsed.fault.request = static_cast<std::uint8_t>(*request);
    if (with_count) {
        const std::optional<unsigned long> count = parse_count(text.substr(equals + 1));
        if (!count) return std::nullopt;
        parsed.count = *count;
    }
    return parsed;
}

// The fault an option names; none when its text is no fault of that kind.
std::optional<Fault> fault_option(int code, std::string_view text) {
    // --short needs a count, --vanish may have one, and --stall and --hang take none.
    const Count count_rule = code == kShort    ? Count::Required
                             : code == kVanish ? Count::Optional
                                               : Count::Forbidden;
    std::optional<FaultText> parsed = parse_fault(text, count_rule);
    if (!parsed) return std::nullopt;
    Fault& fault = parsed->fault;
    fault.hang = code == kHang;
    if (code == kShort) fault.short_count = parsed->count;
    if (code == kVanish) {
        // A --vanish without a count vanishes after the first answer. An explicit 0 is refused.
        fault.vanish_after = parsed->count.value_or(1);
        if (*fault.vanish_after == 0) return std::nullopt;
    }
    return fault;
}

// An option about the N-th controller, applied once all are named.
struct Numbered {
    // One of kUnopenable, kInBootloader or kNoAccess.
    int code;
    // Counts from 1 and is never 0. Whether such a controller exists is checked only in
    // parse_options.
    unsigned long n;
};

// Stores one option and returns false after a message. For an unknown code, such as getopt's '?',
// it returns false without a message of its own, since getopt_long has already printed one.
// `argument` is null for options without an argument, and their cases never read it.
bool apply_option(Options& options, int code, const char* argument,
                  std::vector<Numbered>& numbered) {
    switch (code) {
        case kStart:
            // "none" clears the start face, so no controller is attached at the start.
            if (std::string_view(argument) == "none") {
                options.start.reset();
                return true;
            }
            // A later --start replaces an earlier one. An unknown face also leaves start empty,
            // but parsing stops there.
            options.start = parse_face(argument);
            return options.start || complain("unknown face", argument);
        case kSerial:
            // Each --serial or --no-serial adds one openable controller, in command-line order,
            // which is the order of the device list.
            options.controllers.push_back({argument, true});
            return true;
        case kNoSerial:
            options.controllers.push_back({std::nullopt, true});
            return true;
        case kUnopenable:
        case kInBootloader:
        case kNoAccess: {
            const std::optional<unsigned long> n = parse_count(argument);
            // Zero is refused here because numbers count from 1.
            if (!n || *n == 0) return complain("not a controller number", argument);
            numbered.push_back({code, *n});
            return true;
        }
        case kRestartDelay: {
            const std::optional<unsigned long> ms = parse_count(argument);
            // Up to one minute.
            if (!ms || *ms > 60000) return complain("not a delay in milliseconds", argument);
            options.restart_ms = static_cast<unsigned>(*ms);
            return true;
        }
        case kTimeScale: {
            const std::optional<unsigned long> scale = parse_count(argument);
            // A zero scale is refused because the simulation divides the restart delay by it.
            if (!scale || *scale == 0 || *scale > kMaxTimescale)
                return complain("not a time scale", argument);
            options.time_scale = static_cast<unsigned>(*scale);
            return true;
        }
        case kNoReturn:
            options.comes_back = false;
            return true;
        case kVanishAfter: {
            const std::optional<unsigned long> opens = parse_count(argument);
            if (!opens || *opens == 0 || *opens > 1000)
                return complain("not a number of opens", argument);
            options.vanish_after_opens = static_cast<unsigned>(*opens);
            return true;
        }
        case kReturnAs:
            options.return_as = parse_face(argument);
            return options.return_as || complain("unknown face", argument);
        case kStall:
        case kShort:
        case kHang:
        case kVanish: {
            const std::optional<Fault> fault = fault_option(code, argument);
            if (!fault) return complain("not a request", argument);
            // Faults accumulate in command-line order, so several may name the same request.
            options.faults.push_back(*fault);
            return true;
        }
        // A misread is kept as a bootloader fault on the flash-read request that carries the
        // offset. No upper bound is checked.
        case kMisread: {
            const std::optional<unsigned long> offset = parse_count(argument);
            if (!offset) return complain("not a flash offset", argument);
            Fault fault;
            fault.face = Face::Bootloader;
            fault.request = USBASP_READFLASH;
            fault.misread_offset = *offset;
            options.faults.push_back(fault);
            return true;
        }
        case kIdentification:
            options.identification = argument;
            return true;
        case kLog:
            options.log_file = argument;
            return true;
        case kLogTimes:
            options.log_times = true;
            return true;
        case kFlash:
            options.flash_file = argument;
            return true;
        case kShow:
            options.show = true;
            return true;
        default:
            return false;
    }
}

}  // namespace

// exit_status stays 2 for every failure and becomes 0 only for --help. Setting optind to 1 starts
// the scan at argv[1].
std::optional<Options> parse_options(int argc, char** argv, int& exit_status) {
    Options options;
    std::vector<Numbered> numbered;
    exit_status = 2;
    optind = 1;
    // "+": the options end at the program's name, so that its own options stay its own.
    for (int code; (code = getopt_long(argc, argv, "+", kLongOptions.data(), nullptr)) != -1;) {
        // --help prints and stops at once, even when later options are bad.
        if (code == kHelp) {
            usage();
            exit_status = 0;
            return std::nullopt;
        }
        if (!apply_option(options, code, optarg, numbered)) return std::nullopt;
    }
    // The default controller is added before the numbered options are checked, so "--in-bootloader
    // 1" alone refers to it.
    if (options.controllers.empty()) options.controllers.push_back({});
    if (options.controllers.size() > kMaxControllers) {
        std::fprintf(stderr, "vorlanex-sim: at most %zu controllers\n", kMaxControllers);
        return std::nullopt;
    }
    for (const Numbered& entry : numbered) {
        // "--no-access 3" with two controllers fails here. Repeating a number only sets the same
        // flag again.
        if (entry.n > options.controllers.size()) {
            std::fprintf(stderr, "vorlanex-sim: there is no controller %lu\n", entry.n);
            return std::nullopt;
        }
        // n is 1-based, and the check above keeps n - 1 inside the vector.
        ControllerSetup& setup = options.controllers[entry.n - 1];
        if (entry.code == kUnopenable) setup.openable = false;
        if (entry.code == kInBootloader) setup.in_bootloader = true;
        if (entry.code == kNoAccess) {
            setup.accessible = false;
            // Any inaccessible node makes the program run unprivileged, so that the node's
            // root-only mode takes effect.
            options.unprivileged = true;
        }
    }
    // optind now points at the first operand, past any "--". The program's name and arguments are
    // everything from there.
    options.program.assign(argv + optind, argv + argc);
    if (options.program.empty()) {
        std::fputs("vorlanex-sim: no program to run (--help tells more)\n", stderr);
        return std::nullopt;
    }
    return options;
}

}  // namespace vorlanex::sim
