// The configurator page: an editor for the configuration text around the
// tool itself (vorlanex.js), which checks, compiles and renders exactly as
// the command line does.

import { EditorState } from "@codemirror/state";
import {
  EditorView,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { highlightSelectionMatches, searchKeymap } from "@codemirror/search";
import { forceLinting, lintGutter, linter, setDiagnostics } from "@codemirror/lint";
import { createPageTool, kStale } from "./tool.js";
import { createKeyboard } from "./keyboard.js";
import { isBinary, toolFileName } from "./names.js";
import { keep, readKept, storageKey } from "./storage.js";
import { markSelected, wireTabs } from "./tabs.js";
import { ask } from "./ask.js";
import { connect, deviceSupport, faceIds, grantBootloader, grantedDevices, namesBootloader, watchDevices } from "./device.js";
import { vorlanexHighlighting, vorlanexLanguage } from "./highlight.js";
import { message_of } from "./messages.js";
import { UpdateFlow } from "./update.js";
import { workOffline } from "./install.js";
import { fillCheatSheet } from "./print.js";
import { wireSharing } from "./share.js";
import { fillReference, typingHelp } from "./help.js";
import tables from "vorlanex:tables";
import examples from "vorlanex:examples";
import keywords from "vorlanex:keywords";

const kCheckDelayMs = 300;
const kRememberDelayMs = 500;
const kStorageKey = storageKey(location.href);
const kFirstExample = "hello.conf";

const $ = (id) => document.getElementById(id);
const timings = { ready: null, check: null, convert: null, render: null };
const page = { vx: null, timings, ready: null, image: null };
window.vorlanexPage = page;

let fileName = "untitled.conf";
// The text as it was last opened, loaded or saved: anything else is unsaved.
let savedText = "";
let toastTimer = null;
let rememberTimer = null;

// ---- small helpers ---------------------------------------------------------

function base_of(name) {
  return name.replace(/\.(conf|bin)$/i, "") || "untitled";
}

function set_file_name(name) {
  fileName = toolFileName(name);
  $("file-name").textContent = fileName;
}

function toast(text) {
  let element = document.querySelector(".toast");
  if (!element) {
    element = document.createElement("div");
    element.className = "toast";
    element.setAttribute("role", "status");
    document.body.append(element);
  }
  element.textContent = text;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => element.remove(), 5000);
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Eight bytes a row, in hex and as ASCII, to fit the side panel.
function hex_dump(bytes) {
  const rows = [];
  for (let offset = 0; offset < bytes.length; offset += 8) {
    const chunk = Array.from(bytes.subarray(offset, offset + 8));
    const hex = chunk.map((b) => b.toString(16).padStart(2, "0")).join(" ").padEnd(23);
    const ascii = chunk.map((b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : ".")).join("");
    rows.push(`${offset.toString(16).padStart(4, "0")}  ${hex}  ${ascii}`);
  }
  return rows.join("\n");
}

async function timed(name, work) {
  const start = performance.now();
  const result = await work();
  timings[name] = performance.now() - start;
  show_timings();
  return result;
}

function show_timings() {
  const parts = [];
  if (timings.ready !== null) parts.push(`tool ready in ${timings.ready.toFixed(0)} ms`);
  if (timings.convert !== null) parts.push(`last compile ${timings.convert.toFixed(1)} ms`);
  $("timing").textContent = parts.join(" · ");
}

// ---- the editor ------------------------------------------------------------

function text() {
  return view.state.doc.toString();
}

// `saved`: the content is what a file or an example holds.
function set_text(content, name, { saved = true } = {}) {
  // The old text's marks go first: mapped through the replacement, a mark
  // would cover the whole new text, which the editor would then draw whole.
  view.dispatch(setDiagnostics(view.state, []));
  // The cursor at the start of the new text, where a new file is read from.
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: content }, selection: { anchor: 0 } });
  set_file_name(name);
  if (saved) savedText = content;
  remember();
}

function unsaved() {
  return text() !== savedText;
}

// Storage may be off (private windows) or refuse a large text: the page
// works without it.
function storage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

// Kept a moment after the last change, not at every keystroke: a large text
// would cost the page its time at each one.
function remember() {
  clearTimeout(rememberTimer);
  rememberTimer = setTimeout(remember_now, kRememberDelayMs);
}

