// What is attached: every face of every controller on the bus, the lines
// that list them, and the one piece of advice that follows a failure to
// reach the controller, decided from what is attached.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "usb/usb.h"

namespace vorlanex {

enum class Face { Configurator, Bootloader };

/// One attached face of a controller, as the link found it.
struct AttachedFace {
    int bus = 0;
    int address = 0;
    Face face = Face::Configurator;
    std::optional<std::string> serial;
    int open_result = 0;  ///< 0 when it opens, else libusb's code
    /// A configurator's answer to the identification request: the text, or
    /// libusb's code.
    std::optional<std::string> identification;
    int identification_result = 0;
};
using Attached = std::vector<AttachedFace>;

/// "configurator" or "bootloader".
const char* face_name(Face face);
/// Both faces' IDs, configurator first.
std::span<const UsbIds> controller_ids();

/// Every attached face, sorted by bus and address; configurators that open
/// are asked for their identification when `identify` is set. Nothing is
/// said of single devices; `said` hears of a bus that cannot be listed.
Attached attached_controllers(bool identify, Messages& said);

/// The line of the listing for one face: bus/address, face, serial number
/// or "-", then its identification or why it cannot be opened.
std::string listing_line(const AttachedFace& attached);

/// The "hint: " line after a failure to reach the controller, from what is
/// attached: nothing, a bootloader alone, a face that cannot be opened,
/// several controllers; none when the one controller there opens fine.
std::optional<std::string> attachment_hint(const Attached& attached);

/// Looks at the bus and prints attachment_hint's line, if any. Every
/// operation calls this after its line that says it could not reach the
/// controller.
void print_attachment_hint();

}  // namespace vorlanex
