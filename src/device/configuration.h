// Storing a configuration in the controller: configure, and update, which
// stores the configuration back after the new firmware is in.
#pragma once

#include "device/link.h"
#include "files/files.h"

namespace vorlanex {

/// Stores the image as the controller's configuration (request 3), with its
/// progress line; true when the controller took all of it.
bool store_configuration(DeviceLink& link, DeviceRecord& configurator, const Bytes& image);

}  // namespace vorlanex
