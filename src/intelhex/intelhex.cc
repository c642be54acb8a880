/*
 * Feeds Intel HEX text through a record state machine one character at a time and builds a flat
 * image of IHEX_IMAGE_SIZE bytes. ihex_read_byte tracks lines and colons, take_digit pairs hex
 * digits into bytes, and take_byte files each byte as count, address, type, data or checksum by
 * the HexState it arrives in. The checksum byte completes the record; end_complete_record verifies
 * it, and ihex_data_read stores data, marks the end of file or checks an extended address, whose
 * base then updates the reader. Each failure goes through fail, which keeps only the first; after
 * that every character is ignored. readhex drives the reader over the whole text and returns an
 * image or the error.
 */
#include "intelhex/intelhex.h"

#include <algorithm>
#include <cstdio>

namespace vorlanex {

namespace {

constexpr std::uint8_t TYPE_DATA = 0x00;
constexpr std::uint8_t TYPE_END_OF_FILE = 0x01;
constexpr std::uint8_t TYPE_EXTENDED_SEGMENT = 0x02;
constexpr std::uint8_t TYPE_EXTENDED_LINEAR = 0x04;
// Types 03, 05, 06 and 07 pass with only their checksum checked; a type above TYPE_LAST is dropped
// in take_byte.
constexpr std::uint8_t TYPE_LAST = 0x07;

// Later errors are discarded, so the one reported is the first; returning false lets callers write
// return fail(...).
bool fail(HexReader& reader, std::string reason, int line) {
    if (!reader.error) reader.error = HexError{std::move(reason), line};
    return false;
}

bool fail(HexReader& reader, std::string reason) {
    return fail(reader, std::move(reason), reader.record_line);
}

std::optional<std::uint8_t> hex_digit(std::uint8_t character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return std::nullopt;
}

std::uint8_t expected_checksum(const HexReader& reader) {
    // The sum wraps mod 256 and its negation is the two's complement: for :0300300002337A1E the
    // bytes 03+00+30+00+02+33+7A sum to 0xE2, and the checksum is 0x1E.
    unsigned sum =
        reader.length + (reader.address & 0xFF) + ((reader.address >> 8) & 0xFF) + reader.type;
    for (std::uint8_t i = 0; i < reader.length; ++i) sum += reader.data[i];
    return static_cast<std::uint8_t>(-sum);
}

std::uint16_t first_word(const HexReader& reader) {
    // Big-endian: data 0x12 0x34 gives 0x1234. ihex_data_read has already required two bytes.
    return static_cast<std::uint16_t>(reader.data[0] << 8 | reader.data[1]);
}

bool store_data(HexReader& reader) {
    // A data record with count 0 stores nothing and leaves lowest and end as they were.
    if (reader.length == 0) return true;
    // Wide enough that no segment, base and offset can wrap around into the image.
    const std::uint64_t first = std::uint64_t{reader.segment} * 16 + reader.address;
    const std::uint64_t end = first + reader.length;
    // A record that straddles the end reports the first address outside the image: first 0x1FFF0
    // with 32 bytes gives end 0x20010 and reports 0x20000.
    if (end > IHEX_IMAGE_SIZE) {
        char reason[80];
        std::snprintf(
            reason, sizeof reason, "data address 0x%llX is outside the %u KiB image",
            static_cast<unsigned long long>(std::max<std::uint64_t>(first, IHEX_IMAGE_SIZE)),
            static_cast<unsigned>(IHEX_IMAGE_SIZE / 1024));
        return fail(reader, reason);
    }
    // Records may repeat bytes, but two that give one address different
    // values make a firmware file whose flash nobody can tell.
    for (std::uint8_t i = 0; i < reader.length; ++i) {
        const std::size_t at = static_cast<std::size_t>(first) + i;
        // Bytes of this record before the clash are already stored, but the error discards the
        // whole image.
        if (reader.written[at] && reader.image[at] != reader.data[i]) {
            char reason[96];
            std::snprintf(reason, sizeof reason,
                          "data address 0x%zX is given again with another value", at);
            return fail(reader, reason);
        }
        reader.image[at] = reader.data[i];
        reader.written[at] = true;
    }
    // The casts are exact because end has been checked against IHEX_IMAGE_SIZE.
    reader.lowest = std::min(reader.lowest, static_cast<std::uint32_t>(first));
    reader.end = std::max(reader.end, static_cast<std::uint32_t>(end));
    return true;
}

void take_nibble(HexReader& reader, HexState next, std::uint8_t nibble) {
    reader.pending = nibble;
    reader.state = next;
}

// The second digit of a byte: what the byte is depends on where the record stands.
void take_byte(HexReader& reader, std::uint8_t byte) {
    switch (reader.state) {
        case HexState::CountLow:
            reader.line_length = byte;
            reader.state = HexState::AddressHighHigh;
            break;
        case HexState::AddressHighLow:
            // Clearing bits 0-15 drops the previous record's low byte, so the OR below lands on
            // zeros; bits 16-31 keep the last type 04 base.
            reader.address = (reader.address & 0xFFFF0000) | std::uint32_t{byte} << 8;
            reader.state = HexState::AddressLowHigh;
            break;
        case HexState::AddressLowLow:
            reader.address |= byte;
            reader.state = HexState::TypeHigh;
            break;
        case HexState::TypeLow:
            // The record is left in Idle, so its remaining digits are ignored and the next colon
            // has nothing to end.
            if (byte > TYPE_LAST) {
                reader.state = HexState::Idle;  // dropped up to the next colon
                break;
            }
            reader.type = byte;
            reader.state = HexState::DataHigh;
            break;
        case HexState::DataLow:
            // Once length equals line_length this byte is the checksum, at data[line_length]; with
            // count 0, the first byte after the type is the checksum.
            reader.data[reader.length] = byte;
            if (reader.length < reader.line_length) {
                ++reader.length;
                reader.state = HexState::DataHigh;
            } else {
                reader.state = HexState::Complete;
                // The record is handled as soon as its checksum arrives, and the reset to Idle
                // makes stray digits before the next colon count for nothing.
                ihex_end_read(reader);
            }
            break;
        default:
            break;
    }
}

void take_digit(HexReader& reader, std::uint8_t nibble) {
    // A high-nibble state keeps the digit and moves on; a low state falls to default, where
    // pending supplies the high nibble: digits 3 then A make 0x3A.
    switch (reader.state) {
        case HexState::Idle:
        case HexState::Complete:
            break;
        case HexState::CountHigh:
            take_nibble(reader, HexState::CountLow, nibble);
            break;
        case HexState::AddressHighHigh:
            take_nibble(reader, HexState::AddressHighLow, nibble);
            break;
        case HexState::AddressLowHigh:
            take_nibble(reader, HexState::AddressLowLow, nibble);
            break;
        case HexState::TypeHigh:
            take_nibble(reader, HexState::TypeLow, nibble);
            break;
        case HexState::DataHigh:
            take_nibble(reader, HexState::DataLow, nibble);
            break;
        default:
            take_byte(reader, static_cast<std::uint8_t>(reader.pending << 4 | nibble));
            break;
    }
}

void end_complete_record(HexReader& reader) {
    const bool checksum_ok = expected_checksum(reader) == reader.data[reader.length];
    if (!ihex_data_read(reader, reader.type, checksum_ok)) return;
    // Segment and linear base add: segment 0x1000 contributes 0x10000 on top of bits 16-31. The
    // next record's address bytes replace bits 0-15.
    if (reader.type == TYPE_EXTENDED_LINEAR)
        reader.address = (reader.address & 0xFFFF) | std::uint32_t{first_word(reader)} << 16;
    if (reader.type == TYPE_EXTENDED_SEGMENT) reader.segment = first_word(reader);
}

}  // namespace

void ihex_read_bytes(HexReader& reader, std::span<const std::uint8_t> characters) {
    for (const std::uint8_t character : characters) ihex_read_byte(reader, character);
}

void ihex_read_byte(HexReader& reader, std::uint8_t character) {
    if (reader.error) return;
    // last_line is taken before a newline advances line, so a newline belongs to the line it ends.
    reader.last_line = reader.line;
    if (character == '\n') {
        ++reader.line;
    } else if (character == ':') {
        // The record in progress is ended before record_line moves on, so a record cut short by
        // this colon is reported at its own line.
        ihex_end_read(reader);
        reader.state = HexState::CountHigh;
        reader.record_line = reader.last_line;
    } else if (const auto nibble = hex_digit(character)) {
        take_digit(reader, *nibble);
    }
}

void ihex_end_read(HexReader& reader) {
    if (reader.error) return;
    if (reader.state == HexState::Complete) {
        end_complete_record(reader);
    } else if (reader.state != HexState::Idle) {
        // Without its checksum nothing vouches for the bytes the record has.
        fail(reader, "record cut short before its checksum");
    }
    // Address and segment stay as they are, so the bases from types 02 and 04 carry over to later
    // records.
    reader.length = 0;
    reader.type = 0;
    reader.state = HexState::Idle;
}

bool ihex_data_read(HexReader& reader, std::uint8_t type, bool checksum_ok) {
    if (!checksum_ok) return fail(reader, "record checksum does not match");
    switch (type) {
        case TYPE_DATA:
            return store_data(reader);
        case TYPE_END_OF_FILE:
            // Records after the end of file are still read, and an error in them still fails the
            // whole text.
            reader.successful = true;
            return true;
        case TYPE_EXTENDED_SEGMENT:
        case TYPE_EXTENDED_LINEAR:
            // Bytes after the first two are accepted and ignored.
            if (reader.length < 2)
                return fail(reader, "extended address record without an address");
            return true;
        default:
            return true;
    }
}

HexResult readhex(std::span<const std::uint8_t> text) {
    HexReader reader;
    ihex_read_bytes(reader, text);
    ihex_end_read(reader);
    // Because fail keeps an earlier error, a missing end-of-file record is reported only when
    // nothing else failed, at the text's last line.
    if (!reader.successful) fail(reader, "no end-of-file record", reader.last_line);
    if (reader.error) return HexResult{std::nullopt, *reader.error};

    HexImage image;
    image.bytes = std::move(reader.image);
    image.start = reader.lowest;
    // The size spans from lowest to end, gaps included: data at 0x100-0x10F and 0x200-0x20F give
    // start 0x100 and size 0x110.
    image.size = reader.lowest == IHEX_NO_DATA ? 0 : reader.end - reader.lowest;
    return HexResult{std::move(image), {}};
}

}  // namespace vorlanex
