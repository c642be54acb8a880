#include "vorlanex/front_end.h"

#include <getopt.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/keys.h"
#include "platform/console.h"
#include "strings/messages.h"
#include "strings/numbers.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

// The sub-commands: their words, what they take, and their usage lines.
constexpr std::array<Dispatch, 4> kSubCommands = {{
    {"convert", convert, false, 0, 2, "[<infile>|-] [<outfile>|-]"},
    {"configure", configure, false, 0, 1, "[<infile>]"},
    {"update", update, false, 1, 2, "<firmware> [<config>]"},
    {"reset", reset, false, 0, 0, ""},
}};
constexpr Dispatch kCommand = {"", command, true, 0, kAnyNumber, ""};
constexpr std::array<const char*, 2> kOtherSynopses = {
    "vorlanex [<options>] <command>",
    "vorlanex [<options>] <script>|-",
};

// The options, each stated once: getopt's tables and the usage text are
// made from this one.
struct OptionSpec {
    int value;  ///< getopt's value: the short option's letter, or above kLongOnly
    const char* name;
    bool takes_argument;
    const char* help;
};
constexpr int kLongOnly = 256;
constexpr int kVerify = kLongOnly + 1;
constexpr int kForce = kLongOnly + 2;
constexpr int kReadable = kLongOnly + 3;
constexpr std::array<OptionSpec, 11> kOptions = {{
    {'v', "version", false, "print version information"},
    {'h', "help", false, "print this help text"},
    {'d', "device", true, "specify usb device (default: usb)"},
    {'D', "delay", true, "delay in ms between commands"},
    {'k', "keys", false, "list key names and synonyms"},
    {'p', "preserve", false, "deprecated as of version 1.5"},
    {'i', "identify", false, "request firmware identification via USB"},
    {'l', "list", false, "list the attached controllers"},
    {kVerify, "verify", false, "update: read the firmware back and compare"},
    {kForce, "force", false, "update: write a file that does not look like firmware"},
    {kReadable, "readable", false, "convert: text with key names and units"},
}};

bool has_short_form(const OptionSpec& spec) {
    return spec.value < kLongOnly;
}

std::string synopsis(const Dispatch& entry) {
    std::string line = "vorlanex [<options>] ";
    line += entry.word;
    if (*entry.arguments != '\0') line += ' ';
    return line + entry.arguments;
}

// The leading ':' makes a missing argument ':' and unknown options '?', so
// that report_option_error can tell them apart.
std::string short_options() {
    std::string letters = ":";
    for (const OptionSpec& spec : kOptions) {
        if (!has_short_form(spec)) continue;
        letters += static_cast<char>(spec.value);
        if (spec.takes_argument) letters += ':';
    }
    return letters;
}

std::vector<option> long_options() {
    std::vector<option> table;
    for (const OptionSpec& spec : kOptions) {
        table.push_back({spec.name, spec.takes_argument ? required_argument : no_argument, nullptr,
                         spec.value});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

const std::string kShortOptions = short_options();
const std::vector<option> kLongOptions = long_options();

}  // namespace

void version() {
    std::printf("Vorlanex v%s\n", kVersion);
    std::fputs(
        "Copyright (C) 2026 the vorlanex developers.\n"
        "Released under the MIT licence: you may use, change and share it freely.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n"
        "Programs the keyboard controller through libusb-1.0.\n",
        stdout);
}

void usage() {
    version();
    std::fputs("\nUsage:\n", stdout);
    for (const Dispatch& entry : kSubCommands) std::printf("      %s\n", synopsis(entry).c_str());
    for (const char* line : kOtherSynopses) std::printf("      %s\n", line);
    std::fputs("\n  Options:\n", stdout);
    for (const OptionSpec& spec : kOptions) {
        const std::string short_form =
            has_short_form(spec) ? format("-%c, ", static_cast<char>(spec.value)) : "    ";
        std::printf("           %s--%-9s: %s\n", short_form.c_str(), spec.name, spec.help);
    }
    std::fputs(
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
        "  See 'man vorlanex' for the language: every keyword with an example.\n",
        stdout);
}

void keys() {
    for (std::size_t code = 0; code < kNumMatrixKeys; ++code) {
        std::printf("$%02zX %2zu  ", code, code);
        const char* separator = " ";
        for (const std::string_view name : key_names(code)) {
            std::printf("%s%.*s", separator, static_cast<int>(name.size()), name.data());
            separator = ", ";
        }
        std::putchar('\n');
    }
}

void complain() {
    if (!started_outside_command_prompt()) return;
    std::fputs(
        "\n!THIS IS A COMMANDLINE APPLICTION, PLEASE RUN IT FROM A COMMAND PROMPT INSTEAD!\n\n",
        stdout);
    std::fflush(stdout);
    wait_for_key();
}

std::uint16_t parse_delay(const char* text) {
    return static_cast<std::uint16_t>(number_or_zero(text) & 0xFFFF);
}

namespace {

// The delay is taken as it always was; a value it does not hold as written
// gets a hint, so that a typo does not pass for a pause.
void hint_delay(const char* text, std::uint16_t delay) {
    const auto number = read_number(text, 0);
    if (number && number->value == delay) return;
    const std::string shown = printable(text);
    if (!number && delay == 0) {
        std::fprintf(stderr, "hint: -D '%s' is no number; the delay is 0 ms\n", shown.c_str());
    } else {
        std::fprintf(stderr, "hint: -D '%s' is beyond 0 to %u ms; the delay is %u ms\n",
                     shown.c_str(), static_cast<unsigned>(UINT16_MAX),
                     static_cast<unsigned>(delay));
    }
}

}  // namespace

namespace {

// The result of one option: go on, or end the program with a status.
struct OptionOutcome {
    bool ends;
    int status;
};

OptionOutcome handle_option(Session& session, int option) {
    switch (option) {
        case 'd':
            session.select_device(optarg);
            return {false, 0};
        case 'D':
            session.delay = parse_delay(optarg);
            hint_delay(optarg, session.delay);
            return {false, 0};
        case 'p':
            std::fputs(
                "hint: option --preserve is no longer needed and has been deprecated in v1.5\n",
                stderr);
            return {false, 0};
        case 'h':
            usage();
            return {true, 0};
        case 'v':
            version();
            return {true, 0};
        case 'k':
            keys();
            return {true, 0};
        case 'i':
            return {true, identify(session)};
        case 'l':
            return {true, list(session)};
        case kVerify:
            session.verify = true;
            return {false, 0};
        case kForce:
            session.force = true;
            return {false, 0};
        case kReadable:
            session.readable = true;
            return {false, 0};
        case '?':
        case ':':
            return {true, 1};  // report_option_error has written the diagnostic
        default:
            return {false, 0};
    }
}

const option* long_option_of(int value) {
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && entry.val == value) return &entry;
    }
    return nullptr;
}

