// Advice from the language's readers, as "hint: " messages that follow the
// lines they explain: the names that were probably meant when a word is
// none, and notes on statements that read but almost surely not as meant.
// Every such text is made here, so the command line and the page say the
// same thing.
#pragma once

#include <cstdint>
#include <string_view>

#include "strings/messages.h"

namespace vorlanex {

/// "did you mean RUNSTOP?" for a word that is no key specification, or where
/// the key names are listed when none is near. Nothing for a word that
/// starts like a number.
void hint_key_name(std::string_view word, Messages& messages);
/// "did you mean press?" for a word that is no keyword, or the keywords when
/// none is near.
void hint_keyword(std::string_view word, Messages& messages);
/// For a port that no declaration gave: the expansion that would. Nothing
/// for a word that starts with no letter.
void hint_port(std::string_view word, Messages& messages);
/// For a key prefix the parser refused: the key names near it, or, for a
/// statement with a colon in its text, where the colon leads.
void hint_key_prefix(std::string_view text, Messages& messages);

/// A note on words that follow all that a statement reads: `read` is what was
/// read, `ignored` the words left.
void note_ignored_words(std::string_view read, std::string_view ignored, Messages& messages);
/// A note on a bare number followed by a duration unit as a word of its own.
void note_unit_apart(std::string_view number, std::string_view unit, Messages& messages);
/// A note on a number that a byte field took modulo 256.
void note_byte_modulo(std::string_view word, std::int64_t value, Messages& messages);
/// A note on a duration past what its unit's field or 32 bits of
/// milliseconds hold; `ms` is what is kept.
void note_sleep_beyond(std::string_view word, std::uint32_t ms, Messages& messages);
/// A note on a plain number as a key prefix: it names a key of the matrix by
/// its code, which is not the key labelled with that digit.
void note_number_key_prefix(std::string_view text, std::uint8_t code, Messages& messages);

}  // namespace vorlanex
