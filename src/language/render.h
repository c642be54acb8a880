// Configuration text: any Config written back as lines of the language.
//
// Key codes and values are written as numbers ("$3F: press $08"), every
// binding gets its "requires" line, and "type" texts are escaped so that the
// text reads back as the same bytes. The readable style writes what has a
// name by its name ("RUNSTOP: press RETURN"), durations in units ("sleep
// 1m30s") and no "requires 1x" that the reader assumes anyway; it reads back
// as the same configuration as the plain text does, and keeps besides a
// binding that needs no press.
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"
#include "strings/messages.h"

namespace vorlanex {

enum class TextStyle { Plain, Readable };

/// Appends the text of the whole configuration. False, with an "error: "
/// message, when a command refers to an entry beyond its table, names a port
/// that has no letter, a key has more commands than the reader takes for it,
/// a line would be longer than the reader takes, or the text would be longer
/// than `max_size` (possible only in a configuration read from an image);
/// `out` is then incomplete.
bool Config_print(const Config& config, std::string& out, Messages& messages,
                  std::size_t max_size = SIZE_MAX, TextStyle style = TextStyle::Plain);

void Expansion_print(const Expansion& expansion, std::string& out);
bool Binding_print(const Config& config, const Binding& binding, std::string& out,
                   Messages& messages, TextStyle style = TextStyle::Plain);
/// One command and its newline, without the key prefix.
bool Command_print(const Config& config, const Command& command, bool immediate, std::string& out,
                   Messages& messages, TextStyle style = TextStyle::Plain);
void Key_print(std::uint8_t key, std::string& out, TextStyle style = TextStyle::Plain);

}  // namespace vorlanex
