// The entry point's pieces: the texts the options print, the option parser
// and the dispatch of the sub-command words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlanex/operations.h"
#include "vorlanex/version.h"

namespace vorlanex {

void usage();
void version();
void keys();
/// Keeps the window of a tool started outside a command prompt open: a
/// notice on standard output, then a wait for a key. Nothing where the tool
/// runs in a command prompt (and on platforms whose terminal programs have no
/// window of their own).
void complain();

/// The -D argument: a number as strtoll with base 0 reads it, cut to 16 bits;
/// no number gives 0.
std::uint16_t parse_delay(const char* text);

/// The operation for the first word; `command` for every word that is no
/// sub-command. `pass_first_word` tells whether the operation gets the first
/// word too.
struct Dispatch {
    std::string_view word;
    Operation operation;
    bool pass_first_word;
    std::size_t min_words;  ///< fewer words: the usage text, status 1
    std::size_t max_words;  ///< more words: an error naming the first extra one
    const char* arguments;  ///< as the usage text shows them
};
inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);
const Dispatch& dispatch(std::string_view first_word);

/// The words of the sub-commands.
std::vector<std::string_view> sub_command_words();

/// The long forms of the options, as getopt_long knows them.
std::vector<std::string_view> long_option_names();

/// The whole program: options, then one operation; returns the exit status.
int run(int argc, char** argv);

}  // namespace vorlanex
