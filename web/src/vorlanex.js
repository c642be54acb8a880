// vorlanex in a browser or in node: the command-line tool built as
// WebAssembly, one entry point for everything the page does.
//
//   const vx = await createVorlanex();
//   const r = await vx.run(["convert", "my.conf", "my.bin"], { files: { "my.conf": text } });
//   // r.status, r.stdout (Uint8Array), r.stderr (string), r.files["my.bin"]
//   await vx.run(["-i"]);  // device commands use the controllers the page was granted
//   vx.check(text);     // [{ line, severity, text }]: the messages of loading the text
//   vx.bindings(text);  // [{ code, lines }]: the keys and slots the text binds, and where
//   vx.tables();        // the tool's own tables: keywords, keys, USB IDs, limits...
//   vx.keywords();      // the command words of the language
//
// Every run starts a fresh instance of the tool from one compiled module, on
// a private in-memory file system: nothing of one run (options, definitions,
// files) reaches the next, as with separate processes.

import createVorlanexModule from "./vorlanex-core.js";
import { WebUsbLink } from "./webusb.js";

const kWorkingDirectory = "/work";
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function bytes_of(value) {
  if (value === undefined || value === null) return new Uint8Array(0);
  if (typeof value === "string") return encoder.encode(value);
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) {
    return new Uint8Array(value.buffer ?? value, value.byteOffset ?? 0, value.byteLength);
  }
  throw new TypeError("expected a string or bytes");
}

