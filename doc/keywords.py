#!/usr/bin/python3
"""Writes the manual's keyword list from doc/keywords.json, the one source of
the keywords' words (the page's hover texts and reference come from it too):

    doc/keywords.py --write   # puts the list into doc/vorlanex.1.scd
    doc/keywords.py --check   # exits 1 when the manual's list differs

The list stands in vorlanex.1.scd between two scdoc comment lines."""

import json
import os
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
BEGIN = "; keywords: made by doc/keywords.py from doc/keywords.json; edit that file"
END = "; end of keywords"


def keyword_heading(group):
    words = [f"*{names[0]}*" + (f" ({', '.join(f'*{n}*' for n in names[1:])})" if len(names) > 1 else "")
             for names in group["keywords"]]
    heading = ", ".join(words) + (f" {group['arguments']}" if group["arguments"] else "")
    # scdoc reads a line that begins with [ or | as a table: such a word
    # stays on the line before.
    lines = []
    for line in textwrap.wrap(heading, 78, break_on_hyphens=False):
        if lines and line[0] in "[|-":
            lines[-1] += f" {line}"
        else:
            lines.append(line)
    return lines


def scdoc_escaped(text):
    """Plain text as scdoc shows it: its backslashes doubled."""
    return text.replace("\\", "\\\\")


def section(keywords):
    lines = [BEGIN]
    for group in keywords["groups"]:
        lines += keyword_heading(group)
        lines += [f"\t{line}" for line in group["text"]]
        lines.append(f"\tExample: *{scdoc_escaped(group['example'])}*")
        lines.append("")
    return lines[:-1] + [END]


def replaced(manual, keywords):
    lines = manual.split("\n")
    begin, end = lines.index(BEGIN), lines.index(END)
    return "\n".join(lines[:begin] + section(keywords) + lines[end + 1:])


def main(mode):
    with open(os.path.join(HERE, "keywords.json"), encoding="utf-8") as f:
        keywords = json.load(f)
    path = os.path.join(HERE, "vorlanex.1.scd")
    with open(path, encoding="utf-8") as f:
        manual = f.read()
    wanted = replaced(manual, keywords)
    if mode == "--write":
        with open(path, "w", encoding="utf-8") as f:
            f.write(wanted)
        return 0
    if mode == "--check":
        if wanted != manual:
            print("doc/vorlanex.1.scd: its keyword list is not the one of doc/keywords.json: run doc/keywords.py --write",
                  file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else ""))
