// What the Intel HEX tests build their expectations from: flat images and
// the bytes of a text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "intelhex/intelhex.h"

namespace vorlanex {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct Placement {
    std::uint32_t address;
    Bytes bytes;
};

/// A flat image of 0xFF with the placed bytes at their addresses.
inline Bytes image_with(const std::vector<Placement>& placed) {
    Bytes image(IHEX_IMAGE_SIZE, 0xFF);
    for (const Placement& p : placed)
        std::copy(p.bytes.begin(), p.bytes.end(), image.begin() + p.address);
    return image;
}

/// A parameterised test's name: its case's own.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace vorlanex
