// The firmware update as a guided flow: the file is looked at first (what it
// is, and whether the tool would refuse it, in the tool's own words), then
// confirmed, then written in named steps followed by the requests the tool
// sends, and at the end, or at any failure, the tool's own three things:
// what failed, where the controller stands, what to run next.

import tables from "vorlanex:tables";
import { message_of } from "./messages.js";

const kVerifyKey = "vorlanex.update.verify";
const kConfigurator = tables.usb.configurator;
const kBootloader = tables.usb.bootloader;
const kBlock = tables.limits.firmwareBlock;

const $ = (id) => document.getElementById(id);

function is(device, face) {
  return device.vendorId === face.vendorId && device.productId === face.productId;
}

/// Which step a request belongs to, or null: the configurator's request for
/// its bootloader, the bootloader's writes, reads (verify) and disconnect.
export function step_of(transfer) {
  if (is(transfer, kConfigurator) && transfer.request === kConfigurator.requests.bootloader) return "bootloader";
  if (!is(transfer, kBootloader)) return null;
  switch (transfer.request) {
    case kBootloader.requests.connect:
      return "bootloader";
    case kBootloader.requests.writeFlash:
      return "write";
    case kBootloader.requests.readFlash:
      return "verify";
    case kBootloader.requests.disconnect:
      return "restart";
    default:
      return null;
  }
}

/// The bytes the blocks cover: every block that holds data and one more.
export function planned_bytes(end) {
  return (Math.floor(end / kBlock) + 1) * kBlock;
}

function remembered_verify() {
  try {
    return localStorage.getItem(kVerifyKey) !== "false";
  } catch {
    return true;
  }
}

function remember_verify(on) {
  try {
    localStorage.setItem(kVerifyKey, String(on));
  } catch {
    // Storage that cannot be written only forgets the choice.
  }
}

function human_size(bytes) {
  return bytes >= 1024 ? `${(bytes / 1024).toFixed(1)} KiB` : `${bytes} bytes`;
}

function describe(name, size, found) {
  const kind = found.kind === "hex" ? `Intel HEX, data from 0x${found.start.toString(16).toUpperCase()}`
    : found.kind === "bin" ? "binary image from address 0" : "not readable as firmware";
  const data = found.accepted && found.kind === "hex" ? ` · ${human_size(found.size)} of firmware` : "";
  return `${name} · ${human_size(size)} · ${kind}${data}`;
}

function show_lines(list, lines) {
  list.replaceChildren();
  for (const line of lines) {
    const item = document.createElement("li");
    const { severity, words } = message_of(line);
    item.className = severity;
    item.textContent = words;
    list.append(item);
  }
}

/// The dialog around one firmware file. `vx()` is the page's tool;
/// `run(args, files, onTransfer)`
/// runs the tool on the controller (resolving to its result);
/// `grantBootloader()` asks the browser for the bootloader.
export class UpdateFlow {
  constructor({ vx, run, grantBootloader, download }) {
    this.vx = vx;
    this.runTool = run;
    this.grantBootloader = grantBootloader;
    this.download = download;
    this.dialog = $("update-dialog");
    $("update-verify").checked = remembered_verify();
    $("update-verify").addEventListener("change", (event) => remember_verify(event.target.checked));
    $("update-start").addEventListener("click", () => this.start());
    $("update-close").addEventListener("click", () => this.dialog.close());
    $("update-save-log").addEventListener("click", () => this.save_log());
    $("update-grant").addEventListener("click", () => this.grant_and_continue());
  }

  /// Looks at the file and shows what it is; nothing reaches a controller.
  async open(file, name) {
    this.file = { name, bytes: new Uint8Array(await file.arrayBuffer()) };
    this.found = await this.vx().firmware(name, this.file.bytes);
    this.log = [];
    $("update-file").textContent = describe(name, this.file.bytes.length, this.found);
    // What the tool would refuse or warn about; its progress lines are for the run.
    show_lines($("update-findings"), this.found.messages.filter((m) => m.severity !== "info").map((m) => m.text));
    $("update-start").disabled = !this.found.accepted;
    $("update-start").hidden = false;
    $("update-verify").disabled = false;
    $("update-grant").hidden = true;
    $("update-save-log").hidden = true;
    $("update-close").textContent = "Cancel";
    $("update-outcome").replaceChildren();
    this.reset_steps();
    if (!this.dialog.open) this.dialog.showModal();
    (this.found.accepted ? $("update-start") : $("update-close")).focus();
  }

