// The page's side of the tool's device link (src/usb/usb_web.cc): the
// devices the page has been granted, reached through WebUSB, answered in
// libusb's terms (its error codes, the bytes moved) so that the tool's
// messages and exit statuses are the native tool's.
//
// One link serves one run of the tool. Each device is opened for one call of
// the tool's link and closed at its end: the controller restarts between
// calls, and the browser watches an open device busily.

const kDirectionIn = 0x80;

// libusb's codes by their names without the prefix (IO, NO_DEVICE...), from
// the tool's tables (vx.tables().libusbErrors).
function codes_of(errors) {
  return Object.fromEntries(
    Object.entries(errors).map(([name, { code }]) => [name.replace(/^LIBUSB_(ERROR_)?/, ""), code])
  );
}

function serial_of(device) {
  return device.serialNumber ? device.serialNumber : null;
}

// Settles with the promise, or with `onTimeout()` after `ms` milliseconds.
function within(promise, ms, onTimeout) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(onTimeout()), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

export class WebUsbLink {
  /// `usb` is navigator.usb or anything with its getDevices().
  /// `onTransfer(setup, result)` hears of every finished vendor request;
  /// `errors` are libusb's, as the tool's tables have them.
  constructor(usb, { onTransfer, errors } = {}) {
    this.usb = usb;
    this.onTransfer = onTransfer;
    this.codes = codes_of(errors);
    // By "vendor:product": the IDs and whether the last search found a device.
    this.searches = new Map();
    this.open_devices = new Map();
    this.next_handle = 1;
  }

  async matching(vendor, product) {
    const devices = await this.usb.getDevices();
    return devices.filter((d) => d.vendorId === vendor && d.productId === product);
  }

  async count(vendor, product) {
    return (await this.matching(vendor, product)).length;
  }

  /// The first device with the IDs (and the serial number, unless the device
  /// has none), opened: { result: handle }. { result: 0 } when there is none;
  /// a negative code, and the device's place, when it cannot be opened.
  async open(vendor, product, serial) {
    const candidates = await this.matching(vendor, product);
    const device = candidates.find((d) => serial === null || serial_of(d) === null || serial_of(d) === serial);
    this.searches.set(`${vendor}:${product}`, { vendorId: vendor, productId: product, found: device !== undefined });
    if (!device) return { result: 0 };
    const opened = await this.opened(device);
    return opened.result > 0 ? { result: opened.result } : opened;
  }

  /// The index-th device with the IDs (from 0), opened or not as open()
  /// answers, with its place: { result, place }.
  async openAt(vendor, product, index) {
    return this.opened((await this.matching(vendor, product))[index]);
  }

  /// The serial number of an open device, or null.
  serial(handle) {
    const device = this.open_devices.get(handle);
    return device ? serial_of(device) : null;
  }

  // The browser shows no bus numbers: a device's place among all the granted
  // ones (from 1) stands in for its address, the same in every message.
  async opened(device) {
    const place = (await this.usb.getDevices()).indexOf(device) + 1;
    try {
      await device.open();
      if (device.configuration === null) await device.selectConfiguration(1);
    } catch (error) {
      return { result: this.code_of(error), place };
    }
    const handle = this.next_handle++;
    this.open_devices.set(handle, device);
    return { result: handle, place };
  }

  /// The IDs whose last search found no device the page may use: the tool
  /// ended waiting for a device the page was not granted.
  missing() {
    return [...this.searches.values()]
      .filter((search) => !search.found)
      .map(({ vendorId, productId }) => ({ vendorId, productId }));
  }

  async close(handle) {
    const device = this.open_devices.get(handle);
    this.open_devices.delete(handle);
    // A device that went away is closed already.
    await device?.close().catch(() => {});
  }

  /// One vendor control transfer to the device: the bytes moved, or a
  /// negative code. `heap()` gives the tool's memory as it is now, where the
  /// data stage is read from or written to.
  async transfer(handle, requestType, request, value, index, data, length, timeoutMs, heap) {
    const device = this.open_devices.get(handle);
    if (!device) return this.codes.NO_DEVICE;
    const setup = { requestType: "vendor", recipient: "device", request, value, index };
    const inward = (requestType & kDirectionIn) !== 0;
    let result;
    try {
      const pending = inward
        ? device.controlTransferIn(setup, length)
        : device.controlTransferOut(setup, heap().slice(data, data + length));
      result = await within(pending, timeoutMs, () => null);
    } catch (error) {
      return this.code_of(error);
    }
    if (result === null) {
      // Closing the device is WebUSB's one way to give up on a transfer.
      await device.close().catch(() => {});
      return this.codes.TIMEOUT;
    }
    const moved = this.outcome(result, inward, data, length, heap);
    this.onTransfer?.({ vendorId: device.vendorId, productId: device.productId, request, value, index, inward }, moved);
    return moved;
  }

  code_of(error) {
    switch (error?.name) {
      // A device that went away: gone, or closed by the browser on its removal.
      case "NotFoundError":
      case "InvalidStateError":
        return this.codes.NO_DEVICE;
      case "SecurityError":
        return this.codes.ACCESS;
      default:
        return this.codes.IO;
    }
  }

  outcome(result, inward, data, length, heap) {
    if (result.status === "stall") return this.codes.PIPE;
    if (result.status === "babble") return this.codes.OVERFLOW;
    if (!inward) return result.bytesWritten;
    const bytes = new Uint8Array(result.data.buffer, result.data.byteOffset, Math.min(result.data.byteLength, length));
    heap().set(bytes, data);
    return bytes.length;
  }
}
