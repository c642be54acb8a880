/*
 * Builds one JSON object from the tool's tables by hand: each section function returns one
 * complete JSON value as text, and tables_json joins them under fixed keys, one key per line.
 * Every string value passes through append_json_string, and numbers go in through format. Each
 * array or object starts as its opening bracket alone, so a size above 1 means an entry is already
 * there and the next one needs a comma first. No state is shared between the calls.
 */
#include "tables/tables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "config/config.h"
#include "config/image.h"
#include "files/firmware.h"
#include "intelhex/intelhex.h"
#include "language/commands.h"
#include "language/keys.h"
#include "language/parser.h"
#include "strings/messages.h"
#include "usb/errors.h"
#include "device/devices.h"
#include "device/protocol.h"
#include "files/files.h"

namespace vorlanex {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += format("\\u%04x", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

std::string string_array(const std::vector<std::string_view>& words) {
    std::string out = "[";
    for (const std::string_view word : words) {
        // Each entry adds at least its two quotes, so the size passes 1 after the first one.
        if (out.size() > 1) out += ',';
        append_json_string(out, word);
    }
    return out + "]";
}

// The names of each key code as --keys lists them: its name, then its
// synonyms, each once.
std::string keys_json() {
    std::string out = "[";
    for (std::size_t code = 0; code < kNumMatrixKeys; ++code) {
        std::vector<std::string_view> names;
        // Only a name's first occurrence is kept, in the order key_names gives them; a synonym
        // equal to an earlier name is dropped.
        for (const std::string_view name : key_names(code)) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        if (code > 0) out += ',';
        out += format("{\"code\":%zu,\"names\":%s}", code, string_array(names).c_str());
    }
    return out + "]";
}

// The slots: the first code past the matrix, the last slot, and the slots
// that have names (UNLOCKED, LOCKED) with their codes.
std::string slots_json() {
    std::string named = "[";
    for (const Symbol& symbol : symbols) {
        // Matrix keys are already listed under "keys"; only codes past them count as slots.
        if (symbol.code < kNumMatrixKeys) continue;
        if (named.size() > 1) named += ',';
        named += format("{\"code\":%u,\"name\":", unsigned{symbol.code});
        append_json_string(named, symbol.name);
        named += '}';
    }
    // `named` is left without its closing bracket; the "]" in this format closes it, so an empty
    // list still comes out as [].
    return format("{\"first\":%zu,\"last\":%u,\"named\":%s]}", kNumMatrixKeys,
                  KEY_EXPANSION - 1U, named.c_str());
}

std::vector<std::string_view> duration_units() {
    std::vector<std::string_view> units;
    for (const DurationUnit& unit : kDurationUnits) units.push_back(unit.suffix);
    return units;
}

// The faces' IDs, and the requests each understands, by name: the page
// follows an update's steps by the requests it sees.
std::string usb_ids() {
    // Each constant is widened with unsigned{} so the variadic argument matches its %u.
    return format(
        "{\"configurator\":{\"vendorId\":%u,\"productId\":%u,\"requests\":{\"run\":%u,"
        "\"identify\":%u,\"configure\":%u,\"bootloader\":%u,\"reset\":%u}},"
        "\"bootloader\":{\"vendorId\":%u,\"productId\":%u,\"requests\":{\"connect\":%u,"
        "\"disconnect\":%u,\"readFlash\":%u,\"writeFlash\":%u}}}",
        unsigned{kConfiguratorVendorId}, unsigned{kConfiguratorProductId}, unsigned{REQUEST_RUN},
        unsigned{REQUEST_IDENTIFY}, unsigned{REQUEST_CONFIGURE}, unsigned{REQUEST_BOOTLOADER},
        unsigned{REQUEST_RESET}, unsigned{kBootloaderVendorId}, unsigned{kBootloaderProductId},
        unsigned{USBASP_CONNECT}, unsigned{USBASP_DISCONNECT}, unsigned{USBASP_READFLASH},
        unsigned{USBASP_WRITEFLASH});
}

std::string limits() {
    // The size_t limits use %zu; the others are widened to unsigned for %u.
    return format(
        "{\"tableEntries\":%zu,\"commandsPerBinding\":%zu,\"controllerImage\":%zu,"
        "\"lineLength\":%zu,\"imageString\":%zu,\"selectionLength\":%zu,\"firmwareImage\":%u,"
        "\"firmwareBlock\":%u,\"textInput\":%zu}",
        kMaxTableEntries, kMaxCommandsPerBinding, kMaxControllerImage, kMaxLineLength,
        kMaxImageString, kMaxSelectionLength, unsigned{IHEX_IMAGE_SIZE},
        unsigned{kFirmwareBlockSize}, kMaxTextInput);
}

std::string libusb_errors() {
    std::string out = "{";
    // Keyed by libusb's name, in the table's order, so the page can look up a code's number and
    // text by name.
    for (const LibusbError& error : kLibusbErrors) {
        if (out.size() > 1) out += ',';
        append_json_string(out, error.name);
        out += format(":{\"code\":%d,\"text\":", error.code);
        append_json_string(out, error.text);
        out += '}';
    }
    return out + "}";
}

}  // namespace

std::string tables_json() {
    // The keys always appear in this order, each on its own line, and the text ends with a
    // newline.
    return "{\n \"keywords\": " + string_array(all_keywords()) + ",\n \"keys\": " + keys_json() +
           ",\n \"slots\": " + slots_json() + ",\n \"durationUnits\": " + string_array(duration_units()) +
           ",\n \"usb\": " + usb_ids() + ",\n \"limits\": " + limits() +
           ",\n \"libusbErrors\": " + libusb_errors() + "\n}\n";
}

}  // namespace vorlanex
