// The two faces of the controller and how the tool selects them.
#pragma once

#include <cstdint>

#include "device/link.h"
#include "config/config.h"
#include "device/protocol.h"
#include "usb/usb.h"

namespace vorlanex {

/// The controller's record of a selection is a text of its buffer size.
inline constexpr std::size_t kMaxSelectionLength = kMaxControllerText;

struct Devices {
    DeviceRecord vorlanex;  ///< the configurator
    DeviceRecord usbasp;    ///< the bootloader, never selected by serial number
};

/// Fills both records; the configurator's from the selection string (-d).
void prepare_devices(Devices& devices, const std::string& device);

/// Whether the selected configurator is attached; says so when it is not,
/// with the hint from what is attached.
bool configurator_reached(DeviceLink& link, DeviceRecord& configurator);
/// For an operation that writes to a controller, which must never guess:
/// true when a serial number selects the configurator or when at most one
/// controller is attached, in either face. Otherwise says what it found and
/// how to choose, and touches nothing.
bool one_controller_chosen(DeviceLink& link, Devices& devices);
/// The line for a bootloader that is not there or cannot be opened, and the
/// hint from what is attached.
void report_no_bootloader();

}  // namespace vorlanex
