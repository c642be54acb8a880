// The text the page keeps for the next visit. Its key is the site's path, so
// two copies of the site on one origin keep a text each; an entry that is
// not what this page wrote (another version's, edited by hand, broken) is
// ignored, never trusted.

const kPrefix = "vorlanex.configurator:";

/// The storage key of the site at `url` (a page's location): its folder, so
/// that "/a/" and "/a/index.html" share one text.
export function storageKey(url) {
  return kPrefix + new URL(".", url).pathname;
}

/// What was kept under `key`: { name, text, saved }, or null when nothing
/// usable is there.
export function readKept(storage, key) {
  let kept;
  try {
    kept = JSON.parse(storage.getItem(key));
  } catch {
    return null;
  }
  if (kept === null || typeof kept !== "object") return null;
  if (typeof kept.name !== "string" || typeof kept.text !== "string") return null;
  return { name: kept.name, text: kept.text, saved: kept.saved === true };
}

/// Keeps { name, text, saved }; false when the storage refused it (full,
/// switched off in a private window), which the page lives without.
export function keep(storage, key, { name, text, saved }) {
  try {
    storage.setItem(key, JSON.stringify({ name, text, saved }));
    return true;
  } catch {
    return false;
  }
}