  reset_steps() {
    $("update-steps").hidden = true;
    $("update-progress-bar").hidden = true;
    for (const item of $("update-steps").children) {
      item.className = "pending";
      item.hidden = item.dataset.step === "grant" || (item.dataset.step === "verify" && !$("update-verify").checked);
    }
  }

  set_step(step) {
    if (!step || this.current === step) return;
    let reached = false;
    for (const item of $("update-steps").children) {
      if (item.hidden) continue;
      if (item.dataset.step === step) {
        item.className = "active";
        item.setAttribute("aria-current", "step");
        reached = true;
      } else {
        item.removeAttribute("aria-current");
        if (!reached) item.className = "done";
      }
    }
    this.current = step;
  }

  on_transfer(setup, moved) {
    const step = step_of(setup);
    this.log.push(`${is(setup, kBootloader) ? "bootloader" : "configurator"} request ${setup.request} value ${setup.value} index ${setup.index}${setup.inward ? " in" : ""}: ${moved}`);
    this.set_step(step);
    if (step === "write" || step === "verify") {
      const bar = $("update-progress-bar");
      const offset = setup.index * 0x10000 + setup.value;
      bar.hidden = false;
      bar.max = planned_bytes(this.found.start + this.found.size);
      bar.value = offset + kBlock;
    }
  }

  async start() {
    const verify = $("update-verify").checked;
    $("update-start").disabled = true;
    $("update-verify").disabled = true;
    $("update-close").disabled = true;
    $("update-outcome").replaceChildren();
    this.reset_steps();
    $("update-steps").hidden = false;
    this.current = null;
    const args = [...(verify ? ["--verify"] : []), "update", this.file.name];
    this.log.push(`$ vorlanex ${args.join(" ")}`);
    const result = await this.runTool(args, { [this.file.name]: this.file.bytes },
      (setup, moved) => this.on_transfer(setup, moved));
    $("update-close").disabled = false;
    this.finish(result);
  }

  finish(result) {
    const lines = (result?.stderr ?? "error: the tool did not run\n").split("\n").filter(Boolean);
    this.log.push(...(result?.stderr ?? "").split("\n"));
    const ok = result && result.status === 0;
    for (const item of $("update-steps").children) {
      if (item.hidden) continue;
      if (ok) item.className = "done";
      else if (item.dataset.step === this.current) item.className = "failed";
    }
    const outcome = ok ? ["The new firmware runs."]
      : lines.filter((line) => ["error", "hint"].includes(message_of(line).severity));
    show_lines($("update-outcome"), outcome);
    $("update-outcome").className = ok ? "update-outcome ok" : "update-outcome bad";
    $("update-save-log").hidden = false;
    $("update-start").hidden = ok;
    $("update-start").disabled = false;
    $("update-start").textContent = ok ? "Write firmware" : "Try again";
    $("update-verify").disabled = false;
    $("update-close").textContent = "Close";
    const needsGrant = !ok && result?.needsBootloader;
    const grant = [...$("update-steps").children].find((item) => item.dataset.step === "grant");
    grant.hidden = !needsGrant;
    if (needsGrant) grant.className = "active";
    $("update-grant").hidden = !needsGrant;
    this.lastResult = { ok, status: result?.status ?? null, outcome };
  }

  // The controller restarted into its bootloader, which the page may not
  // use yet: the browser asks once, then the update goes on from there.
  async grant_and_continue() {
    if (!(await this.grantBootloader())) return;
    $("update-grant").hidden = true;
    await this.start();
  }

  save_log() {
    this.download(`${this.file.name}.update-log.txt`, `${this.log.join("\n")}\n`, "text/plain");
  }
}