function remember_now() {
  clearTimeout(rememberTimer);
  rememberTimer = null;
  const store = storage();
  if (store) keep(store, kStorageKey, { name: fileName, text: text(), saved: !unsaved() });
}

function remembered() {
  const store = storage();
  return store ? readKept(store, kStorageKey) : null;
}

// The editor marks a hint (advice after an error, or a note on a statement
// that reads but hardly as meant) as a warning.
const editor_severity = (severity) => (severity === "hint" ? "warning" : severity);

// The tool's messages as the editor's diagnostics, each on its line; a
// message of no line belongs to the first.
function diagnostics_of(messages, doc) {
  return messages.map((message) => {
    const number = Math.min(Math.max(message.line, 1), doc.lines);
    const line = doc.line(number);
    const diagnostic = { from: line.from, to: line.to, severity: editor_severity(message.severity), message: message.text };
    const actions = quick_fixes(message, line);
    return actions.length ? { ...diagnostic, actions } : diagnostic;
  });
}

// A "did you mean" offers each of its names in place of the word, where the
// word stands on its line (in any case, as the language reads it).
function quick_fixes(message, line) {
  if (!message.replacements?.length || !message.word) return [];
  const at = line.text.toLowerCase().indexOf(message.word.toLowerCase());
  if (at < 0) return [];
  const from = line.from + at;
  const to = from + message.word.length;
  return message.replacements.map((name) => ({
    name: `Use ${name}`,
    apply: (editor) => editor.dispatch({ changes: { from, to, insert: name } }),
  }));
}

// A line of the tool's standard error as a problem: its weight is in its
// first word, as in the messages of the check; a refusal's lines without one
// ("NAME: why") are errors too.
function problem_of_line(text) {
  const { severity } = message_of(text);
  return { line: 0, severity: { info: "error", hint: "info" }[severity] ?? severity, text };
}

// The problems of an analysis: the check's messages, then what the tool
// said when it refused to compile the text (minus what the check already
// showed), then the image's size when the controller cannot hold it.
function problems_of(analysis) {
  const messages = [...analysis.messages];
  if (!analysis.image && analysis.refusal !== undefined) {
    const shown = analysis.messages.map((message) => message.text);
    for (const line of analysis.refusal.split("\n").filter((l) => l !== "")) {
      const at = shown.indexOf(line);
      if (at >= 0) shown.splice(at, 1);
      else messages.push(problem_of_line(line));
    }
    if (messages.length === 0) messages.push(problem_of_line(`error: the tool ended with status ${analysis.status}`));
  }
  const limit = tables.limits.controllerImage;
  if (analysis.image && analysis.image.length > limit) {
    messages.push({
      line: 0,
      severity: "warning",
      text: `warning: the image is ${analysis.image.length} bytes; the controller holds ${limit}`,
    });
  }
  return messages;
}

async function check(view) {
  if (!page.vx) return [];
  const doc = view.state.doc;
  const start = performance.now();
  const analysis = await page.vx.analyse(doc.toString(), fileName, `${base_of(fileName)}.bin`);
  if (analysis === kStale) return [];
  timings.check = performance.now() - start;
  const messages = problems_of(analysis);
  show_problems(messages);
  keyboard.show(analysis.bindings, (number) => doc.line(number).text);
  page.bindings = analysis.bindings;
  if (analysis.image) {
    await show_image({ ok: true, bytes: analysis.image });
  } else {
    show_size(null);
    show_status(messages);
  }
  page.checked = (page.checked ?? 0) + 1;
  return diagnostics_of(messages, doc);
}

function show_status(messages, image) {
  const status = $("status");
  const errors = messages.filter((m) => m.severity === "error");
  if (errors.length > 0) {
    status.className = "status bad";
    status.textContent = errors[0].line > 0 ? `error on line ${errors[0].line}` : "the tool refused the text";
  } else if (image && image.length > tables.limits.controllerImage) {
    status.className = "status warn";
    status.textContent = "no errors · image too large";
  } else {
    status.className = "status ok";
    status.textContent = image ? `✓ no errors · image of ${image.length} bytes` : "✓ no errors";
  }
}

