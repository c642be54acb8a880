/*
 * Turns a firmware file's bytes into a Firmware, then into the 64-byte blocks sent to the
 * controller. load_firmware reads the file with a size cap chosen by its suffix. convert_firmware
 * then uses the name to choose between the Intel HEX reader and taking a .bin as it is, and
 * refuses any result without data. accept_firmware applies the content checks of
 * recognise_not_firmware, and `force` turns their error into a warning. plan_blocks cuts the
 * accepted image into blocks padded with 0xFF; messages gather in a Messages list, and only
 * load_firmware prints them.
 */
#include "files/firmware.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/image.h"
#include "intelhex/intelhex.h"
#include "strings/messages.h"
#include "strings/numbers.h"

namespace vorlanex {

namespace {

// A .bin file is the flash image itself, so it can hold no more than the
// flash; Intel HEX text may hold much more than the data it gives.
std::size_t read_limit(const std::string& path) {
    return ends_with(path, ".bin") ? IHEX_IMAGE_SIZE : kMaxTextInput;
}

std::optional<Firmware> convert_hex(const std::string& path, const Bytes& text, Messages& said) {
    HexResult result = readhex(text);
    // On failure the three lines give what was tried, the reader's line and reason, and the path
    // with the text of EINVAL.
    if (!result.image) {
        said.add("Trying to parse Intel HEX format...FAILED!");
        said.add(format("error: line %d: %s", result.error.line, result.error.reason.c_str()));
        said.add(format("%s: %s", printable(path).c_str(), std::strerror(EINVAL)));
        return std::nullopt;
    }
    HexImage& image = *result.image;
    said.add("Trying to parse Intel HEX format...OK");
    // A file without data gets its error instead.
    if (image.size != 0) {
        said.add(format("Parsed %d bytes starting at 0x%02X", static_cast<int>(image.size),
                        image.start));
    }
    // For a text without data, start is IHEX_NO_DATA and size is 0; convert_firmware refuses that
    // before end() would add them.
    return Firmware{std::move(image.bytes), image.start, image.size};
}

// The read limit has kept the file within the flash.
Firmware take_binary(Bytes bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    return Firmware{std::move(bytes), 0, size};
}

std::optional<Firmware> convert_by_name(const std::string& path, Bytes bytes, Messages& said) {
    // A name with neither suffix is refused here, before its content is looked at.
    if (ends_with(path, ".hex")) return convert_hex(path, bytes, said);
    if (ends_with(path, ".bin")) return take_binary(std::move(bytes));
    said.add("error: please supply firmware as a .bin or .hex file");
    return std::nullopt;
}

// Printable bytes and line ends only: a .conf, a README, Intel HEX text.
bool is_text(std::span<const std::uint8_t> file) {
    // all_of holds on an empty span, so an empty file counts as text.
    return std::all_of(file.begin(), file.end(), [](std::uint8_t byte) {
        return (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\r' || byte == '\t';
    });
}

bool looks_like_intel_hex(std::span<const std::uint8_t> file) {
    // Leading blanks and line ends are skipped, so the file passes when its first other character
    // is a colon; a file of only whitespace does not.
    const auto first = std::find_if(file.begin(), file.end(), [](std::uint8_t byte) {
        return byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n';
    });
    return first != file.end() && *first == ':';
}

// The controller starts at address 0, where its reset vector must jump to
// the program: a JMP (1001 010k kkkk 110k, stored low byte first) or an
// RJMP (1100 kkkk kkkk kkkk).
bool starts_with_jump(const Bytes& image) {
    if (image.size() < 2) return false;
    const std::uint8_t low = image[0];
    const std::uint8_t high = image[1];
    // JMP's first word 0x940C is stored as 0x0C 0x94: 0x0C & 0x0E is 0x0C and 0x94 & 0xFE is 0x94.
    // Erased flash, 0xFF 0xFF, matches neither form, so a .hex whose data begins above address 0
    // is refused.
    const bool jmp = (low & 0x0E) == 0x0C && (high & 0xFE) == 0x94;
    const bool rjmp = (high & 0xF0) == 0xC0;
    return jmp || rjmp;
}

FirmwareBlock make_block(const Firmware& firmware, std::uint32_t offset) {
    FirmwareBlock block;
    block.offset = offset;
    block.bytes.fill(0xFF);
    // A .bin image ends at end(), while a .hex image is IHEX_IMAGE_SIZE bytes long; taking the
    // smaller of the two keeps the copy inside both.
    const std::size_t held = std::min<std::size_t>(firmware.image.size(), firmware.end());
    if (offset < held) {
        // With end() 100: offset 0 copies 64 bytes, offset 64 copies 36 and leaves 28 at 0xFF, and
        // offset 128 copies none; transferred reads 0, 64 and 100.
        const std::size_t count = std::min<std::size_t>(kFirmwareBlockSize, held - offset);
        std::copy_n(firmware.image.begin() + offset, count, block.bytes.begin());
    }
    block.transferred = std::min(offset, firmware.end());
    return block;
}

}  // namespace

std::optional<Firmware> convert_firmware(const std::string& path, Bytes bytes, Messages& said) {
    auto firmware = convert_by_name(path, std::move(bytes), said);
    // An empty .bin and a .hex without data records both end here with size 0.
    if (firmware && firmware->size == 0) {
        said.add(format("error: no firmware data in %s", printable(path).c_str()));
        return std::nullopt;
    }
    return firmware;
}

std::optional<Firmware> load_firmware(const std::string& path) {
    // The cap is chosen from the name before any byte is read; a failed read returns none without
    // any conversion messages.
    auto bytes = read_input(path, read_limit(path), Dash::FileName);
    if (!bytes) return std::nullopt;
    Messages said;
    auto firmware = convert_firmware(path, std::move(*bytes), said);
    // The messages are printed whether or not the conversion succeeded.
    print(said);
    return firmware;
}

bool accept_firmware(const std::string& path, const Firmware& firmware, bool force,
                     Messages& said) {
    if (const auto refused = recognise_not_firmware(path, firmware)) {
        // With force the hint is dropped, and only the looks_like text is given, as a warning.
        if (!force) {
            said.add("error: " + refused->looks_like);
            said.add("hint: " + refused->meant);
            return false;
        }
        said.add("warning: " + refused->looks_like);
    }
    if (ends_with(path, ".bin")) said.add(format("Read %u bytes", firmware.size));
    return true;
}

std::optional<NotFirmware> recognise_not_firmware(const std::string& path,
                                                  const Firmware& firmware) {
    // A .bin file's image is the file itself.
    const std::span<const std::uint8_t> file = firmware.image;
    const std::string name = printable(path);
    // Only a .bin is checked for the configuration magic and for text; a .hex image has passed the
    // reader, so only the jump check applies to it.
    if (ends_with(path, ".bin")) {
        if (file.size() >= 2 && file[0] == CONFIG_MAGIC[0] && file[1] == CONFIG_MAGIC[1]) {
            return NotFirmware{
                name + " is a configuration image, not firmware",
                "a configuration goes to the controller with: vorlanex configure " + name};
        }
        // Text that looks like Intel HEX gets the renaming hint; any other text gets the configure
        // hint.
        if (is_text(file)) {
            if (looks_like_intel_hex(file)) {
                return NotFirmware{name + " is Intel HEX text, not a binary image",
                                   "name it .hex and run: vorlanex update NAME.hex"};
            }
            return NotFirmware{name + " is text, not firmware",
                               "a configuration text goes to the controller with: vorlanex "
                               "configure " +
                                   name};
        }
    }
    // A .hex image is always IHEX_IMAGE_SIZE bytes, so only a .bin shorter than two bytes fails
    // here on size alone.
    if (!starts_with_jump(firmware.image)) {
        return NotFirmware{
            name +
                " does not start with an AVR jump (the reset vector at address "
                "0), so it is no firmware for the controller",
            "if you are sure it is, write it anyway: vorlanex --force update " + name};
    }
    return std::nullopt;
}

std::vector<FirmwareBlock> plan_blocks(const Firmware& firmware) {
    std::vector<FirmwareBlock> blocks;
    // This is 64-bit, so adding a block cannot wrap. The loop gives ceil(end()/64) blocks plus
    // one: end() 100 gives offsets 0, 64 and 128.
    const std::uint64_t limit = std::uint64_t{firmware.end()} + kFirmwareBlockSize;
    for (std::uint64_t offset = 0; offset < limit; offset += kFirmwareBlockSize)
        blocks.push_back(make_block(firmware, static_cast<std::uint32_t>(offset)));
    return blocks;
}

}  // namespace vorlanex
