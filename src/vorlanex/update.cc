#include <array>
#include <cstdio>
#include <string>

#include "device/configuration.h"
#include "device/controller_image.h"
#include "device/devices.h"
#include "device/protocol.h"
#include "device/reconnect.h"
#include "files/firmware.h"
#include "strings/messages.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

constexpr const char* kRebootMessage = "Waiting for vorlanex to reboot";
const std::uint8_t kDeactivation[2] = {0, 0};

// What the user needs after a failure that came once the controller was
// asked for something: where it stands now, and what to run next. Both are
// printed as hints after every other line of the update.
struct Recovery {
    std::string state;
    std::string next;

    bool needed() const { return !state.empty(); }
    void print() const {
        if (!needed()) return;
        std::fprintf(stderr, "hint: the controller %s\nhint: next: %s\n", state.c_str(),
                     next.c_str());
    }
};

// One run of the update: its inputs, its link, and what went wrong.
struct Update {
    Session& session;
    const Words& words;
    DeviceLink link;
    Recovery recovery;

    Devices& devices() { return session.devices; }
    bool with_configuration() const { return words.size() == 2; }
    std::string firmware_name() const { return printable(words[0]); }
    std::string configuration_name() const { return printable(words[1]); }

    // The command that runs this update again. From the bootloader it goes
    // without -d and without the configuration, which both need the
    // configurator, and the configuration is stored afterwards.
    std::string again() const {
        std::string line = update_line(true);
        if (with_configuration()) line.append(" ").append(configuration_name());
        return line;
    }
    std::string again_from_bootloader() const {
        return update_line(false).append(store_afterwards());
    }
    std::string update_line(bool with_device) const {
        std::string line = "vorlanex ";
        if (with_device && session.device != "usb")
            line.append("-d ").append(printable(session.device)).append(" ");
        if (session.verify) line.append("--verify ");
        if (session.force) line.append("--force ");
        return line.append("update ").append(firmware_name());
    }
    std::string store_afterwards() const {
        return with_configuration()
                   ? format(", then vorlanex configure %s", configuration_name().c_str())
                   : "";
    }

    void fail(std::string state, std::string next) {
        recovery = Recovery{std::move(state), std::move(next)};
    }
};

// A bootloader has no serial number to tell it by. With one selected, the
// blocks may only go to the bootloader that the selected controller became,
// which is known only while no other bootloader is attached.
bool selects_serial(DeviceRecord& configurator) {
    usb_lookup(configurator);
    return configurator.serial.has_value();
}

// Says why the selected controller's bootloader could not be told apart
// from another one; the message has one %s, the selection.
bool refuse_ambiguous(Update& run, const char* message) {
    std::fprintf(stderr, message, printable(run.devices().vorlanex.name).c_str());
    return false;
}

// Before anything is touched: the selected configurator is attached, and no
// bootloader, which its own could not be told apart from.
bool selected_controller_alone(Update& run) {
    Devices& devices = run.devices();
    if (!configurator_reached(run.link, devices.vorlanex)) return false;
    return run.link.count(devices.usbasp) == 0 ||
           refuse_ambiguous(run,
                            "error: another controller is in its bootloader: once \"%s\" is in "
                            "its own, the two cannot be told apart\n"
                            "hint: unplug that controller or finish its update first, then run "
                            "the update again\n");
}

// Just before the blocks: a bootloader that came meanwhile makes the
// selected controller's own one of several.
bool bootloader_alone(Update& run) {
    return run.link.count(run.devices().usbasp) <= 1 ||
           refuse_ambiguous(run,
                            "error: more than one bootloader is attached: the one that \"%s\" "
                            "became cannot be told apart\n"
                            "hint: unplug the other controllers, then run the update without -d "
                            "and without a configuration: the controller waits in its "
                            "bootloader\n");
}

// The stored configuration is switched off before the firmware changes, so
// that the new firmware does not start with a configuration it may misread.
bool deactivate_configuration(Update& run) {
    DeviceRecord& configurator = run.devices().vorlanex;
    if (!configurator_reached(run.link, configurator)) return false;
    std::fputs("Deactivating existing configuration...", stderr);
    std::fflush(stderr);
    if (run.link.send(configurator, REQUEST_CONFIGURE, 0, 0, kDeactivation, 2) != 2) {
        std::fputs("failed!\n", stderr);
        run.fail("runs its old firmware; its configuration may be deactivated",
                 format("check the cable, then run the update again: %s", run.again().c_str()));
        return false;
    }
    std::fputs("ok\n", stderr);
    expect(run.link, configurator, kRebootMessage);
    return true;
}

std::uint16_t low_half(std::uint32_t offset) {
    return static_cast<std::uint16_t>(offset & 0xFFFF);
}
std::uint16_t high_half(std::uint32_t offset) {
    return static_cast<std::uint16_t>(offset >> 16);
}

