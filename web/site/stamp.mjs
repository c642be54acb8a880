// Makes a built site installable and gives it its version:
//   node web/site/stamp.mjs SITE_DIR
// writes the web app manifest and the icons, then the service worker with
// the list of the site's files and a digest of each. The version is a
// digest of them all, so that any change to any file is a new version.

import { createHash } from "node:crypto";
import { readFile, readdir, writeFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { iconFiles } from "./icons.mjs";

const here = dirname(fileURLToPath(import.meta.url));
// Files of the site folder that are no part of what the page loads.
const kNotServed = new Set(["sw.js", "package.json"]);

/// The manifest: what an installed page is called, how it opens, its icons.
export function manifest(icons) {
  return {
    name: "vorlanex configurator",
    short_name: "vorlanex",
    description: "Key bindings and commands for the vorlanex keyboard controller, checked and compiled in the page",
    id: "./",
    start_url: "./",
    scope: "./",
    display: "standalone",
    background_color: "#f4f6f9",
    theme_color: "#2b6cb0",
    icons,
  };
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

export async function stampSite(siteDir) {
  const { files, manifestIcons } = iconFiles();
  for (const [name, contents] of Object.entries(files)) await writeFile(join(siteDir, name), contents);
  await writeFile(join(siteDir, "manifest.webmanifest"), JSON.stringify(manifest(manifestIcons), null, 1) + "\n");

  const entries = await readdir(siteDir, { withFileTypes: true });
  const names = entries.filter((e) => e.isFile() && !kNotServed.has(e.name)).map((e) => e.name).sort();
  const digests = {};
  for (const name of names) digests[name] = sha256(await readFile(join(siteDir, name)));
  const version = sha256(names.map((name) => `${name} ${digests[name]}\n`).join("")).slice(0, 16);
  const worker = (await readFile(join(here, "..", "src", "sw.js"), "utf8"))
    .replace("__VORLANEX_VERSION__", `vorlanex-${version}`)
    .replace("__VORLANEX_FILES__", JSON.stringify(digests));
  await writeFile(join(siteDir, "sw.js"), worker);
  return version;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [siteDir] = process.argv.slice(2);
  if (!siteDir) {
    console.error("usage: node web/site/stamp.mjs SITE_DIR");
    process.exit(2);
  }
  console.log(`version ${await stampSite(resolve(siteDir))}`);
}
