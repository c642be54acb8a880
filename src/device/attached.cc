/*
 * Finds the controller's attached faces on the bus and turns them into listing lines and into the
 * one hint that follows a failure to reach it. attached_controllers asks usb_list for both ID
 * pairs, converts each device it returns with face_of, and sorts the result by bus and address.
 * listing_line and attachment_hint work only from those AttachedFace values. The configurator's
 * query carries the identification request only when identify is set.
 */
#include "device/attached.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "device/protocol.h"
#include "strings/messages.h"

namespace vorlanex {

namespace {

// The order matters: face_of treats a device whose IDs equal the first entry as the configurator
// and any other as the bootloader, and controller_ids hands out this array as configurator first.
constexpr std::array<UsbIds, 2> kFaceIds = {{
    {kConfiguratorVendorId, kConfiguratorProductId},
    {kBootloaderVendorId, kBootloaderProductId},
}};

std::array<UsbQuery, 2> queries(bool identify) {
    // Without identify, neither query carries a request and both have a reply size of 0. The
    // bootloader's query never carries one.
    UsbQuery configurator{kFaceIds[0], std::nullopt, 0};
    if (identify) {
        configurator.request = REQUEST_IDENTIFY;
        configurator.reply_size = kIdentificationSize;
    }
    return {configurator, UsbQuery{kFaceIds[1], std::nullopt, 0}};
}

// The firmware sends NUL-terminated text; a reply without a 0 byte ends
// where the reply ends.
std::string identification_text(const std::vector<std::uint8_t>& reply) {
    // A reply with no 0 byte makes find return end, so the whole reply becomes the text.
    const auto end = std::find(reply.begin(), reply.end(), 0);
    return printable(std::string(reply.begin(), end));
}

AttachedFace face_of(const UsbAttached& device) {
    AttachedFace face;
    face.bus = device.bus;
    face.address = device.address;
    face.face = device.ids == kFaceIds[0] ? Face::Configurator : Face::Bootloader;
    face.serial = device.serial;
    face.open_result = device.open_result;
    face.identification_result = device.reply_result;
    // The text is kept only for a positive result. A zero or negative result leaves identification
    // empty, and state_of then falls back to the result code.
    if (device.reply_result > 0) face.identification = identification_text(device.reply);
    return face;
}

// What the listing says of a face after its serial number.
std::string state_of(const AttachedFace& attached) {
    // The checks run in order: an open failure wins, then the bootloader (which is never
    // identified), then the text, then a negative code. A result of 0, as when no identification
    // was asked, gives the bare "sent no identification".
    if (attached.open_result != 0)
        return format("cannot be opened: %s", usb_error_text(attached.open_result));
    if (attached.face == Face::Bootloader) return "ready for a firmware update";
    if (attached.identification) return *attached.identification;
    if (attached.identification_result < 0)
        return format("sent no identification: %s", usb_error_text(attached.identification_result));
    return "sent no identification";
}

// Why the face that cannot be opened cannot, and what mends it.
std::string open_hint(const AttachedFace& unopened) {
    // usb_open_hint may supply a fix for this error code. Otherwise the generic line names the
    // face by bus and address in the listing's form.
    if (auto fix = usb_open_hint(unopened.open_result, kFaceIds)) return *fix;
    return format(
        "hint: the controller at %03d/%03d is attached but cannot be opened: %s (see "
        "vorlanex --list)",
        unopened.bus, unopened.address, usb_error_text(unopened.open_result));
}

}  // namespace

const char* face_name(Face face) {
    return face == Face::Configurator ? "configurator" : "bootloader";
}

std::span<const UsbIds> controller_ids() {
    return kFaceIds;
}

Attached attached_controllers(bool identify, Messages& said) {
    const auto wanted = queries(identify);
    Attached found;
    for (const UsbAttached& device : usb_list(wanted, said)) found.push_back(face_of(device));
    // Sorting makes the listing order, and which unopened face attachment_hint names, independent
    // of the order usb_list returns devices.
    std::sort(found.begin(), found.end(), [](const AttachedFace& a, const AttachedFace& b) {
        return std::pair(a.bus, a.address) < std::pair(b.bus, b.address);
    });
    return found;
}

std::string listing_line(const AttachedFace& attached) {
    // %03d pads both numbers: bus 1, address 12 gives "001/012".
    return format("%03d/%03d %s %s %s", attached.bus, attached.address, face_name(attached.face),
                  attached.serial ? printable(*attached.serial).c_str() : "-",
                  state_of(attached).c_str());
}

std::optional<std::string> attachment_hint(const Attached& attached) {
    // Each case ends the search: none attached, then the first face that cannot be opened, then a
    // count of faces, then a lone bootloader. For example, a bootloader plus a configurator that
    // opens gives "2 controllers are attached".
    if (attached.empty()) return "hint: no controller is attached (see vorlanex --list)";
    const auto unopened = std::find_if(attached.begin(), attached.end(),
                                       [](const AttachedFace& a) { return a.open_result != 0; });
    if (unopened != attached.end()) return open_hint(*unopened);
    if (attached.size() > 1) {
        return format(
            "hint: %zu controllers are attached: choose one with -d usb:SERIAL "
            "(vorlanex --list shows their serial numbers)",
            attached.size());
    }
    if (attached.front().face == Face::Bootloader) {
        return "hint: the controller is in its bootloader: \"vorlanex reset\" starts its "
               "firmware, \"vorlanex update FIRMWARE\" writes a new one";
    }
    return std::nullopt;
}

void print_attachment_hint() {
    // Messages about a bus that cannot be listed land here and are never printed, so only the hint
    // line reaches stderr.
    Messages unsaid;
    if (const auto hint = attachment_hint(attached_controllers(false, unsaid)))
        std::fprintf(stderr, "%s\n", hint->c_str());
}

}  // namespace vorlanex
