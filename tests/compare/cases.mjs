// The shared table of comparison cases (cases.json beside this file), read
// for JavaScript: the page's tests in node use it.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// (Not import.meta.dirname: Debian 12's node 18 lacks it.)
export const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));

export function load() {
  return JSON.parse(readFileSync(join(root, "tests", "compare", "cases.json"), "utf8"));
}

/// The bytes a file of the table stands for; `made` holds the files already
/// made (for "image"), `native` is the native tool.
export function sourceBytes(source, made = {}, native = null) {
  if ("text" in source) {
    const parts = Array.isArray(source.text) ? source.text : [source.text];
    return Buffer.from(parts.map((p) => (typeof p === "string" ? p : p[0].repeat(p[1]))).join(""));
  }
  if ("hex" in source) return Buffer.from(source.hex, "hex");
  if ("file" in source) {
    const paths = Array.isArray(source.file) ? source.file : [source.file];
    const data = Buffer.concat(paths.map((p) => readFileSync(join(root, p))));
    return "first" in source ? data.subarray(0, source.first) : data;
  }
  if ("image" in source) {
    const dir = mkdtempSync(join(tmpdir(), "vorlanex-image-"));
    try {
      writeFileSync(join(dir, source.image), made[source.image]);
      const result = spawnSync(native, ["convert", join(dir, source.image), "-"], { timeout: 60000 });
      if (result.status !== 0) throw new Error(`cases.json: ${source.image}: ${result.stderr}`);
      return result.stdout;
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
  throw new Error(`cases.json: a file without content: ${JSON.stringify(source)}`);
}

function exampleNames() {
  return readdirSync(join(root, "examples"))
    .filter((name) => name.endsWith(".conf"))
    .map((name) => name.slice(0, -".conf".length))
    .sort();
}

/// Every file a case starts with, name -> bytes (null for a sub-folder).
export function folder(table, native) {
  const made = {};
  for (const name of exampleNames()) {
    made[`${name}.conf`] = readFileSync(join(root, "examples", `${name}.conf`));
    made[`${name}.bin`] = readFileSync(join(root, "tests", "golden", `${name}.bin`));
  }
  for (const [name, source] of Object.entries(table.folder)) {
    made[name] = source.folder ? null : sourceBytes(source, made, native);
  }
  return made;
}

/// The cases ({ args, stdin }) with @EXAMPLE@ repeated for every example,
/// without those that need what this runner lacks (`can` lists what it has).
export function* cases(table, can = []) {
  for (const { args, stdin = null, needs = [] } of table.cases) {
    if (!needs.every((need) => can.includes(need))) continue;
    const text = JSON.stringify([args, stdin]);
    if (!text.includes("@EXAMPLE@")) {
      yield { args, stdin };
      continue;
    }
    for (const name of [...exampleNames(), ...table.examples]) {
      const [a, s] = JSON.parse(text.replaceAll("@EXAMPLE@", name));
      yield { args: a, stdin: s };
    }
  }
}
