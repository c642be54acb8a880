// The tool in the page against the native tool: the command lines of the
// shared table (tests/compare/cases.json) must give the same standard output
// bytes, standard error text, exit status and files. node --test
// web/test/vorlanex.test.mjs, with VORLANEX_SITE (the built site, build-web)
// and VORLANEX_NATIVE (build/bin/vorlanex).

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { StringStream } from "@codemirror/language";
import { cases, folder, load, root, sourceBytes } from "../../tests/compare/cases.mjs";
import { vorlanexLanguage } from "../src/highlight.js";

const site = resolve(process.env.VORLANEX_SITE ?? join(root, "build-web"));
const native = resolve(process.env.VORLANEX_NATIVE ?? join(root, "build", "bin", "vorlanex"));
const { createVorlanex } = await import(pathToFileURL(join(site, "vorlanex.js")).href);
const vx = await createVorlanex();

const examples = readdirSync(join(root, "examples"))
  .filter((name) => name.endsWith(".conf"))
  .sort();
const example = (name) => readFileSync(join(root, "examples", name));

// The native tool in a directory of its own holding `files`; argv[0] is
// "vorlanex", as the page's tool calls itself.
function run_native(args, { stdin = "", files = {} } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "vorlanex-web-"));
  try {
    for (const [name, content] of Object.entries(files)) writeFileSync(join(dir, name), content);
    const result = spawnSync(native, args, { cwd: dir, input: stdin, argv0: "vorlanex", timeout: 20000 });
    const after = {};
    for (const name of readdirSync(dir)) {
      if (statSync(join(dir, name)).isFile()) after[name] = new Uint8Array(readFileSync(join(dir, name)));
    }
    return { status: result.status, stdout: new Uint8Array(result.stdout), stderr: result.stderr.toString(), files: after };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function hex(bytes) {
  return Buffer.from(bytes).toString("hex");
}

async function same_as_native(args, input = {}) {
  const expected = run_native(args, input);
  const actual = await vx.run(args, input);
  const what = JSON.stringify(args);
  assert.equal(actual.stderr, expected.stderr, `stderr of ${what}`);
  assert.equal(actual.status, expected.status, `status of ${what}`);
  assert.equal(hex(actual.stdout), hex(expected.stdout), `stdout of ${what}`);
  assert.deepEqual(Object.keys(actual.files).sort(), Object.keys(expected.files).sort(), `files of ${what}`);
  for (const name of Object.keys(expected.files)) {
    assert.equal(hex(actual.files[name]), hex(expected.files[name]), `${name} after ${what}`);
  }
  return actual;
}

// The shared table: every case, in a folder of the same files for both tools.
const table = load();
const files = Object.fromEntries(Object.entries(folder(table, native)).filter(([, data]) => data !== null));

test("the shared cases give the native tool's output, status and files", async () => {
  for (const { args, stdin } of cases(table)) {
    const named = args.map((arg) => arg.replaceAll("@NULL@", "/dev/null").replaceAll("@SEP@", "/"));
    await same_as_native(named, { files, ...(stdin === null ? {} : { stdin: files[stdin] }) });
  }
});

test("every example's image renders to a text that compiles to the same image", async () => {
  for (const name of examples) {
    const image = files[name.replace(/\.conf$/, ".bin")];
    const rendered = await vx.run(["convert", "image.bin", "back.conf"], { files: { "image.bin": image } });
    const again = await vx.run(["convert", "back.conf", "again.bin"], { files: { "back.conf": rendered.files["back.conf"] } });
    assert.equal(hex(again.files["again.bin"]), hex(image), `${name} round trip`);
  }
});

test("each run starts afresh: no file, option or definition of one run reaches the next", async () => {
  const first = await vx.run(["convert", "c.conf", "c.bin"], { files: { "c.conf": example("combination.conf") } });
  assert.equal(first.status, 0, first.stderr);
  const second = await vx.run(["convert", "c.conf", "c.bin"], { files: { "c.conf": example("combination.conf") } });
  assert.equal(second.status, 0, second.stderr);
  assert.deepEqual(Object.keys(second.files).sort(), ["c.bin", "c.conf"]);
  const listing = await vx.run([]);
  assert.deepEqual(listing.files, {});
});

test("check gives the parser's messages with their lines, as convert prints them", async () => {
  for (const { input, lines } of table.check.cases) {
    const text = sourceBytes(input);
    const messages = vx.check(text);
    assert.deepEqual([...new Set(messages.map((m) => m.line))], lines, String(text));
    const printed = run_native(["convert", "t.conf", "/dev/null"], { files: { "t.conf": text } }).stderr;
    assert.equal(messages.map((m) => `${m.text}\n`).join(""), printed);
    // Each line with errors is named by one of its messages.
    for (const line of lines) {
      assert.ok(messages.some((m) => m.line === line && m.text.startsWith(`error: line ${line}: `)), String(line));
    }
  }
});

test("check gives each message's severity as data, the grammar's capitalised Warning too", () => {
  const cases = [
    { text: "F1: type a\\qb\n", severities: ["warning"] },
    { text: "F1: bogus 3\n", severities: ["error", "error", "hint"] },
    { text: "F1: type a\\q\nbogus\n", severities: ["warning", "error", "error", "hint"] },
    { text: "F1: press SHIFT RETURN\n", severities: ["hint"] },
  ];
  for (const { text, severities } of cases) {
    assert.deepEqual(vx.check(text).map((m) => m.severity), severities, String(text));
  }
});

test("a did-you-mean hint names its word and what to put there, for the editor's quick fix", () => {
  const offers = vx.check("RUNSTOPP: type x\n").filter((m) => m.replacements);
  assert.deepEqual(offers.map(({ severity, word, replacements }) => ({ severity, word, replacements })),
    [{ severity: "hint", word: "RUNSTOPP", replacements: ["RUNSTOP"] }]);
});

test("the editor highlights every duration the grammar reads as a number", () => {
  const { streamParser } = vorlanexLanguage(vx.tables());
  const style_of = (word) => {
    const stream = new StringStream(word, 4, 2);
    const style = streamParser.token(stream, streamParser.startState(2));
    return stream.current() === word ? style : `${style} for ${stream.current()}`;
  };
  for (const unit of vx.tables().durationUnits) {
    assert.deepEqual(vx.check(`sleep 2${unit}\n`), [], unit);
    assert.equal(style_of(`2${unit}`), "number", unit);
  }
  assert.equal(style_of("1d2h3m4s5ms"), "number");
});

// Firmware starts with a jump (its reset vector): JMP 0x0068, then zeros.
function jumpingFirmware(size) {
  const image = new Uint8Array(size);
  image.set([0x0c, 0x94, 0x34, 0x00]);
  return image;
}

test("a run names the devices it last looked for in vain, as data", async () => {
  const none = { getDevices: async () => [] };
  const { configurator, bootloader } = vx.tables().usb;
  const update = await vx.run(["update", "fw.bin"], { files: { "fw.bin": jumpingFirmware(512) }, usb: none });
  assert.equal(update.status, 1);
  const ids = ({ vendorId, productId }) => ({ vendorId, productId });
  assert.deepEqual(update.missing, [ids(configurator), ids(bootloader)]);
  // A run that fails before it looks for a device names none.
  assert.deepEqual((await vx.run(["update", "missing.hex"], { usb: none })).missing, []);
});

test("the keywords are those of the table of commands, synonyms included", () => {
  const keywords = vx.keywords();
  for (const word of ["set", "inv", "invert", "type", "sleep", "expand", "status", "speed"]) {
    assert.ok(keywords.includes(word), word);
  }
  assert.equal(new Set(keywords).size, keywords.length);
});

test("without a controller, --list and the hints after a failure are the native tool's", async () => {
  for (const args of [["--list"], ["-l"], ["-i"], ["set", "a3", "1"]]) {
    const actual = await same_as_native(args);
    assert.match(actual.stderr, /^hint: /m, JSON.stringify(args));
  }
});
