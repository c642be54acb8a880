// The tool in a Web Worker: the page's checks and compiles run here, so that
// a large text never stops the page. The page sends the compiled module, then
// requests { id, op, ... }; each answer is { id, value } or { id, error }.

import { createVorlanex } from "./vorlanex.js";

let vx = null;
const encoder = new TextEncoder();

// The problems of a text as the page shows them, its bindings, and its
// image: { messages, bindings, image } where image is null unless the tool
// made one. A text larger than the tool takes is not checked: the tool's own
// refusal is its problem.
async function analyse({ text, name, image }) {
  const bytes = encoder.encode(text);
  const tables = vx.tables();
  const small = bytes.length <= tables.limits.textInput;
  const messages = small ? vx.check(bytes) : [];
  const bindings = small ? vx.bindings(bytes) : [];
  if (messages.some((message) => message.severity === "error")) return { messages, bindings, image: null };
  const result = await vx.run(["convert", name, image], { files: { [name]: bytes }, usb: null });
  const made = result.status === 0 ? result.files[image] : undefined;
  return { messages, bindings, image: made ?? null, refusal: made ? "" : result.stderr, status: result.status };
}

async function run({ args, files, stdin }) {
  const result = await vx.run(args, { files, stdin, usb: null });
  const { status, stdout, stderr, files: after } = result;
  return { status, stdout, stderr, files: after, missing: [] };
}

const kOperations = {
  load: async ({ module }) => {
    vx = await createVorlanex({ wasm: module });
    return true;
  },
  check: ({ text }) => vx.check(text),
  bindings: ({ text }) => vx.bindings(text),
  firmware: ({ name, bytes }) => vx.firmware(name, bytes),
  analyse,
  run,
};

self.addEventListener("message", async ({ data }) => {
  try {
    const value = await kOperations[data.op](data);
    self.postMessage({ id: data.id, value });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
});