// Where a failed block leaves the controller: still in its bootloader, or
// gone from the bus.
void block_failed(Update& run) {
    DeviceLink probe;
    probe.set_quiet();
    if (probe.ping(run.devices().usbasp)) {
        run.fail("waits in its bootloader; its firmware is incomplete and will not start",
                 format("run the update again: %s", run.again_from_bootloader().c_str()));
    } else {
        run.fail("left its bootloader with its firmware incomplete",
                 format("unplug the controller and plug it in again, then run %s",
                        run.again_from_bootloader().c_str()));
    }
}

bool write_blocks(Update& run, UsbConnection& connection, const Firmware& firmware) {
    for (const FirmwareBlock& block : plan_blocks(firmware)) {
        const int result =
            run.link.send_on(connection, USBASP_WRITEFLASH, low_half(block.offset),
                             high_half(block.offset), block.bytes.data(), kFirmwareBlockSize);
        if (result != static_cast<int>(kFirmwareBlockSize)) {
            std::fprintf(stderr,
                         "failed!\nerror: the bootloader did not take the block at 0x%05X\n",
                         block.offset);
            block_failed(run);
            return false;
        }
        std::fprintf(stderr, "\rUpdating application: %u of %u bytes transferred...",
                     block.transferred, firmware.end());
        std::fflush(stderr);
    }
    std::fputs("ok\n", stderr);
    return true;
}

// The block at `offset` as the bootloader reads it back; false unless it
// sent all 64 bytes.
bool read_block(DeviceLink& link, UsbConnection& connection, std::uint32_t offset,
                std::array<std::uint8_t, kFirmwareBlockSize>& bytes) {
    const int result = link.receive_on(connection, USBASP_READFLASH, low_half(offset),
                                       high_half(offset), bytes.data(), kFirmwareBlockSize);
    return result == static_cast<int>(kFirmwareBlockSize);
}

// Before anything is written: a bootloader that cannot read its flash back
// cannot verify it, and the update stops while the old firmware is intact.
bool can_verify(UsbConnection& connection) {
    std::array<std::uint8_t, kFirmwareBlockSize> bytes{};
    DeviceLink quiet;
    quiet.set_quiet();
    if (read_block(quiet, connection, 0, bytes)) return true;
    std::fputs(
        "error: this bootloader cannot read its flash back, so it cannot verify "
        "(run the update without --verify)\n",
        stderr);
    return false;
}

// Every written block, read back and compared. A difference leaves the
// controller in its bootloader, where running the update again rewrites it.
bool verify_blocks(Update& run, UsbConnection& connection, const Firmware& firmware) {
    for (const FirmwareBlock& block : plan_blocks(firmware)) {
        std::array<std::uint8_t, kFirmwareBlockSize> read{};
        if (!read_block(run.link, connection, block.offset, read)) {
            std::fprintf(stderr,
                         "failed!\nerror: the bootloader did not send the block at 0x%05X back\n",
                         block.offset);
            block_failed(run);
            return false;
        }
        for (std::size_t i = 0; i < kFirmwareBlockSize; ++i) {
            if (read[i] == block.bytes[i]) continue;
            std::fprintf(stderr,
                         "failed!\nerror: the flash differs at 0x%05zX: written 0x%02X, read "
                         "back 0x%02X\n",
                         block.offset + i, block.bytes[i], read[i]);
            run.fail(
                format("waits in its bootloader; its firmware differs from %s and may not start",
                       run.firmware_name().c_str()),
                format("run the update again, which rewrites it: %s",
                       run.again_from_bootloader().c_str()));
            return false;
        }
        std::fprintf(stderr, "\rVerifying: %u of %u bytes...", block.transferred, firmware.end());
        std::fflush(stderr);
    }
    std::fputs("ok\n", stderr);
    return true;
}

enum class Flash { Done, NoBootloader, Ambiguous, Failed, NotVerifiable };

// The blocks, read back when asked, through one open handle: the bootloader
// cannot restart while it receives them.
Flash write_firmware(Update& run, const Firmware& firmware) {
    DeviceRecord& bootloader = run.devices().usbasp;
    const auto connection = run.link.connect(bootloader);
    if (!connection) {
        report_no_bootloader();
        block_failed(run);
        return Flash::Failed;
    }
    if (run.session.verify && !can_verify(*connection)) return Flash::NotVerifiable;
    if (!write_blocks(run, *connection, firmware)) return Flash::Failed;
    if (run.session.verify && !verify_blocks(run, *connection, firmware)) return Flash::Failed;
    return Flash::Done;
}