function show_problems(messages) {
  const list = $("problems");
  list.replaceChildren();
  for (const message of messages) {
    const item = document.createElement("li");
    item.className = editor_severity(message.severity);
    item.dataset.line = String(message.line);
    // The line once: most messages name it themselves.
    const where = document.createElement("span");
    where.className = "where";
    const named = message.line > 0 && message.text.includes(`line ${message.line}:`);
    where.textContent = named ? "" : message.line > 0 ? `line ${message.line}` : "—";
    const what = document.createElement("span");
    what.textContent = message.text;
    item.append(where, what);
    item.addEventListener("click", () => go_to_line(message.line));
    list.append(item);
  }
  if (messages.length === 0) {
    const item = document.createElement("li");
    item.className = "none";
    item.textContent = "No problems: the text compiles.";
    list.append(item);
  }
  const count = $("problem-count");
  count.textContent = String(messages.length);
  count.classList.toggle("bad", messages.some((message) => message.severity === "error"));
}

function go_to_line(number) {
  if (number < 1) return;
  const line = view.state.doc.line(Math.min(number, view.state.doc.lines));
  view.dispatch({ selection: { anchor: line.from, head: line.to }, scrollIntoView: true });
  view.focus();
}

const view = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      lineNumbers(),
      highlightActiveLineGutter(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      highlightSelectionMatches(),
      vorlanexLanguage(tables),
      vorlanexHighlighting,
      typingHelp(tables, keywords),
      lintGutter(),
      linter(check, { delay: kCheckDelayMs }),
      // Tab indents; Escape, then Tab, leaves the editor (CodeMirror's own
      // way out), as the line under the editor says.
      keymap.of([indentWithTab, ...defaultKeymap, ...historyKeymap, ...searchKeymap]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) remember();
      }),
      EditorView.contentAttributes.of({ "aria-label": "Configuration text", spellcheck: "false" }),
    ],
  }),
});

// The page's state as a test or a console sees it.
page.text = text;
page.load = (content, name = "untitled.conf") => set_text(content, name, { saved: false });

// A key of the keyboard chosen: the editor goes to its binding, or starts one.
function go_to_binding(name, lines) {
  if (lines.length > 0) {
    go_to_line(lines[0]);
    return;
  }
  const doc = view.state.doc;
  const start = doc.length === 0 || doc.sliceString(doc.length - 1) === "\n" ? "" : "\n";
  const insert = `${start}${name}: `;
  view.dispatch({
    changes: { from: doc.length, insert },
    selection: { anchor: doc.length + insert.length },
    scrollIntoView: true,
  });
  view.focus();
}

const keyboard = createKeyboard($("keyboard"), tables, go_to_binding);

// ---- what the tool does for the page ---------------------------------------

// The image of the text, or none after the tool's messages.
async function compile(content) {
  const image = `${base_of(fileName)}.bin`;
  const result = await timed("convert", () =>
    page.vx.run(["convert", fileName, image], { files: { [fileName]: content } })
  );
  // Status 0 without the image is no image: the tool did something else.
  if (result.status !== 0 || !result.files[image]) {
    return { ok: false, stderr: result.stderr || `the tool made no image of ${fileName}` };
  }
  return { ok: true, bytes: result.files[image] };
}

async function show_image(compiled) {
  if (!compiled.ok) {
    $("status").className = "status bad";
    $("status").textContent = "the tool refused the text";
    return;
  }
  page.image = compiled.bytes;
  show_status([], compiled.bytes);
  show_size(compiled.bytes.length);
  $("image-size").textContent = `${compiled.bytes.length} bytes`;
  $("hex").textContent = hex_dump(compiled.bytes);
}

// The image's text with key names and units, as convert --readable writes
// it, or none after a message.
async function render(bytes, name) {
  const source = `${base_of(name)}.bin`;
  const target = `${base_of(name)}.conf`;
  const result = await timed("render", () =>
    page.vx.run(["convert", "--readable", source, target], { files: { [source]: bytes } }),
  );
  if (result.status !== 0) {
    toast(result.stderr || `the tool ended with status ${result.status}`);
    return null;
  }
  return new TextDecoder().decode(result.files[target]);
}

