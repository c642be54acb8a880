// Texts whose definitions once cost quadratic time, made at any size: the
// parser's tests check what they give, the convert benchmark how it grows.
#pragma once

#include <string>

#include "strings/messages.h"

namespace vorlanex::testing {

/// N chained definitions, K0 = K1 to K(N-1) = F1, and N lines that use the
/// head of the chain as their key.
inline std::string chained_keys(int lines) {
    std::string text;
    for (int i = 0; i + 1 < lines; ++i) text += format("K%d = K%d\n", i, i + 1);
    text += format("K%d = F1\n", lines - 1);
    for (int i = 0; i < lines; ++i) text += "K0: requires 1\n";
    return text;
}

/// A symbol of 16 384 words, doubled up from one, and N lines that use it;
/// the text is refused once its lines have spent what its length allows.
inline std::string fan_out(int lines) {
    std::string text = "W0 = x\n";
    for (int i = 1; i <= 14; ++i) text += format("W%d = W%d W%d\n", i, i - 1, i - 1);
    for (int i = 0; i < lines; ++i) text += "set a1 1 W14\n";
    return text;
}

}  // namespace vorlanex::testing
