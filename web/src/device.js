// The page's side of the controller's access: which controllers the page may
// use. The tool itself reaches them through vx.run (vorlanex.js, webusb.js);
// this module asks the browser for them, which takes a click of the user.

import tables from "vorlanex:tables";

const kConfigurator = tables.usb.configurator;
const kBootloader = tables.usb.bootloader;

/// What this browser offers for talking to the controller.
export function deviceSupport() {
  const webusb = typeof navigator === "object" && "usb" in navigator;
  return { webusb };
}

function usb_id(face) {
  const hex = (n) => n.toString(16).padStart(4, "0");
  return `${hex(face.vendorId)}:${hex(face.productId)}`;
}

/// The two faces' USB IDs as "vvvv:pppp", the configurator first.
export function faceIds() {
  return [usb_id(kConfigurator), usb_id(kBootloader)];
}

function is(device, face) {
  return device.vendorId === face.vendorId && device.productId === face.productId;
}

/// The controllers the page may use now: { configurators, bootloaders }.
export async function grantedDevices() {
  const devices = await navigator.usb.getDevices();
  return {
    configurators: devices.filter((d) => is(d, kConfigurator)).length,
    bootloaders: devices.filter((d) => is(d, kBootloader)).length,
  };
}

/// Asks the user for a controller, in either face; false when none was chosen.
export async function connect() {
  return choose([kConfigurator, kBootloader]);
}

/// Whether the bootloader is among the USB IDs (vx.run's `missing`).
export function namesBootloader(faces) {
  return faces.some((face) => is(face, kBootloader));
}

/// Asks for the bootloader alone: a controller that restarted into it may
/// be a device the page has not been granted yet.
export async function grantBootloader() {
  return choose([kBootloader]);
}

async function choose(faces) {
  const filters = faces.map(({ vendorId, productId }) => ({ vendorId, productId }));
  try {
    await navigator.usb.requestDevice({ filters });
    return true;
  } catch (error) {
    if (error.name === "NotFoundError") return false;  // the user chose none
    throw error;
  }
}

/// Calls `changed()` whenever a granted controller comes or goes.
export function watchDevices(changed) {
  navigator.usb.addEventListener("connect", changed);
  navigator.usb.addEventListener("disconnect", changed);
}
