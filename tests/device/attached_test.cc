/*
 * Pins the advice given when the controller cannot be reached, and the one-line listing of each
 * attached face, against fixed text. Small helpers build AttachedFace values: every one starts as
 * a configurator on bus 1, and each helper changes one field. Each table row feeds attachment_hint
 * or listing_line and carries a name, so a failing row is reported by it.
 */
#include "device/attached.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>

namespace vorlanex {
namespace {

// Every face built here sits on bus 1, so places print as 001/NNN. The open result keeps its
// default, which the identified face at 001/002 shows reads as openable.
AttachedFace configurator(int address, std::optional<std::string> serial = std::nullopt) {
    AttachedFace face;
    face.bus = 1;
    face.address = address;
    face.serial = std::move(serial);
    return face;
}

AttachedFace bootloader(int address) {
    AttachedFace face = configurator(address);
    face.face = Face::Bootloader;
    return face;
}

// The face is taken by value, so a row can wrap any other helper's result, as in
// unopenable(bootloader(3), ...).
AttachedFace unopenable(AttachedFace face, int error) {
    face.open_result = error;
    return face;
}

// One piece of advice for every failure to reach the controller, from what is
// attached; a face that cannot be opened outweighs the others, since nothing
// else helps before it is mended.
TEST(AttachmentHint, FollowsWhatIsAttached) {
    const std::string bootloader_hint =
        "hint: the controller is in its bootloader: \"vorlanex reset\" starts its firmware, "
        "\"vorlanex update FIRMWARE\" writes a new one";
    const struct {
        const char* name;
        Attached attached;
        std::optional<std::string> hint;
    } cases[] = {
        {"nothing", {}, "hint: no controller is attached (see vorlanex --list)"},
        {"one configurator", {configurator(2, "A")}, std::nullopt},
        {"one bootloader", {bootloader(2)}, bootloader_hint},
        {"several",
         {configurator(2, "A"), bootloader(3), configurator(4, "B")},
         "hint: 3 controllers are attached: choose one with -d usb:SERIAL (vorlanex --list shows "
         "their serial numbers)"},
        {"no permission",
         {configurator(2), unopenable(bootloader(3), LIBUSB_ERROR_ACCESS)},
         usb_open_hint(LIBUSB_ERROR_ACCESS, controller_ids())},
        {"busy",
         {unopenable(configurator(7), LIBUSB_ERROR_BUSY)},
         "hint: the controller at 001/007 is attached but cannot be opened: Resource busy (see "
         "vorlanex --list)"},
    };
    // In the no-permission row, face 3's access error decides the hint even though face 2 opens.
    // Its expected text comes from usb_open_hint rather than being written out here, so the row
    // follows that function.
    for (const auto& c : cases) EXPECT_EQ(attachment_hint(c.attached), c.hint) << c.name;
}

TEST(ListingLine, NamesThePlaceTheFaceTheSerialAndTheState) {
    // One face answers with an identification and one fails to identify with a pipe error, so both
    // the reply and the failure text reach the listing. A face without a serial prints a dash in
    // its place.
    AttachedFace identified = configurator(2, "SN1");
    identified.identification = "vorlanex 1.6";
    AttachedFace silent = configurator(3);
    silent.identification_result = LIBUSB_ERROR_PIPE;
    const struct {
        AttachedFace face;
        std::string line;
    } cases[] = {
        {identified, "001/002 configurator SN1 vorlanex 1.6"},
        {silent, "001/003 configurator - sent no identification: Pipe error"},
        {bootloader(4), "001/004 bootloader - ready for a firmware update"},
        {unopenable(configurator(5), LIBUSB_ERROR_ACCESS),
         "001/005 configurator - cannot be opened: Access denied (insufficient permissions)"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing_line(c.face), c.line);
}

}  // namespace
}  // namespace vorlanex
