// What the firmware tests compare blocks with: the flash they leave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "files/firmware.h"

namespace vorlanex {

// What flash holds after the blocks, from address 0.
inline Bytes flash_of(const std::vector<FirmwareBlock>& blocks) {
    Bytes flash;
    for (const FirmwareBlock& block : blocks)
        flash.insert(flash.end(), block.bytes.begin(), block.bytes.end());
    return flash;
}

// `data` at `address`, erased flash around it, up to `length` bytes.
inline Bytes erased_with(std::size_t length, std::size_t address, const Bytes& data) {
    Bytes flash(length, 0xFF);
    std::copy(data.begin(), data.end(), flash.begin() + address);
    return flash;
}

}  // namespace vorlanex
