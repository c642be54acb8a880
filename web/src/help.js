// Help where one types: completion of keywords, key names (with the legend
// printed on the key), the text's own definitions and port letters, and a
// keyword's arguments, words and an example on hover. The words come from
// the tool's tables and from the manual's source of them (keywords.json).

import { autocompletion } from "@codemirror/autocomplete";
import { hoverTooltip } from "@codemirror/view";
import { kKeyboardRows } from "./layout.js";

const kNativePorts = ["a", "b"];
const kWord = /[A-Za-z0-9_$]+/;

/// keyword -> its group of keywords.json ({ keywords, arguments, text, example }).
function keywordHelp(keywords) {
  const help = new Map();
  for (const group of keywords) {
    for (const names of group.keywords) for (const name of names) help.set(name, { ...group, names });
  }
  return help;
}

/// What the keyboard prints on the key a name is the first name of.
function legends() {
  const legend = new Map();
  for (const row of kKeyboardRows) {
    for (const key of [...row.keys, row.function]) {
      if (key?.name) legend.set(key.name, key.legend.replace("\n", " "));
    }
  }
  return legend;
}

/// The names the text defines (NAME = ...) and the ports it may use: a and
/// b, and those of its expansion (expand PORTS=n).
function ofTheText(doc) {
  const definitions = [];
  let expansion = 0;
  for (const line of doc.iterLines()) {
    const definition = /^\s*([A-Za-z0-9_]+)\s*=/.exec(line);
    if (definition) definitions.push(definition[1]);
    const expand = /\bexpand\b.*\bPORTS\s*=\s*([0-9]+)/i.exec(line);
    if (expand) expansion = Math.min(Number(expand[1]), 24);
  }
  const ports = [...kNativePorts];
  for (let i = 0; i < expansion; i++) ports.push(String.fromCharCode("c".charCodeAt(0) + i));
  return { definitions, ports };
}

function signature(help, word) {
  return `${word} ${help.arguments}`.trim();
}

/// The editor's extensions for help: completion and hover.
export function typingHelp(tables, keywords) {
  const help = keywordHelp(keywords);
  const legend = legends();
  const keyOptions = tables.keys.flatMap((key) =>
    key.names.map((name) => ({
      label: name,
      type: "constant",
      detail: legend.get(key.names[0]) ?? `$${key.code.toString(16).toUpperCase().padStart(2, "0")}`,
    }))
  );
  const keywordOptions = tables.keywords.map((word) => {
    const entry = help.get(word);
    return {
      label: word,
      type: "keyword",
      detail: entry?.arguments ?? "",
      info: entry ? `${entry.text}\nExample: ${entry.example}` : undefined,
    };
  });

  function complete(context) {
    const word = context.matchBefore(kWord);
    if (!word || (word.from === word.to && !context.explicit)) return null;
    const { definitions, ports } = ofTheText(context.state.doc);
    return {
      from: word.from,
      options: [
        ...keywordOptions,
        ...keyOptions,
        ...definitions.map((name) => ({ label: name, type: "variable", detail: "defined in the text" })),
        ...ports.map((port) => ({ label: port, type: "namespace", detail: kNativePorts.includes(port) ? "native port" : "expansion port" })),
      ],
      validFor: /^[A-Za-z0-9_$]*$/,
    };
  }

  const hover = hoverTooltip((view, pos) => {
    const line = view.state.doc.lineAt(pos);
    const text = line.text;
    let from = pos - line.from;
    let to = from;
    while (from > 0 && /[A-Za-z]/.test(text[from - 1])) from--;
    while (to < text.length && /[A-Za-z]/.test(text[to])) to++;
    // Keywords in any case, never inside a comment.
    const word = text.slice(from, to).toLowerCase();
    const comment = text.indexOf("#");
    if (!help.has(word) || (comment >= 0 && comment < from)) return null;
    const entry = help.get(word);
    return {
      pos: line.from + from,
      end: line.from + to,
      above: true,
      create() {
        const dom = document.createElement("div");
        dom.className = "keyword-help";
        const head = document.createElement("code");
        head.className = "signature";
        head.textContent = signature(entry, word);
        const words = document.createElement("p");
        words.textContent = entry.text;
        const example = document.createElement("p");
        example.className = "example";
        example.append("Example: ");
        const code = document.createElement("code");
        code.textContent = entry.example;
        example.append(code);
        dom.append(head, words, example);
        return { dom };
      },
    };
  });

  return [autocompletion({ override: [complete], icons: false }), hover];
}

/// The Reference tab: the language in brief, from the same words, and the
/// full manual beside the page.
export function fillReference(container, keywords) {
  const list = document.createElement("dl");
  list.className = "reference";
  for (const group of keywords) {
    const term = document.createElement("dt");
    const names = group.keywords.map((names) => names.join("/")).join(", ");
    term.textContent = `${names} ${group.arguments}`.trim();
    const text = document.createElement("dd");
    text.textContent = group.text;
    const example = document.createElement("dd");
    example.className = "example";
    const code = document.createElement("code");
    code.textContent = group.example;
    example.append(code);
    list.append(term, text, example);
  }
  container.append(list);
}
