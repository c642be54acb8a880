// Names and bytes that come from outside the page (a picked or dropped file,
// the browser's storage) on their way to the tool.

/// The name the tool is given for a file: no folders, no control characters,
/// and never a word the tool would take for an option ("-keys.conf") or for
/// standard input ("-").
export function toolFileName(name) {
  const cleaned = String(name)
    .replace(/[\\/\u0000-\u001f\u007f]/g, "_")
    .replace(/^\.+/, "")
    .replace(/^-/, "_");
  return cleaned || "untitled.conf";
}

/// Whether the bytes are no text: a NUL byte, or bytes that are not UTF-8
/// (an image always ends with the byte 0xFF, which UTF-8 never holds).
export function isBinary(bytes) {
  if (bytes.includes(0)) return true;
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return false;
  } catch {
    return true;
  }
}
