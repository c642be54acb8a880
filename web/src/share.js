// A configuration as a link: the text, compressed (deflate-raw) and in
// base64url, in the URL's fragment, which the browser never sends to a
// server. The fragment starts with the format's version ("v1:"), so a later
// page can still read the links this one made.

const kVersion = "v1";
const kPrefix = `${kVersion}:`;

async function through(stream, bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

function toBase64Url(bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replaceAll("-", "+").replaceAll("_", "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

/// The fragment (without "#") that holds `text`.
export async function fragmentOf(text) {
  const packed = await through(new CompressionStream("deflate-raw"), new TextEncoder().encode(text));
  return kPrefix + toBase64Url(packed);
}

/// The text a fragment holds; null for a fragment that is no share link,
/// { error } for one this page cannot read (broken, or a later version).
export async function textOf(fragment) {
  const match = /^v(\d+):(.*)$/s.exec(fragment.replace(/^#/, ""));
  if (!match) return null;
  if (`v${match[1]}` !== kVersion) return { error: `the link is of a later format (v${match[1]}) than this page reads` };
  try {
    const bytes = await through(new DecompressionStream("deflate-raw"), fromBase64Url(match[2]));
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes) };
  } catch {
    return { error: "the link is broken: its text cannot be read" };
  }
}

/// The page's address with `text` in its fragment.
export async function linkOf(text, location) {
  const url = new URL(location);
  url.hash = await fragmentOf(text);
  return url.href;
}

// Chromium takes addresses up to 2 MB; longer links would be cut.
const kLongestLink = 2 * 1024 * 1024;

/// Wires the "Copy link" button and the opening of links. `page` gives
/// { text(), unsaved(), load(text, name), ask(question, yes, no),
/// toast(text) }. A link's text only goes into the editor: what the editor
/// holds reaches a controller only when the user asks for it.
export function wireSharing(button, page) {
  button.addEventListener("click", async () => {
    const link = await linkOf(page.text(), location.href);
    if (link.length > kLongestLink) {
      page.toast("The text is too long for a link: save it as a file and share that");
      return;
    }
    page.shared = link;
    try {
      await navigator.clipboard.writeText(link);
      page.toast("Link copied: it holds the whole text, which opens in the editor");
    } catch {
      window.prompt("Copy this link (it holds the whole text):", link);
    }
  });
  window.addEventListener("hashchange", () => openLink(page));
  return openLink(page);
}

/// Opens the link in the page's address, if it is one: the text replaces
/// the editor's after asking, when the editor holds text not saved. The
/// fragment goes from the address then, so a reload does not ask again.
export async function openLink(page) {
  const shared = await textOf(location.hash);
  if (shared === null) return false;
  history.replaceState(null, "", location.pathname + location.search);
  if (shared.error) {
    page.toast(`This link holds no text: ${shared.error}`);
    return false;
  }
  if (page.unsaved() && page.text() !== shared.text &&
      !(await page.ask("Replace the text you have not saved with the text of the link?", "Replace", "Keep my text"))) {
    return false;
  }
  page.load(shared.text, "shared.conf");
  page.toast("The link's text is in the editor: nothing was sent to a controller");
  return true;
}
