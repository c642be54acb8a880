// The cheat sheet the Print button gives: the keyboard with each bound
// key's first command written on it, and the slots with all their
// commands, on one page (the print rules of style.css hide the rest).

import { codeText, statementOf } from "./readable.js";

/// Fills the sheet for `bindings` ([{ code, lines }]) of the text whose
/// line n is `lineText(n)`: labels on the keys of `keyboard` (the element
/// the keyboard is drawn in) and the list of slots in `sheet`.
export function fillCheatSheet(keyboard, sheet, { bindings, lineText, fileName, tables }) {
  const linesOf = new Map(bindings.map((binding) => [binding.code, binding.lines]));
  for (const label of keyboard.querySelectorAll(".print-command")) label.remove();
  for (const key of keyboard.querySelectorAll(".board .key[data-code]")) {
    const lines = linesOf.get(Number(key.dataset.code)) ?? [];
    if (lines.length === 0) continue;
    const label = document.createElement("small");
    label.className = "print-command";
    label.textContent = statementOf(lineText(lines[0])) + (lines.length > 1 ? " …" : "");
    key.append(label);
  }

  const named = new Map(tables.slots.named.map((slot) => [slot.code, slot.name]));
  const title = document.createElement("h2");
  title.textContent = `${fileName}: keys and slots`;
  const list = document.createElement("dl");
  list.className = "print-slots";
  const slots = bindings.filter((binding) => binding.code >= tables.slots.first).sort((a, b) => a.code - b.code);
  for (const slot of slots) {
    // A slot's commands stay in one column with it.
    const entry = document.createElement("div");
    const term = document.createElement("dt");
    term.textContent = named.has(slot.code) ? `${named.get(slot.code)} (${codeText(slot.code)})` : codeText(slot.code);
    entry.append(term);
    for (const number of slot.lines) {
      const command = document.createElement("dd");
      command.textContent = statementOf(lineText(number));
      entry.append(command);
    }
    list.append(entry);
  }
  const none = document.createElement("p");
  none.textContent = "The text binds no slot.";
  sheet.replaceChildren(title, slots.length > 0 ? list : none);
}
