// The tool as the page uses it: vx.run and vx.check as vorlanex.js has them,
// but run in Web Workers, so that no text, however large, stops the page.
// One worker answers the page's runs; another checks the text as it is
// typed, and a check that the next keystroke makes stale is dropped with its
// worker, which a fresh one replaces at once.

import { createVorlanex } from "./vorlanex.js";

/// What a dropped check resolves to.
export const kStale = Symbol("stale");

const kWasm = "vorlanex-core.wasm";

// The tool's module, compiled once (while it downloads, where the server
// names its type) and handed to every worker.
async function compiledModule() {
  const url = new URL(kWasm, import.meta.url);
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

class ToolWorker {
  constructor(module) {
    this.worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
    this.pending = new Map();
    this.nextId = 1;
    this.worker.addEventListener("message", ({ data }) => {
      const waiting = this.pending.get(data.id);
      if (!waiting) return;
      this.pending.delete(data.id);
      if ("error" in data) waiting.reject(new Error(data.error));
      else waiting.resolve(data.value);
    });
    this.worker.addEventListener("error", (event) => {
      event.preventDefault();
      this.fail(new Error(`the tool's worker failed: ${event.message ?? "unknown error"}`));
    });
    this.ready = this.call("load", { module });
  }

  call(op, payload) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ id, op, ...payload });
    });
  }

  fail(reason) {
    for (const waiting of this.pending.values()) waiting.reject(reason);
    this.pending.clear();
  }

  end() {
    this.worker.terminate();
    this.fail(kStale);
  }
}

/// Loads the tool for the page: { run, check, analyse, firmware, tables, keywords }.
/// `tables` are the tool's tables the page was built with.
export async function createPageTool(tables) {
  const module = await compiledModule();
  const runner = new ToolWorker(module);
  let checker = new ToolWorker(module);
  let checking = null;
  let onPage = null;
  await Promise.all([runner.ready, checker.ready]);

  /// As vx.run. A run that follows the controller (with `onStderr`,
  /// `onTransfer` or a `usb`) stays on the page's thread, where the page's
  /// WebUSB permission lives; it waits on the device, not on the processor.
  async function run(args = [], options = {}) {
    const { stdin, files = {}, usb, onStderr, onTransfer } = options;
    if (usb !== null && (usb !== undefined || onStderr || onTransfer)) {
      onPage ??= createVorlanex({ wasm: module });
      return (await onPage).run(args, options);
    }
    return runner.call("run", { args: args.map(String), files, stdin });
  }

  /// As vx.check, answered by the worker.
  function check(text) {
    return runner.call("check", { text });
  }

  /// As vx.firmware, answered by the worker.
  function firmware(name, bytes) {
    return runner.call("firmware", { name, bytes });
  }

  /// The text's problems, bindings and image (as the worker's analyse), or
  /// kStale when a later call came before it was done.
  async function analyse(text, name, image) {
    if (checking) {
      checking.end();
      checker = new ToolWorker(module);
    }
    const mine = checker;
    checking = mine;
    try {
      await mine.ready;
      return await mine.call("analyse", { text, name, image });
    } catch (error) {
      if (error === kStale) return kStale;
      throw error;
    } finally {
      if (checking === mine) checking = null;
    }
  }

  return { run, check, analyse, firmware, tables: () => tables, keywords: () => tables.keywords };
}
