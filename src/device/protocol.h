// What the controller understands on the wire: the USB IDs of its two faces
// and the vendor requests of each. Only constants, so that the simulated
// controller can share them without linking the tool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config.h"

namespace vorlanex {

/// The configurator's USB IDs (the controller in normal operation).
inline constexpr std::uint16_t kConfiguratorVendorId = 0x1209;
inline constexpr std::uint16_t kConfiguratorProductId = 0x7661;
/// The USBasp-compatible bootloader's.
inline constexpr std::uint16_t kBootloaderVendorId = 0x16C0;
inline constexpr std::uint16_t kBootloaderProductId = 0x05DC;

// The configurator.
inline constexpr std::uint8_t REQUEST_RUN = 0;       ///< OUT image: run its commands now
inline constexpr std::uint8_t REQUEST_IDENTIFY = 2;  ///< IN: identification text
inline constexpr std::uint8_t REQUEST_CONFIGURE =
    3;  ///< OUT image: store it; two 0 bytes deactivate
inline constexpr std::uint8_t REQUEST_BOOTLOADER = 4;  ///< restart into the bootloader
inline constexpr std::uint8_t REQUEST_RESET = 7;       ///< restart

// The USBasp-compatible bootloader.
inline constexpr std::uint8_t USBASP_CONNECT = 1;
inline constexpr std::uint8_t USBASP_DISCONNECT = 2;  ///< start the firmware
inline constexpr std::uint8_t USBASP_READFLASH = 4;   ///< IN: 64 bytes from offset wIndex << 16 | wValue
inline constexpr std::uint8_t USBASP_WRITEFLASH = 6;  ///< 64 bytes at offset wIndex << 16 | wValue

/// The identification reply: NUL-terminated text within this many bytes.
inline constexpr std::size_t kIdentificationSize = 64;

/// The controller receives an image into its buffer.
inline constexpr std::size_t kMaxControllerImage = kControllerBufferSize;

}  // namespace vorlanex
