// The page's own modules against the tool: the keyboard's layout against the
// key table, the bindings the tool finds in a text, the names and stored
// texts that come from outside the page. node --test web/test/page.test.mjs,
// with VORLANEX_SITE (the built site, build-web).

import { test } from "node:test";
import assert from "node:assert/strict";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { root } from "../../tests/compare/cases.mjs";
import { allKeys, kKeyboardRows } from "../src/layout.js";
import { isBinary, toolFileName } from "../src/names.js";
import { readKept, storageKey } from "../src/storage.js";

const site = resolve(process.env.VORLANEX_SITE ?? join(root, "build-web"));
const { createVorlanex } = await import(pathToFileURL(join(site, "vorlanex.js")).href);
const vx = await createVorlanex();
const tables = vx.tables();

test("the keyboard draws every key of the matrix once, by its first name, and nothing else bindable", () => {
  const drawn = allKeys().filter((key) => key.name !== null).map((key) => key.name);
  const matrix = tables.keys.map((key) => key.names[0]);
  assert.deepEqual([...drawn].sort(), [...matrix].sort());
  assert.equal(new Set(drawn).size, drawn.length);
  // Only the two keys the matrix lacks are drawn without a name.
  assert.deepEqual(allKeys().filter((key) => key.name === null).map((key) => key.legend), ["RESTORE", "SHIFT\nLOCK"]);
  // Each row of the main block is as wide as the first, so no key overlaps another.
  const width = (row) => (row.indent ?? 0) + row.keys.reduce((sum, key) => sum + key.width, 0);
  for (const row of kKeyboardRows.slice(0, 4)) assert.equal(width(row), width(kKeyboardRows[0]));
  assert.ok(width(kKeyboardRows[4]) <= width(kKeyboardRows[0]));
});

test("the tool names the keys and slots a text binds, with their lines, up to its first error", () => {
  const code = (name) => tables.keys.find((key) => key.names.includes(name)).code;
  const [unlocked] = tables.slots.named.filter((slot) => slot.name === "UNLOCKED").map((slot) => slot.code);
  const cases = [
    {
      text: "F1: type a\n# a comment\nf1: type b\nFIRE = RUNSTOP\nFIRE: press A\n$40: type x\nUNLOCKED: type y\nset a3 1\n",
      bound: [[code("F1"), [1, 3]], [code("RUNSTOP"), [5]], [0x40, [6]], [unlocked, [7]]],
    },
    { text: "F3: requires 2\r\nF3: type x\r\n", bound: [[code("F3"), [1, 2]]] },
    { text: "A: type a\nB: nonsense\nC: type c\n", bound: [[code("A"), [1]]] },
    { text: "$FB: type x\n", bound: [] },
    { text: "", bound: [] },
  ];
  for (const { text, bound } of cases) {
    const expected = bound.map(([c, lines]) => ({ code: c, lines })).sort((a, b) => a.code - b.code);
    assert.deepEqual(vx.bindings(text), expected, JSON.stringify(text));
  }
});

test("a file's name never reaches the tool as an option or as standard input", async () => {
  const cases = [
    ["-keys.conf", "_keys.conf"],
    ["-", "_"],
    ["--version", "_-version"],
    ["../a/b.conf", "_a_b.conf"],
    ["line\nbreak.conf", "line_break.conf"],
    ["", "untitled.conf"],
    [123, "123"],
  ];
  for (const [name, expected] of cases) assert.equal(toolFileName(name), expected, JSON.stringify(name));
  const name = toolFileName("-keys.conf");
  const result = await vx.run(["convert", name, "out.bin"], { files: { [name]: "F1: type hi\n" } });
  assert.equal(result.status, 0, result.stderr);
  assert.ok(result.files["out.bin"].length > 0);
  assert.equal(result.stdout.length, 0);
});

test("kept texts are read only when they are what the page wrote, under a key of the site's path", () => {
  const storage = (value) => ({ getItem: () => value });
  const unusable = [null, "not json", "123", "[]", "null", '{"name":123,"text":"x"}', '{"name":"a","text":5}', '{"name":"a"}'];
  for (const value of unusable) assert.equal(readKept(storage(value), "k"), null, value);
  assert.deepEqual(readKept(storage('{"name":"a.conf","text":"F1: type x\\n","saved":true}'), "k"),
    { name: "a.conf", text: "F1: type x\n", saved: true });
  assert.deepEqual(readKept({ getItem: () => { throw new Error("denied"); } }, "k"), null);
  assert.equal(storageKey("https://h/a/"), storageKey("https://h/a/index.html"));
  assert.notEqual(storageKey("https://h/a/"), storageKey("https://h/b/"));
});

test("an image is told from a text by its bytes, whatever its name", async () => {
  const image = (await vx.run(["convert", "t.conf", "t.bin"], { files: { "t.conf": "F1: type hi\n" } })).files["t.bin"];
  assert.ok(isBinary(image));
  assert.ok(!isBinary(new TextEncoder().encode("F1: type grüße · ключ\n")));
  assert.ok(isBinary(new Uint8Array([0x46, 0x31, 0x00])));
});

test("the keywords' help covers each keyword of the tool once, and each example is one the tool takes", async () => {
  const { readKeywords } = await import("../site/keywords.mjs");
  const keywords = await readKeywords(join(root, "doc", "keywords.json"));
  const described = keywords.flatMap((group) => group.keywords.flat());
  assert.deepEqual([...described].sort(), [...tables.keywords].sort());
  for (const group of keywords) {
    assert.deepEqual(vx.check(`F1: ${group.example}\n`), [], group.example);
  }
});
