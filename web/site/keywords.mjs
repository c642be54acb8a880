// The keywords' words for the page (hover texts, the Reference tab), read
// from doc/keywords.json, the manual's source of them, as plain text.

import { readFile } from "node:fs/promises";

/// scdoc markup as plain text: *bold* and _underlined_ lose their marks,
/// a backslash escape keeps the escaped character.
export function plain(markup) {
  let out = "";
  for (let i = 0; i < markup.length; i++) {
    const c = markup[i];
    if (c === "\\" && i + 1 < markup.length) out += markup[++i];
    else if (c === "*") continue;
    else if (c === "_" && !(/[A-Za-z0-9]/.test(markup[i - 1] ?? "") && /[A-Za-z0-9]/.test(markup[i + 1] ?? ""))) continue;
    else out += c;
  }
  return out;
}

/// [{ names: [[word, short...]...], arguments, text, example }], plain.
export async function readKeywords(path) {
  const { groups } = JSON.parse(await readFile(path, "utf8"));
  return groups.map((group) => ({
    keywords: group.keywords,
    arguments: plain(group.arguments),
    text: plain(group.text.join(" ")),
    example: group.example,
  }));
}
