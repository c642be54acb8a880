// The keyboard on screen: the computer's keys as they are laid out
// (layout.js), each a button that shows whether the text binds it, what its
// binding does, and takes the editor there; beside it the slots the text
// binds and the named ones.

import { kKeyboardRows } from "./layout.js";
import { codeText, describeBinding } from "./readable.js";

// The grid's columns: the main block's, a gap, the function keys'.
const kMainColumns = 64;
const kGapColumns = 2;

function keyButton(name, legend, title) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "key";
  button.dataset.key = name;
  button.dataset.bound = "false";
  for (const line of legend.split("\n")) {
    const part = document.createElement("span");
    part.textContent = line;
    button.append(part);
  }
  button.setAttribute("aria-label", title);
  return button;
}

// A key of the keyboard that is not in the matrix: drawn, never bindable.
function fixedKey(legend) {
  const key = document.createElement("span");
  key.className = "key fixed";
  key.title = `${legend.replace("\n", " ")}: not in the matrix, so the controller cannot see it`;
  for (const line of legend.split("\n")) {
    const part = document.createElement("span");
    part.textContent = line;
    key.append(part);
  }
  return key;
}

function place(element, row, column, width) {
  element.style.gridRow = String(row);
  element.style.gridColumn = `${column} / span ${width}`;
}

/// Draws the keyboard into `container`. `tables` are the tool's; `onChoose(
/// name, lines)` hears a key or slot chosen (click, Enter or Space), with the
/// lines of its binding. Returns { show(bindings, lineText) } for the text's
/// bindings ([{ code, lines }], as vx.bindings gives them).
export function createKeyboard(container, tables, onChoose) {
  const codeOf = new Map(tables.keys.map((key) => [key.names[0], key.code]));
  const elements = new Map();  // code -> button
  let linesOf = new Map();
  let lineText = () => "";

  const board = document.createElement("div");
  board.className = "board";
  board.style.gridTemplateColumns = `repeat(${kMainColumns + kGapColumns + 6}, minmax(0, 1fr))`;
  kKeyboardRows.forEach((row, index) => {
    let column = 1 + (row.indent ?? 0);
    for (const key of row.keys) {
      const element = key.name === null ? fixedKey(key.legend) : keyButton(key.name, key.legend, key.name);
      place(element, index + 1, column, key.width);
      board.append(element);
      if (key.name !== null) elements.set(codeOf.get(key.name), element);
      column += key.width;
    }
    if (row.function) {
      const element = keyButton(row.function.name, row.function.legend, row.function.name);
      place(element, index + 1, kMainColumns + kGapColumns + 1, row.function.width);
      board.append(element);
      elements.set(codeOf.get(row.function.name), element);
    }
  });

  const slots = document.createElement("div");
  slots.className = "slots";
  const slotsTitle = document.createElement("h2");
  slotsTitle.className = "caption";
  slotsTitle.textContent = "Slots";
  const slotList = document.createElement("div");
  slotList.className = "slot-list";
  slots.append(slotsTitle, slotList);

  const tip = document.createElement("div");
  tip.className = "key-tip";
  tip.id = "key-tip";
  tip.setAttribute("role", "tooltip");
  tip.hidden = true;
  container.append(board, slots, tip);

  const nameOf = (element) => element.dataset.key;
  const codeOfElement = (element) => Number(element.dataset.code);

  function describe(element) {
    return describeBinding(nameOf(element), codeOfElement(element), linesOf.get(codeOfElement(element)) ?? [], lineText);
  }

  function showTip(element) {
    tip.textContent = describe(element);
    tip.hidden = false;
    const box = element.getBoundingClientRect();
    const outer = container.getBoundingClientRect();
    tip.style.left = `${Math.max(0, box.left - outer.left + container.scrollLeft)}px`;
    tip.style.top = `${box.bottom - outer.top + container.scrollTop + 4}px`;
    element.setAttribute("aria-describedby", tip.id);
  }

  function hideTip(element) {
    tip.hidden = true;
    element.removeAttribute("aria-describedby");
  }

  function wire(element, code) {
    element.dataset.code = String(code);
    element.addEventListener("mouseenter", () => showTip(element));
    element.addEventListener("mouseleave", () => hideTip(element));
    element.addEventListener("focus", () => showTip(element));
    element.addEventListener("blur", () => hideTip(element));
    element.addEventListener("click", () => onChoose(nameOf(element), linesOf.get(code) ?? []));
  }
  for (const [code, element] of elements) wire(element, code);

  function mark(element, lines) {
    const bound = lines.length > 0;
    element.dataset.bound = String(bound);
    element.setAttribute(
      "aria-label",
      `${nameOf(element)}, ${bound ? `bound on line ${lines.join(", ")}` : "not bound"}`,
    );
  }

  // The slots the text binds by number, and the named ones always.
  function showSlots() {
    const named = new Map(tables.slots.named.map((slot) => [slot.code, slot.name]));
    const codes = [...linesOf.keys()].filter((code) => code >= tables.slots.first && !named.has(code));
    const chips = [...codes.sort((a, b) => a - b), ...named.keys()].map((code) => {
      const chip = keyButton(named.get(code) ?? codeText(code), named.get(code) ?? codeText(code), "");
      chip.classList.add("slot");
      wire(chip, code);
      mark(chip, linesOf.get(code) ?? []);
      return chip;
    });
    slotList.replaceChildren(...chips);
  }

  function show(bindings, text) {
    linesOf = new Map(bindings.map((binding) => [binding.code, binding.lines]));
    lineText = text;
    for (const [code, element] of elements) mark(element, linesOf.get(code) ?? []);
    const focused = document.activeElement?.closest?.(".slot-list") ? document.activeElement.dataset.key : null;
    showSlots();
    if (focused) slotList.querySelector(`[data-key="${CSS.escape(focused)}"]`)?.focus();
    if (!tip.hidden) {
      const shown = container.querySelector("[aria-describedby]");
      if (shown) tip.textContent = describe(shown);
    }
  }

  show([], () => "");
  return { show };
}
