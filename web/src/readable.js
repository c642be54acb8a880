// How the page describes a binding to a person: the hover text of a key or
// slot. The one place that formats it, so that it can show the tool's own
// readable rendering of the commands once the tool has one.

/// A key code as the key list writes it: "$20".
export function codeText(code) {
  return `$${code.toString(16).toUpperCase().padStart(2, "0")}`;
}

/// The statement of a binding's line: what follows the key prefix, without
/// its comment.
export function statementOf(line) {
  const colon = line.indexOf(":");
  return line.slice(colon + 1).split("#")[0].trim();
}

/// "F1 ($20)" and then the binding's commands, one a line, each with the
/// line of the text it is on; `lineText(n)` gives line n of the text.
export function describeBinding(name, code, lines, lineText) {
  const title = name === codeText(code) ? name : `${name} (${codeText(code)})`;
  if (lines.length === 0) return `${title}: not bound (Enter starts a binding)`;
  const commands = lines.map((number) => `line ${number}: ${statementOf(lineText(number))}`);
  return [title, ...commands].join("\n");
}