// The bytes of vorlanex-core.wasm beside this file: read from the disk in
// node, fetched by the browser.
async function wasm_bytes(url) {
  if (typeof process === "object" && process.versions?.node && url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

// A growing byte buffer for what the tool writes, one byte at a time.
class ByteSink {
  constructor() {
    this.bytes = new Uint8Array(1024);
    this.length = 0;
  }
  push(byte) {
    if (this.length === this.bytes.length) {
      const larger = new Uint8Array(this.bytes.length * 2);
      larger.set(this.bytes);
      this.bytes = larger;
    }
    this.bytes[this.length++] = byte & 0xff;
  }
  take() {
    return this.bytes.slice(0, this.length);
  }
}

// An instance of the tool that has not run main. `streams` has its standard
// streams: stdin() gives a byte or null at the end, stdout(byte), stderr(byte).
function instantiate(compiled, streams, vorlanexUsb = null) {
  return createVorlanexModule({
    vorlanexUsb,
    noInitialRun: true,
    thisProgram: "vorlanex",
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    // Nothing may end the host process (node's default).
    quit(status, toThrow) {
      throw toThrow;
    },
    stdin: streams.stdin,
    stdout: (byte) => byte !== null && streams.stdout(byte),
    stderr: (byte) => byte !== null && streams.stderr(byte),
    print() {},
    printErr() {},
  });
}

function place_files(FS, files) {
  FS.mkdir(kWorkingDirectory);
  FS.chdir(kWorkingDirectory);
  for (const [name, content] of Object.entries(files)) {
    if (name.includes("/")) throw new Error(`${name}: files go in the working directory`);
    FS.writeFile(name, bytes_of(content));
  }
}

function collect_files(FS) {
  const files = {};
  for (const name of FS.readdir(kWorkingDirectory)) {
    const path = `${kWorkingDirectory}/${name}`;
    if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
  }
  return files;
}

// main(argc, argv) of the instance, which may suspend itself while it waits
// for a device or a timer; then its output is flushed, as at a process's end.
async function call_main(tool, argv) {
  const pointers = argv.map((arg) => {
    const bytes = encoder.encode(arg);
    const address = tool._malloc(bytes.length + 1);
    tool.HEAPU8.set(bytes, address);
    tool.HEAPU8[address + bytes.length] = 0;
    return address;
  });
  const table = tool._malloc(4 * (argv.length + 1));
  pointers.forEach((address, i) => tool.HEAP32.set([address], (table >> 2) + i));
  tool.HEAP32[(table >> 2) + argv.length] = 0;
  const status = await tool.ccall("main", "number", ["number", "number"], [argv.length, table], { async: true });
  tool._vorlanex_flush();
  return status;
}

/// Loads the tool. `options.wasm` may give the module's URL or its bytes.
export async function createVorlanex(options = {}) {
  let source = options.wasm ?? new URL("vorlanex-core.wasm", import.meta.url);
  if (typeof source === "string" || source instanceof URL) {
    source = await wasm_bytes(new URL(source, import.meta.url));
  }
  const compiled = source instanceof WebAssembly.Module ? source : await WebAssembly.compile(source);
  // One instance, which never runs main, answers check() and tables().
  const helper = await instantiate(compiled, { stdin: () => null, stdout() {}, stderr() {} });
  const toolTables = JSON.parse(helper.UTF8ToString(helper._vorlanex_tables()));

  /// Runs the command line (without the program's name) as the native tool
  /// would; resolves to { status, stdout, stderr, files, missing }, `missing`
  /// the USB IDs whose last search found no device the page may use. Device
  /// commands reach the controllers through `usb` (navigator.usb where there is one);
  /// `onStderr(text)` hears the tool's messages as they come, and
  /// `onTransfer(setup, result)` each vendor request as it ends.
  async function run(args = [], { stdin, files = {}, usb, onStderr, onTransfer } = {}) {
    const input = bytes_of(stdin);
    let position = 0;
    const out = new ByteSink();
    const err = new ByteSink();
    const stream = new TextDecoder();
    const usbApi = usb === undefined ? globalThis.navigator?.usb : usb;
    const link = usbApi ? new WebUsbLink(usbApi, { onTransfer, errors: toolTables.libusbErrors }) : null;
    const tool = await instantiate(compiled, {
      stdin: () => (position < input.length ? input[position++] : null),
      stdout: (byte) => out.push(byte),
      stderr: (byte) => {
        err.push(byte);
        onStderr?.(stream.decode(new Uint8Array([byte]), { stream: true }));
      },
    }, link);
    place_files(tool.FS, files);
    const status = await call_main(tool, ["vorlanex", ...args.map(String)]);
    return {
      status: status & 0xff,
      stdout: out.take(),
      stderr: decoder.decode(err.take()),
      files: collect_files(tool.FS),
      missing: link ? link.missing() : [],
    };
  }

  // Calls an entry point of the helper with each argument (text or bytes)
  // copied into its memory as (address, length), or as a NUL-terminated
  // string for a `{ string }`; the text it answers.
  function ask_helper(entry, ...values) {
    const addresses = [];
    const args = [];
    for (const value of values) {
      const bytes = value?.string !== undefined ? new TextEncoder().encode(`${value.string}\0`) : bytes_of(value);
      const address = helper._malloc(Math.max(bytes.length, 1));
      helper.HEAPU8.set(bytes, address);
      addresses.push(address);
      args.push(address);
      if (value?.string === undefined) args.push(bytes.length);
    }
    try {
      return helper.UTF8ToString(helper[entry](...args));
    } finally {
      for (const address of addresses) helper._free(address);
    }
  }

  function json_lines(text) {
    return text
      .split("\n")
      .filter((line) => line !== "")
      .map((line) => JSON.parse(line));
  }

  /// The messages of loading the text as convert does, each with its line
  /// (0 when it belongs to none) and severity ("error", "warning", "info", or
  /// "hint": advice after the lines it explains, or a note on a statement):
  /// [{ line, severity, text }].
  function check(text) {
    return json_lines(ask_helper("_vorlanex_check", text));
  }

  /// What the firmware file `name` holding `bytes` is, before anything is
  /// written: { kind ("hex", "bin" or "" when it cannot be read), start,
  /// size, accepted, messages: [{ line, severity, text }] }, in the words
  /// `update` prints.
  function firmware(name, bytes) {
    const [summary, ...messages] = json_lines(ask_helper("_vorlanex_firmware", { string: name }, bytes));
    return { ...summary, messages };
  }

  /// The keys and slots the text binds, each with the lines (from 1) of its
  /// binding, up to the first line the tool refuses: [{ code, lines }].
  function bindings(text) {
    return JSON.parse(ask_helper("_vorlanex_bindings", text));
  }

  /// The tool's own tables (src/tables/tables.h), as the native build's
  /// bin/tables.json has them.
  function tables() {
    return toolTables;
  }

  /// The command words of the language, from its table of commands.
  function keywords() {
    return toolTables.keywords;
  }

  return { run, check, bindings, firmware, tables, keywords };
}

export default createVorlanex;
