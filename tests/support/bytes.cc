/*
 * Builds byte strings for test inputs: literal lists, lower-case hex renderings, seeded
 * pseudo-random runs, and random images whose start is overwritten with a fixed four-byte jump,
 * which firmware_bytes lays over the output of random_bytes.
 */
#include "support/bytes.h"

#include <algorithm>
#include <random>

namespace vorlanex::testing {

std::string bytes(std::initializer_list<std::uint8_t> values) {
    return std::string(values.begin(), values.end());
}

std::string hex(std::string_view data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : data) {
        // Each byte gives two digits, high nibble first, so 0xA5 becomes "a5"; the unsigned char
        // loop variable keeps bytes above 0x7F from shifting in sign bits.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string result(size, '\0');
    // Only the low 8 bits of each 32-bit draw are kept, and mt19937 is fully specified, so one
    // seed and size always give the same bytes.
    for (char& byte : result) byte = static_cast<char>(generator() & 0xFF);
    return result;
}

std::string firmware_bytes(std::size_t size, unsigned seed) {
    std::string image = random_bytes(size, seed);
    // JMP 0x0068, as a real firmware's reset vector jumps past its table.
    const std::string jump = bytes({0x0C, 0x94, 0x34, 0x00});
    // Clamping to size keeps the image's length: a 2-byte image takes just the jump's first two
    // bytes.
    image.replace(0, std::min(size, jump.size()), jump, 0, std::min(size, jump.size()));
    return image;
}

const std::string kSetA3Image =
    bytes({0x1C, 0xCF, 0xFE, 0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x01, 0xFF});

}  // namespace vorlanex::testing
