/*
 * Serves the usbfs ioctls of one emulated device node through a umockdev ioctl handler. on_ioctl
 * takes the simulation's lock and dispatches each request. submit asks the controller to answer a
 * control transfer; the urb then waits in completed_, or in pending_ when the controller hangs.
 * reap hands the program the oldest completed urb. If that transfer asked for a restart or for the
 * device to vanish, reap arms after_collected_ under a new ticket and calls due_. The restart then
 * runs from restart_due, or at once on the program's next open or submit. vanish makes opens and
 * submits fail with ENODEV until the next attach or detach.
 */
#include "sim/usbfs.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vorlanex::sim {

namespace {

// The client's memory at `offset` of `data`, copied over (and written back
// when the ioctl completes). Null when the client's memory cannot be read.
DataRef resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length) {
    GError* error = nullptr;
    DataRef resolved(umockdev_ioctl_data_resolve(data, offset, length, &error));
    // On error the message is printed and null is returned, so every caller fails the ioctl with
    // EFAULT.
    if (error) {
        std::fprintf(stderr, "vorlanex-sim: cannot read the program's memory: %s\n",
                     error->message);
        g_error_free(error);
        return nullptr;
    }
    return resolved;
}

void fail(UMockdevIoctlClient* client, int error) {
    // The ioctl returns -1 with errno set to `error`, as a failing kernel ioctl does.
    umockdev_ioctl_client_complete(client, -1, error);
}

}  // namespace

// The testbed, controller and lock are held by reference and must outlive the node.
UsbfsNode::UsbfsNode(Testbed& testbed, Controller& controller, std::mutex& lock,
                     RestartRequest restart, RestartDue due,
                     std::optional<unsigned> vanish_after_opens)
    : testbed_(testbed),
      controller_(controller),
      lock_(lock),
      restart_(std::move(restart)),
      due_(std::move(due)),
      vanish_after_opens_(vanish_after_opens) {}

UsbfsNode::~UsbfsNode() {
    // The destructor takes the lock itself, so it must not run while the caller holds lock_:
    // std::mutex is not recursive.
    const std::lock_guard held(lock_);
    detach();
}

bool UsbfsNode::attach(const std::string& devnode) {
    // Detaching first lets a second attach drop the previous handler, clear gone_ and empty both
    // queues.
    detach();
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(on_ioctl), this);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_.get(), devnode.c_str(), handler_, &error)) {
        std::fprintf(stderr, "vorlanex-sim: cannot emulate %s: %s\n", devnode.c_str(),
                     error->message);
        g_error_free(error);
        // On failure the handler is released and handler_ is nulled, so a later detach does
        // nothing.
        g_object_unref(handler_);
        handler_ = nullptr;
        return false;
    }
    devnode_ = devnode;
    return true;
}

void UsbfsNode::vanish() {
    // The handler stays attached so late ioctls are answered; queued urbs and any restart still
    // due are dropped. A ticket already handed to due_ then finds after_collected_ empty.
    gone_ = true;
    after_collected_.reset();
    completed_.clear();
    pending_.clear();
}

void UsbfsNode::detach() {
    gone_ = false;
    if (!handler_) return;
    umockdev_testbed_detach_ioctl(testbed_.get(), devnode_.c_str(), nullptr);
    // Disconnecting before the unref keeps any later emission on the handler from reaching this
    // object.
    g_signal_handlers_disconnect_by_data(handler_, this);
    g_object_unref(handler_);
    handler_ = nullptr;
    devnode_.clear();
    after_collected_.reset();
    completed_.clear();
    pending_.clear();
}

gboolean UsbfsNode::on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* node = static_cast<UsbfsNode*>(self);
    // The lock covers the whole request, so controller calls and the restart_ and due_ callbacks
    // run with it held, as their contracts require.
    const std::lock_guard held(node->lock_);
    node->handle(client);
    // Every request is claimed; unknown ones are failed with ENOTTY in handle.
    return TRUE;
}

void UsbfsNode::restart_due(unsigned ticket) {
    // Each armed restart takes a new ticket, so a call for an older ticket, or one after the
    // restart already ran, does nothing.
    if (!after_collected_ || ticket != ticket_) return;
    // after_collected_ is cleared before the call, so the restart runs once.
    restart_(*std::exchange(after_collected_, std::nullopt));
}

void UsbfsNode::handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    const bool starts_anew = request == USBDEVFS_GET_CAPABILITIES || request == USBDEVFS_SUBMITURB;
    // The due restart runs before the gone_ check, so a restart that makes the node vanish makes
    // this very open or submit fail with ENODEV.
    if (starts_anew) restart_due(ticket_);
    // A program that opened the node just before the device went must see
    // its open or transfers fail as the kernel's would, not reach a plain file.
    if (gone_ && (request == USBDEVFS_GET_CAPABILITIES || request == USBDEVFS_SUBMITURB)) {
        return fail(client, ENODEV);
    }
    // Reap and discard still run on a vanished node: vanish emptied both queues, so they fail with
    // EAGAIN and EINVAL.
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            capabilities(client);
            return;
        case USBDEVFS_SUBMITURB:
            submit(client);
            return;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            reap(client);
            return;
        case USBDEVFS_DISCARDURB:
            discard(client);
            return;
        default:
            fail(client, ENOTTY);
            return;
    }
}

