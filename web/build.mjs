// Puts the page together: node web/build.mjs CORE_DIR SITE_DIR
//
// CORE_DIR holds the tool built with emscripten (vorlanex-core.js and .wasm);
// SITE_DIR becomes a static site that needs nothing from elsewhere. The tool's
// tables are asked of the tool itself, the examples are read from examples/,
// and both are bundled into app.js with CodeMirror.

import { copyFile, mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import * as esbuild from "esbuild";
import { stampSite } from "./site/stamp.mjs";
import { readKeywords } from "./site/keywords.mjs";
import { execFileSync } from "node:child_process";

const here = dirname(fileURLToPath(import.meta.url));
const [coreDir, siteDir] = process.argv.slice(2).map((path) => resolve(path));
if (!coreDir || !siteDir) {
  console.error("usage: node web/build.mjs CORE_DIR SITE_DIR");
  process.exit(2);
}

await mkdir(siteDir, { recursive: true });
for (const name of ["vorlanex-core.js", "vorlanex-core.wasm"]) {
  await copyFile(join(coreDir, name), join(siteDir, name));
}
for (const name of ["vorlanex.js", "webusb.js", "worker.js"]) {
  await copyFile(join(here, "src", name), join(siteDir, name));
}
await copyFile(join(here, "index.html"), join(siteDir, "index.html"));
await copyFile(join(here, "style.css"), join(siteDir, "style.css"));
// Node takes the site's .js files for ES modules, as browsers do.
await writeFile(join(siteDir, "package.json"), '{ "type": "module" }\n');

// The tool's own tables (keywords, key names, duration units, USB IDs,
// limits, libusb's codes), from the tool just built.
const { createVorlanex } = await import(pathToFileURL(join(siteDir, "vorlanex.js")).href);
const tables = (await createVorlanex()).tables();
await writeFile(join(coreDir, "tables.json"), JSON.stringify(tables, null, 1) + "\n");

const examplesDir = join(here, "..", "examples");
const examples = {};
for (const name of (await readdir(examplesDir)).filter((n) => n.endsWith(".conf")).sort()) {
  examples[name] = await readFile(join(examplesDir, name), "utf8");
}

// The keywords' words, from the manual's source, and the manual itself.
const keywords = await readKeywords(join(here, "..", "doc", "keywords.json"));
await writeFile(join(siteDir, "manual.html"), execFileSync("python3", [join(here, "..", "doc", "manual_html.py")]));

// vorlanex:tables and vorlanex:examples are the data above (tables.json,
// beside the tool, shows what the page got); the tool's module stays a file
// of its own beside app.js.
const pageData = {
  name: "vorlanex page data",
  setup(build) {
    build.onResolve({ filter: /^vorlanex:/ }, (args) => ({ path: args.path, namespace: "vorlanex" }));
    build.onLoad({ filter: /.*/, namespace: "vorlanex" }, (args) => ({
      contents: JSON.stringify({ "vorlanex:tables": tables, "vorlanex:keywords": keywords }[args.path] ?? examples),
      loader: "json",
    }));
    build.onResolve({ filter: /^\.\/vorlanex\.js$/ }, (args) => ({ path: args.path, external: true }));
  },
};

await esbuild.build({
  entryPoints: [join(here, "src", "app.js")],
  outfile: join(siteDir, "app.js"),
  bundle: true,
  format: "esm",
  minify: true,
  target: ["es2020"],
  legalComments: "eof",
  plugins: [pageData],
  logLevel: "warning",
});
// The manifest, the icons and the service worker, whose version changes
// with any file of the site.
const version = await stampSite(siteDir);

const keyNames = tables.keys.flatMap((key) => key.names).length;
console.log(`web: ${siteDir} version ${version} (${tables.keywords.length} keywords, ${keyNames} key names, ${Object.keys(examples).length} examples)`);