// The short option at fault as messages show it: any byte may follow a "-".
std::string shown_option() {
    const char letter = static_cast<char>(optopt);
    return printable(std::string_view(&letter, 1));
}

// "--NAME" or "--NAME=VALUE" matches no long option, or several by their
// beginning.
void report_unknown_long_option(const char* program, std::string_view element) {
    std::string_view name = element.substr(2);
    name = name.substr(0, name.find('='));
    std::string matches;
    int count = 0;
    for (const option& entry : kLongOptions) {
        if (entry.name == nullptr || !std::string_view(entry.name).starts_with(name)) continue;
        matches += format(" '--%s'", entry.name);
        ++count;
    }
    const std::string shown = printable(element);
    if (count > 1) {
        std::fprintf(stderr, "%s: option '%s' is ambiguous; possibilities:%s\n", program,
                     shown.c_str(), matches.c_str());
    } else {
        std::fprintf(stderr, "%s: unrecognized option '%s'\n", program, shown.c_str());
    }
}

// The diagnostic of a failed option in GNU getopt's words, written here
// rather than by the C library (opterr is 0), whose words differ from one
// platform to the next. The option at fault: optopt for a short one, the
// element before optind for a long one (getopt_long has passed it).
void report_option_error(int result, int argc, char** argv) {
    const std::string shown_program = printable(argv[0]);
    const char* program = shown_program.c_str();
    const std::string_view element = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    const option* long_option = long_option_of(optopt);
    // MinGW's getopt_long also answers ':' for "--NAME=VALUE" where NAME
    // takes no argument; glibc's answers '?'.
    const bool refused_argument = long_option != nullptr && long_option->has_arg == no_argument;
    if (result == ':' && !refused_argument) {
        if (element.starts_with("--") && long_option != nullptr) {
            std::fprintf(stderr, "%s: option '--%s' requires an argument\n", program,
                         long_option->name);
        } else {
            std::fprintf(stderr, "%s: option requires an argument -- '%s'\n", program,
                         shown_option().c_str());
        }
    } else if (optopt == 0) {
        report_unknown_long_option(program, element);
    } else if (long_option != nullptr) {
        // A short option is never refused, so this is "--NAME=VALUE" for a
        // long option without argument.
        std::fprintf(stderr, "%s: option '--%s' doesn't allow an argument\n", program,
                     long_option->name);
    } else {
        std::fprintf(stderr, "%s: invalid option -- '%s'\n", program, shown_option().c_str());
    }
}

// Words past what an operation takes would otherwise be dropped without a
// word, and a configuration given after them never stored.
void report_extra_word(const Dispatch& entry, std::string_view word) {
    std::fprintf(stderr, "%s\nhint: usage: %s\n",
                 word_error(word, format("unexpected word after %.*s's arguments",
                                         static_cast<int>(entry.word.size()), entry.word.data()))
                     .c_str(),
                 synopsis(entry).c_str());
}

}  // namespace

std::vector<std::string_view> sub_command_words() {
    std::vector<std::string_view> words;
    for (const Dispatch& entry : kSubCommands) words.push_back(entry.word);
    return words;
}

std::vector<std::string_view> long_option_names() {
    std::vector<std::string_view> names;
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr) names.emplace_back(entry.name);
    }
    return names;
}

const Dispatch& dispatch(std::string_view first_word) {
    for (const Dispatch& entry : kSubCommands) {
        if (entry.word == first_word) return entry;
    }
    return kCommand;
}

int run(int argc, char** argv) {
    Session session;
    opterr = 0;
    for (;;) {
        const int option =
            getopt_long(argc, argv, kShortOptions.c_str(), kLongOptions.data(), nullptr);
        if (option == -1) break;
        if (option == '?' || option == ':') report_option_error(option, argc, argv);
        const OptionOutcome outcome = handle_option(session, option);
        if (outcome.ends) return outcome.status;
    }
    if (optind >= argc) {
        usage();
        complain();
        return 0;
    }
    const Words words(argv + optind, argv + argc);
    const Dispatch& entry = dispatch(words.front());
    const Words operands = entry.pass_first_word ? words : Words(words.begin() + 1, words.end());
    if (operands.size() < entry.min_words) {
        usage();
        return 1;
    }
    if (operands.size() > entry.max_words) {
        report_extra_word(entry, operands[entry.max_words]);
        return 1;
    }
    return entry.operation(session, operands);
}

}  // namespace vorlanex