void UsbfsNode::capabilities(UMockdevIoctlClient* client) {
    const DataRef caps = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(std::uint32_t));
    if (!caps) return fail(client, EFAULT);
    const std::uint32_t none = 0;
    std::memcpy(caps->data, &none, sizeof none);
    // The open is answered before it is counted. With vanish_after_opens_ of 3, the third open
    // succeeds and then restart_ runs with none. The test is equality, so a fourth open does not
    // call it again.
    umockdev_ioctl_client_complete(client, 0, 0);
    // libusb asks for the capabilities each time it opens the device.
    if (vanish_after_opens_ && ++opens_ == *vanish_after_opens_) restart_(std::nullopt);
}

// The urb's buffer holds the setup packet, then the data stage: OUT data to
// read, or room for the IN reply.
void UsbfsNode::submit(UMockdevIoctlClient* client) {
    // urb_data is later moved into a queue rather than released, because reap hands its address
    // back to the program.
    DataRef urb_data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb));
    if (!urb_data) return fail(client, EFAULT);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
    if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < int{kSetupSize}) {
        return fail(client, EINVAL);
    }
    // The buffer is resolved through the pointer stored in the urb's buffer field, over
    // buffer_length bytes.
    const DataRef buffer = resolve(urb_data.get(), offsetof(usbdevfs_urb, buffer),
                                   static_cast<std::size_t>(urb->buffer_length));
    if (!buffer) return fail(client, EFAULT);
    const std::span<std::uint8_t> bytes(buffer->data, static_cast<std::size_t>(buffer->data_len));
    const SetupPacket setup = SetupPacket_parse(bytes.first<kSetupSize>());
    const std::span<std::uint8_t> stage =
        bytes.subspan(kSetupSize, std::min<std::size_t>(setup.length, bytes.size() - kSetupSize));

    // For IN the controller gets an empty view; OUT requests pass the data the program sent.
    const Answer answer = controller_.handle(setup, setup.is_in() ? stage.first(0) : stage);
    if (answer.hang) {
        // The submit itself succeeds, but the urb is never completed; reaps get EAGAIN until the
        // program discards it.
        pending_.push_back(std::move(urb_data));
        return umockdev_ioctl_client_complete(client, 0, 0);
    }
    // A stall completes with -EPIPE and no data. Otherwise IN copies as much of the reply as the
    // stage holds, and OUT reports the accepted count clipped to the stage.
    urb->status = answer.stall ? -EPIPE : 0;
    if (answer.stall) {
        urb->actual_length = 0;
    } else if (setup.is_in()) {
        const std::size_t count = std::min(answer.reply.size(), stage.size());
        std::copy_n(answer.reply.begin(), count, stage.begin());
        urb->actual_length = static_cast<int>(count);
    } else {
        urb->actual_length = static_cast<int>(std::min(answer.accepted, stage.size()));
    }
    // The restart and vanish requests travel with the urb, so they take effect only once the
    // program reaps it.
    completed_.push_back({std::move(urb_data), answer.restart_into, answer.vanish});
    umockdev_ioctl_client_complete(client, 0, 0);
}

// The program gives up on a transfer that was never answered: it completes,
// cancelled, as the kernel completes a discarded urb.
void UsbfsNode::discard(UMockdevIoctlClient* client) {
    // Only a transfer left unanswered by a hang can be discarded.
    if (pending_.empty()) return fail(client, EINVAL);
    const DataRef urb_data =
        resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb));
    if (!urb_data) return fail(client, EFAULT);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
    urb->status = -ENOENT;
    urb->actual_length = 0;
    // The oldest pending urb moves to completed_, with no restart, so the next reap collects it.
    completed_.push_back({std::move(pending_.front()), std::nullopt, false});
    pending_.pop_front();
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Hands the program the address of its oldest completed urb.
void UsbfsNode::reap(UMockdevIoctlClient* client) {
    // Both reap requests fail with EAGAIN when nothing has completed; neither waits.
    if (completed_.empty()) return fail(client, EAGAIN);
    const DataRef pointer = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*));
    if (!pointer) return fail(client, EFAULT);
    const Completed completed = std::move(completed_.front());
    completed_.pop_front();
    // The program's pointer receives the address of its own urb.
    umockdev_ioctl_data_set_ptr(pointer.get(), 0, completed.urb.get());
    umockdev_ioctl_client_complete(client, 0, 0);
    if (!completed.vanish && !completed.restart_into) return;
    // Vanishing wins when both are set. With ticket_ at 4, due_ gets 5, and a later restart_due(4)
    // is ignored.
    after_collected_ = completed.vanish ? Restart(std::nullopt) : Restart(*completed.restart_into);
    due_(++ticket_);
}

}  // namespace vorlanex::sim