Flash flash_firmware(Update& run, const Firmware& firmware, bool by_serial) {
    Devices& devices = run.devices();
    const bool was_running = run.link.ping(devices.vorlanex);
    if (was_running) {
        // Unchecked: the controller may restart before it answers.
        run.link.control(devices.vorlanex, REQUEST_BOOTLOADER);
        expect(run.link, devices.usbasp, "Entering bootloader");
    }
    if (!run.link.ping(devices.usbasp)) {
        report_no_bootloader();
        if (was_running) {
            run.fail("still runs its old firmware: it did not enter its bootloader",
                     format("unplug the controller and plug it in again, then run %s",
                            run.again().c_str()));
        }
        return Flash::NoBootloader;
    }
    if (by_serial && !bootloader_alone(run)) return Flash::Ambiguous;
    run.link.control(devices.usbasp, USBASP_CONNECT);
    const Flash written = write_firmware(run, firmware);
    if (written == Flash::Failed) return written;
    run.link.set_quiet();
    run.link.control(devices.usbasp, USBASP_DISCONNECT);
    return written;
}

// After the disconnect the new firmware must come up as the configurator;
// a controller that comes back in its bootloader, or not at all, has a
// firmware that does not start.
bool firmware_started(Update& run) {
    Devices& devices = run.devices();
    if (expect(run.link, devices.vorlanex, kRebootMessage)) return true;
    failed(devices.vorlanex);
    if (run.link.ping(devices.usbasp)) {
        run.fail("came back in its bootloader: the new firmware does not start",
                 format("check that %s is the controller's firmware, then write a working one: "
                        "vorlanex update FIRMWARE%s",
                        run.firmware_name().c_str(), run.store_afterwards().c_str()));
    } else {
        run.fail("did not come back: the new firmware may not start",
                 format("unplug the controller and plug it in again; if it does not answer "
                        "vorlanex -i, write a working firmware: vorlanex update FIRMWARE%s",
                        run.store_afterwards().c_str()));
    }
    return false;
}

// After the new firmware is in (or the old one still runs): store the
// configuration and show the firmware's identification.
bool restore_configuration(Update& run, const Bytes& image, bool new_firmware) {
    DeviceRecord& configurator = run.devices().vorlanex;
    if (!new_firmware) expect(run.link, configurator, kRebootMessage);
    const bool stored = store_configuration(run.link, configurator, image);
    if (!stored && !run.recovery.needed()) {
        run.fail(
            format("runs its %s firmware without a configuration", new_firmware ? "new" : "old"),
            format("vorlanex configure %s", run.configuration_name().c_str()));
    }
    if (!expect(run.link, configurator, kRebootMessage)) {
        failed(configurator);
        if (!run.recovery.needed()) {
            run.fail("did not come back after storing the configuration",
                     "unplug the controller and plug it in again, then check it with vorlanex "
                     "-i");
        }
        return false;
    }
    identify(run.session, run.link);
    return stored;
}

// What follows the blocks: the new firmware's start, the configuration.
bool finish(Update& run, Flash flashed, const std::optional<Bytes>& configuration) {
    const bool written = flashed == Flash::Done;
    if (written && !firmware_started(run)) return false;
    if (flashed == Flash::NotVerifiable) {
        run.fail(std::string("restarts into its old firmware; nothing was written") +
                     (run.with_configuration() ? ", and its configuration is stored again" : ""),
                 "run the update without --verify");
    }
    if (configuration) return restore_configuration(run, *configuration, written) && written;
    if (written) identify(run.session, run.link);
    return written;
}

int run_update(Update& run, const Firmware& firmware, const std::optional<Bytes>& configuration) {
    const bool by_serial = selects_serial(run.devices().vorlanex);
    if (!one_controller_chosen(run.link, run.devices())) return 1;
    if (by_serial && !selected_controller_alone(run)) return 1;
    if (configuration && !deactivate_configuration(run)) return 1;
    const Flash flashed = flash_firmware(run, firmware, by_serial);
    // A failed block or read-back, or a bootloader that cannot be told
    // apart, leaves the controller in its bootloader, untouched further.
    if (flashed == Flash::Failed || flashed == Flash::Ambiguous) return 1;
    return finish(run, flashed, configuration) ? 0 : 1;
}

}  // namespace

int update(Session& session, const Words& words) {
    const auto firmware = load_firmware(words[0]);
    if (!firmware) return 1;
    Messages said;
    const bool accepted = accept_firmware(words[0], *firmware, session.force, said);
    print(said);
    if (!accepted) return 1;
    // The configuration is read and encoded before anything reaches the
    // controller, so that a broken one stops the update while nothing changed.
    std::optional<Bytes> configuration;
    if (words.size() == 2) {
        const auto input = read_input(words[1], kMaxTextInput, Dash::FileName);
        if (!input) return 1;
        configuration = controller_image(session.definitions, *input, false);
        if (!configuration) return 1;
    }
    Update run{session, words, {}, {}};
    const int status = run_update(run, *firmware, configuration);
    run.recovery.print();
    return status;
}

}  // namespace vorlanex
