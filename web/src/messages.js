// The tool's lines as the page shows them. Every message of the tool begins
// with its severity word ("error: ", "warning: " and the grammar's
// "Warning: ", "hint: "); its other lines are progress, which informs.

const kSeverities = ["error", "warning", "hint"];

/// A line's severity ("error", "warning", "hint" or "info") and its words
/// without the severity word.
export function message_of(line) {
  const colon = line.indexOf(": ");
  const head = colon > 0 ? line.slice(0, colon).toLowerCase() : "";
  if (kSeverities.includes(head)) return { severity: head, words: line.slice(colon + 2) };
  return { severity: "info", words: line };
}
