// Messages as data.
//
// The readers of the language and of images say what is wrong by adding
// messages here; the operation that called them decides where they go: the
// command line writes them to standard error, an editor can show each one at
// its line. Each message is a whole line as it is printed, without its line
// end, in the order in which it arose.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The C99 printf that every build uses (MinGW's, not the older one of
// Windows' own runtime), for the compiler's check of the formats.
#ifdef __MINGW_PRINTF_FORMAT
#define VORLANEX_PRINTF __MINGW_PRINTF_FORMAT
#else
#define VORLANEX_PRINTF printf
#endif

namespace vorlanex {

/// What a message is to its reader. Hints ("hint: ...") are advice added
/// after the lines they explain: how to go on, the name that was probably
/// meant, or a statement that reads but almost surely not as intended.
enum class Severity { Error, Warning, Info, Hint };

struct Message {
    int line = 0;  ///< the line of the input it belongs to; 0 when none
    std::string text;
    Severity severity = Severity::Info;
    /// A "did you mean" hint's word as the input has it, and the names it
    /// offers in its place: what an editor offers as a quick fix.
    std::string word;
    std::vector<std::string> replacements;
};

class Messages {
  public:
    /// Adds the message, stamped with the current line.
    void add(std::string text);
    /// Adds the message and answers false, so that a failure is one line.
    bool fail(std::string text);
    /// Adds "error: line N: WHAT" for the current line and answers false.
    bool fail_at_line(std::string_view what);
    /// Adds "hint: WHAT".
    void hint(std::string_view what);
    /// Adds "hint: WHAT", which offers `replacements` for `word`.
    void suggest(std::string_view what, std::string_view word,
                 const std::vector<std::string_view>& replacements);
    /// Adds "hint: line N: WHAT" for the current line ("hint: WHAT" outside
    /// any line): a note on a statement that reads, but hardly as meant.
    void note_at_line(std::string_view what);
    /// Moves the hints added since the first `from` messages behind the other
    /// messages added since, keeping the order within both, so that advice
    /// follows every line it explains.
    void hints_last(std::size_t from);
    /// Removes every hint added since the first `from` messages.
    void drop_hints(std::size_t from);
    /// Later messages belong to this line of the input (0: to none).
    void set_line(int line) { line_ = line; }

    int line() const { return line_; }
    const std::vector<Message>& list() const { return list_; }
    bool empty() const { return list_.empty(); }
    /// All messages, each with its line end, as they are printed.
    std::string joined() const;

  private:
    std::vector<Message> list_;
    int line_ = 0;
};

/// The severity a message's text begins with ("error", "warning", "hint: ").
Severity severity_of(std::string_view text);
/// "error", "warning", "hint" or "info", as the page marks a message.
const char* severity_name(Severity severity);

/// Writes every message, each with its line end, to `out`.
void print(const Messages& messages, std::FILE* out = stderr);

/// printf into a string.
[[gnu::format(VORLANEX_PRINTF, 1, 2)]] std::string format(const char* format, ...);

/// The word as messages quote it: in single quotes, with every byte that a
/// terminal could take for something else (C0 and C1 controls, DEL, bytes of
/// invalid UTF-8) written as \xNN, since words come from files that anybody
/// may have written. Names in any script stay as they are.
std::string quote(std::string_view word);
/// The same escapes without the quotes, for names that messages print bare.
std::string printable(std::string_view text);

/// "error: 'WORD': WHAT", the shape of most messages about one word.
std::string word_error(std::string_view word, std::string_view what);

}  // namespace vorlanex