// The image's size against what the controller holds; none without an image.
function show_size(length) {
  if (length === null) {
    $("size").classList.remove("over");
    $("size-text").textContent = "";
    return;
  }
  const limit = tables.limits.controllerImage;
  const meter = $("size-meter");
  // Fuller is worse: amber past nine tenths, red when full.
  meter.max = limit;
  meter.optimum = 0;
  meter.low = limit * 0.9;
  meter.high = limit - 1;
  meter.value = Math.min(length, limit);
  const over = length > limit;
  $("size").classList.toggle("over", over);
  $("size-text").textContent = `${length} of ${limit} bytes${over ? ": too large for the controller" : ""}`;
}

// Opens a file in the editor, after asking when that would replace unsaved
// text. A file of no text (an image, whatever its name) is shown as the text
// the tool renders of it, never as its bytes.
async function open_file(file) {
  if (unsaved() && !(await ask(`Replace the text you have not saved with ${file.name}?`, "Replace", "Keep my text"))) {
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (/\.bin$/i.test(file.name) || isBinary(bytes)) {
    const rendered = await render(bytes, file.name);
    if (rendered === null) return;
    set_text(rendered, `${base_of(file.name)}.conf`);
    toast(`${file.name}: an image of ${bytes.length} bytes, shown as text`);
  } else {
    set_text(new TextDecoder().decode(bytes), file.name);
  }
  view.focus();
}

// The image of the editor's text; none after the tool's messages, which the
// problems tab then shows.
async function compiled_text() {
  const compiled = await compile(text());
  if (compiled.ok) return compiled;
  toast(compiled.stderr);
  select_tab("problems");
  return null;
}

async function download_image() {
  const compiled = await compiled_text();
  if (compiled) download(`${base_of(fileName)}.bin`, compiled.bytes, "application/octet-stream");
}

async function show_image_as_text() {
  const compiled = await compiled_text();
  if (!compiled) return;
  await show_image(compiled);
  $("rendered").textContent = (await render(compiled.bytes, fileName)) ?? "";
  select_tab("image");
}

// ---- the side panel --------------------------------------------------------

function select_tab(name) {
  markSelected(document.querySelector(".tabs"), name);
  for (const tab of document.querySelectorAll(".tabs button")) {
    $(`tab-${tab.dataset.tab}`).hidden = tab.dataset.tab !== name;
  }
}

// Each key code with its names, as --keys lists them.
function keys_of(tables) {
  return tables.keys.map((key) => ({ code: `$${key.code.toString(16).toUpperCase().padStart(2, "0")}`, names: key.names }));
}

function show_keys(keys) {
  const list = $("keys");
  for (const key of keys) {
    const item = document.createElement("li");
    item.dataset.search = `${key.code} ${key.names.join(" ")}`.toLowerCase();
    const code = document.createElement("span");
    code.className = "code";
    code.textContent = key.code;
    const names = document.createElement("span");
    for (const name of key.names) {
      // A button, so that the keyboard reaches it as a mouse does.
      const chip = document.createElement("button");
      chip.type = "button";
      chip.className = "name";
      chip.textContent = name;
      chip.title = `Put ${name} in the text`;
      chip.addEventListener("click", () => {
        view.dispatch(view.state.replaceSelection(name));
        view.focus();
      });
      names.append(chip);
    }
    item.append(code, names);
    list.append(item);
  }
  $("key-filter").addEventListener("input", (event) => {
    const wanted = event.target.value.trim().toLowerCase();
    for (const item of list.children) item.hidden = wanted !== "" && !item.dataset.search.includes(wanted);
  });
}

// ---- the controller --------------------------------------------------------

// The tool's output as a terminal would show it: a carriage return starts
// its line again (the progress of an update, the reconnection dots).
// `show(lines, current)` hears the finished lines and the one being written.
class MessageLog {
  constructor(show) {
    this.show = show;
    this.done = [];
    this.line = "";
  }
  write(text) {
    for (const c of text) {
      if (c === "\n") {
        this.done.push(this.line);
        this.line = "";
      } else if (c === "\r") {
        this.line = "";
      } else {
        this.line += c;
      }
    }
    this.show(this.done, this.line);
  }
}

function show_raw(lines, current) {
  const element = $("device-log");
  element.textContent = [...lines, current].join("\n");
  element.scrollTop = element.scrollHeight;
}

function show_messages(lines, current) {
  const list = $("device-messages");
  list.replaceChildren();
  for (const line of current ? [...lines, current] : lines) {
    if (!line) continue;
    const item = document.createElement("li");
    if (line.startsWith("$ ")) {
      item.className = "command";
      item.textContent = line;
    } else {
      const message = message_of(line);
      item.className = message.severity;
      item.textContent = message.words;
    }
    list.append(item);
  }
  // The tab is short beside the keyboard: what the tool says last stays in sight.
  list.lastElementChild?.scrollIntoView({ block: "nearest" });
}

const kDeviceButtons = ["run-now", "store", "identify", "reset", "update"];
const kNoController = "Connect a controller first (the Connect… button above)";
let deviceBusy = false;
let granted = { configurators: 0, bootloaders: 0 };

// A device button works only with a controller to work on, and says why not.
function enable_device_buttons() {
  const any = granted.configurators + granted.bootloaders > 0;
  for (const id of kDeviceButtons) {
    const button = $(id);
    button.dataset.title ??= button.title;
    button.disabled = deviceBusy || !any;
    button.title = any ? button.dataset.title : kNoController;
  }
  // Granting the bootloader is what helps when no controller is left.
  for (const id of ["refresh", "connect"]) $(id).disabled = deviceBusy;
}

function set_device_busy(busy) {
  deviceBusy = busy;
  enable_device_buttons();
}

// What the page may use, without a word to the devices: for buttons and counts.
async function count_granted() {
  granted = await grantedDevices();
  const { configurators, bootloaders } = granted;
  const parts = [];
  if (configurators) parts.push(`${configurators} controller${configurators > 1 ? "s" : ""}`);
  if (bootloaders) parts.push(`${bootloaders} in the bootloader`);
  $("device-state").textContent = parts.length ? `connected: ${parts.join(", ")}` : "no controller connected";
  if (!parts.length) $("controllers").replaceChildren();
  enable_device_buttons();
}

// The granted controllers as `vorlanex --list` shows them, its hints below.
async function list_controllers() {
  await count_granted();
  const list = $("controllers");
  list.replaceChildren();
  list.classList.remove("stale");
  if (granted.configurators + granted.bootloaders > 0) {
    // The list needs the controllers, which only the page itself may reach.
    const result = await page.vx.run(["--list"], { usb: navigator.usb });
    const decoder = new TextDecoder();
    for (const line of decoder.decode(result.stdout).split("\n").filter(Boolean)) {
      const item = document.createElement("li");
      item.textContent = line;
      list.append(item);
    }
    for (const line of result.stderr.split("\n").filter(Boolean)) {
      const item = document.createElement("li");
      const message = message_of(line);
      item.className = message.severity;
      item.textContent = message.words;
      list.append(item);
    }
    page.listing = { status: result.status, stdout: decoder.decode(result.stdout), stderr: result.stderr };
  }
  page.listed = (page.listed ?? 0) + 1;
}

// Looks at the controllers again, unless a run is using them.
async function refresh_controllers() {
  if (deviceBusy) return;
  set_device_busy(true);
  try {
    await list_controllers();
  } finally {
    set_device_busy(false);
  }
}

// Runs the tool on the controller with its messages in the tab (the raw
// output one click away); one run at a time. A failure leaves the page as
// usable as before. The list of controllers is not taken again by itself,
// since a controller may still be restarting: it is marked as older than the
// run, and Refresh takes it again.
async function on_device(args, files = {}, { onTransfer } = {}) {
  if (deviceBusy) return null;
  set_device_busy(true);
  select_tab("controller");
  const raw = new MessageLog(show_raw);
  const tidy = new MessageLog(show_messages);
  const write = (text) => {
    raw.write(text);
    tidy.write(text);
  };
  write(`$ vorlanex ${args.join(" ")}\n`);
  try {
    const result = await page.vx.run(args, {
      files,
      onTransfer,
      onStderr: write,
    });
    const output = new TextDecoder().decode(result.stdout);
    if (output) write(output);
    raw.write(result.status === 0 ? "done\n" : `ended with status ${result.status}\n`);
    page.lastRun = { args, status: result.status, stdout: output, stderr: result.stderr };
    return result;
  } catch (error) {
    write(`error: the tool failed: ${error.message ?? error}\n`);
    return null;
  } finally {
    $("controllers").classList.add("stale");
    await count_granted().catch(() => {});
    set_device_busy(false);
  }
}

// The update through its dialog (update.js). When the restarted
// controller's bootloader is a device the page may not use yet, the dialog
// asks for it and goes on: that is the case when a granted controller was
// there before a failed update, none is after it, and the tool looked for
// the bootloader in vain.
async function run_update(args, files, onTransfer) {
  const before = await grantedDevices();
  const result = await on_device(args, files, { onTransfer });
  const after = await grantedDevices();
  const vanished = before.configurators + before.bootloaders > 0 && after.configurators + after.bootloaders === 0;
  return result && { ...result, needsBootloader: result.status !== 0 && vanished && namesBootloader(result.missing) };
}

// The system the browser runs on, for the advice that differs by it.
function system() {
  const agent = navigator.userAgent;
  if (agent.includes("CrOS")) return "chromeos";
  if (agent.includes("Windows")) return "windows";
  if (agent.includes("Android")) return "android";
  if (agent.includes("Mac OS X")) return "mac";
  if (agent.includes("Linux")) return "linux";
  return "other";
}

// What to check when the browser offered no controller to choose.
function connect_checklist(os) {
  const [configurator, bootloader] = faceIds();
  const items = [
    "The cable carries data: some USB cables only charge.",
    "The port powers the controller: try another port, or a powered hub.",
    "When the computer powers the controller: it is fitted, and the computer is switched on.",
  ];
  const driver = {
    windows: `Windows needs the WinUSB driver for ${configurator} and ${bootloader}, once: install it ` +
      "with Zadig (Options, List All Devices, the controller, WinUSB, Install Driver), then plug " +
      "the controller in again.",
    linux: "Linux needs the udev rule 60-vorlanex.rules: install it, load it with sudo udevadm " +
      "control --reload-rules, then plug the controller in again.",
    chromeos: "ChromeOS needs nothing installed.",
    mac: "macOS needs nothing installed.",
  }[os];
  if (driver) items.push(driver);
  return items;
}

function show_connect_help() {
  const list = $("connect-checklist");
  list.replaceChildren();
  for (const text of connect_checklist(system())) {
    const item = document.createElement("li");
    item.textContent = text;
    list.append(item);
  }
  $("connect-help").hidden = false;
  $("connect-help").scrollIntoView({ block: "nearest" });
}

async function connect_controller() {
  $("connect-help").hidden = true;
  let chosen = false;
  try {
    chosen = await connect();
  } catch (error) {
    console.warn("the browser offered no controller:", error);
  }
  if (!chosen) show_connect_help();
  await refresh_controllers();
}

function wire_device_controls() {
  if (!deviceSupport().webusb) {
    $("no-webusb").hidden = false;
    for (const id of ["connect", "refresh", ...kDeviceButtons]) {
      $(id).disabled = true;
      $(id).title = "This browser has no WebUSB";
    }
    return;
  }
  $("connect").addEventListener("click", connect_controller);
  $("connect-again").addEventListener("click", connect_controller);
  $("refresh").addEventListener("click", refresh_controllers);
  $("run-now").addEventListener("click", () => on_device([fileName], { [fileName]: text() }));
  $("store").addEventListener("click", () => on_device(["configure", fileName], { [fileName]: text() }));
  $("identify").addEventListener("click", () => on_device(["-i"]));
  $("reset").addEventListener("click", () => on_device(["reset"]));
  $("update").addEventListener("click", () => $("firmware").click());
  page.update = new UpdateFlow({ vx: () => page.vx, run: run_update, grantBootloader, download });
  $("firmware").addEventListener("change", async (event) => {
    const [file] = event.target.files;
    event.target.value = "";
    if (file) await page.update.open(file, toolFileName(file.name));
  });
  // A controller that comes or goes changes what the buttons may do; what
  // it is, the list says when asked (Refresh) or after the next run, so that
  // nothing is sent to a controller behind the user's back.
  watchDevices(() => count_granted());
  count_granted();
}

function show_device_support() {
  const notice = $("webusb");
  if (deviceSupport().webusb) {
    notice.innerHTML =
      "This browser has WebUSB: connect the controller in the <b>Controller</b> tab to run, store, " +
      "reset or update it from this page.";
  } else {
    notice.classList.add("missing");
    notice.innerHTML =
      "<b>This browser has no WebUSB</b>, so this page cannot reach the controller. Writing, checking " +
      "and compiling work here; store the downloaded image with <code>vorlanex configure</code>, or " +
      "use a browser with WebUSB (Chrome, Edge, Chromium).";
  }
}

// ---- start -----------------------------------------------------------------

function wire_controls() {
  $("open").addEventListener("click", () => $("file").click());
  $("file").addEventListener("change", async (event) => {
    const [file] = event.target.files;
    if (file) await open_file(file);
    event.target.value = "";
  });
  const select = $("examples");
  for (const name of Object.keys(examples).sort()) {
    const option = document.createElement("option");
    option.value = name;
    option.textContent = name;
    select.append(option);
  }
  select.addEventListener("change", () => {
    if (!select.value) return;
    set_text(examples[select.value], select.value);
    toast(`Example ${select.value} loaded (Ctrl+Z brings your text back)`);
    select.value = "";
    view.focus();
  });
  $("save-text").addEventListener("click", () => {
    download(fileName, text(), "text/plain");
    savedText = text();
    remember();
  });
  $("download-image").addEventListener("click", download_image);
  $("print").addEventListener("click", () => window.print());
  fillReference($("reference-keywords"), keywords);
  window.addEventListener("beforeprint", fill_cheat_sheet);
  $("render").addEventListener("click", show_image_as_text);
  wireTabs(document.querySelector(".tabs"), (name) => {
    select_tab(name);
    // Opening the tab is asking what is connected.
    if (name === "controller" && page.vx && deviceSupport().webusb) refresh_controllers();
  });
  select_tab("problems");
  // What is still to be kept when the page goes, and nothing more: a page
  // whose storage was cleared keeps it clear.
  window.addEventListener("pagehide", () => rememberTimer !== null && remember_now());
  wire_dropping();
  wire_device_controls();
}

// The bindings of the last check, as the keyboard shows them.
function fill_cheat_sheet() {
  const doc = view.state.doc;
  fillCheatSheet($("keyboard"), $("print-sheet"), {
    bindings: page.bindings ?? [],
    lineText: (number) => (number <= doc.lines ? doc.line(number).text : ""),
    fileName,
    tables,
  });
}
page.fillCheatSheet = fill_cheat_sheet;

function wire_dropping() {
  const overlay = $("drop");
  let depth = 0;
  window.addEventListener("dragenter", (event) => {
    event.preventDefault();
    depth += 1;
    overlay.hidden = false;
  });
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("dragleave", () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) overlay.hidden = true;
  });
  window.addEventListener("drop", async (event) => {
    event.preventDefault();
    depth = 0;
    overlay.hidden = true;
    const [file] = event.dataTransfer?.files ?? [];
    if (file) await open_file(file);
  });
}

async function start() {
  workOffline($("new-version"));
  wire_controls();
  show_device_support();
  const kept = remembered();
  if (kept) set_text(kept.text, kept.name || "untitled.conf", { saved: kept.saved });
  else set_text(examples[kFirstExample] ?? "", kFirstExample);
  // What the page starts with is kept already, or an example.
  clearTimeout(rememberTimer);
  rememberTimer = null;
  page.sharing = { text, unsaved, ask, toast, load: (content, name) => set_text(content, name, { saved: false }) };
  page.shareOpened = wireSharing($("copy-link"), page.sharing);

  page.vx = await createPageTool(tables);
  timings.ready = performance.now();
  show_timings();
  const version = await page.vx.run(["--version"]);
  $("version").textContent = `${new TextDecoder().decode(version.stdout).split("\n")[0]} · running in this page`;
  show_keys(keys_of(tables));
  forceLinting(view);
}

page.ready = start().catch((error) => {
  $("status").className = "status bad";
  $("status").textContent = `the tool did not load: ${error.message ?? error}`;
  throw error;
});
