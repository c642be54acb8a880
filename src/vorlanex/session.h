// The values one run of the tool carries from its options to its operation.
#pragma once

#include <cstdint>
#include <string>

#include "device/devices.h"
#include "strings/strings.h"

namespace vorlanex {

struct Session {
    std::string device = "usb";  ///< selection string of the controller (-d)
    std::uint16_t delay = 0;     ///< milliseconds between commands (-D)
    Definitions definitions;     ///< symbol definitions; live until the process ends
    Devices devices;             ///< the two records, always made from `device`
    bool verify = false;         ///< update: read every written block back (--verify)
    bool force = false;          ///< update: write what does not look like firmware (--force)
    bool readable = false;       ///< convert: text with names and units (--readable)

    Session() { prepare_devices(devices, device); }
    /// Sets the selection string and the records made from it together, so
    /// that an operation (-i among the options too) never sees one without
    /// the other.
    void select_device(std::string selection) {
        device = std::move(selection);
        prepare_devices(devices, device);
    }
};

}  // namespace vorlanex
