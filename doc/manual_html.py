#!/usr/bin/python3
"""The manual page as one HTML file, from its scdoc source, for readers
without man: the page's Reference tab and the Windows zip.

    doc/manual_html.py [doc/vorlanex.1.scd] > vorlanex.html

It reads the part of scdoc the manual uses: headings, paragraphs, indented
blocks under a term, "- " lists, "++" line breaks, *bold*, _underlined_,
backslash escapes and "; " comments."""

import html
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def inline(text):
    out, bold, under = [], False, False
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(html.escape(text[i + 1]))
            i += 2
            continue
        if c == "*":
            out.append("</b>" if bold else "<b>")
            bold = not bold
        elif c == "_" and not (i > 0 and text[i - 1].isalnum() and i + 1 < len(text) and text[i + 1].isalnum()):
            out.append("</i>" if under else "<i>")
            under = not under
        else:
            out.append(html.escape(c))
        i += 1
    return "".join(out) + ("</b>" if bold else "") + ("</i>" if under else "")


def paragraph(lines):
    """Lines of one paragraph: "++" ends a line, "- " starts list items."""
    if lines[0].startswith("- "):
        items = []
        for line in lines:
            if line.startswith("- "):
                items.append(line[2:])
            else:
                items[-1] += " " + line.strip()
        return "<ul>" + "".join(f"<li>{inline(item)}</li>" for item in items) + "</ul>"
    if any(line.endswith("++") for line in lines):
        return "<pre>" + "\n".join(inline(line.removesuffix("++")) for line in lines) + "</pre>"
    # Markup may span lines: the paragraph is read whole.
    return f"<p>{inline(' '.join(lines))}</p>"


def block(lines):
    head = [line for line in lines if not line.startswith("\t")]
    body = [line[1:] for line in lines if line.startswith("\t")]
    # A literal block goes on after its first indented line ("++" at the end).
    if body and len(head) > 0 and lines[0].startswith("\t"):
        return f"<div class='indent'>{paragraph([line.lstrip(chr(9)) for line in lines])}</div>"
    out = ""
    if head:
        out += paragraph(head) if not body else f"<p class='term'>{inline(' '.join(head))}</p>"
    if body:
        out += f"<div class='indent'>{paragraph(body)}</div>"
    return out


def convert(source):
    lines = [line for line in source.split("\n") if not line.startswith(";")]
    title = lines.pop(0).strip()
    parts, current = [], []
    for line in lines + [""]:
        if line.strip() == "":
            if current:
                parts.append(block(current))
                current = []
        elif line.startswith("## "):
            parts.append(f"<h3>{inline(line[3:])}</h3>")
        elif line.startswith("# "):
            parts.append(f"<h2>{inline(line[2:])}</h2>")
        else:
            current.append(line)
    style = ("body{font:15px/1.5 system-ui,sans-serif;max-width:50em;margin:2em auto;padding:0 1em;color:#1d2430}"
             "h2{font-size:1.1em;margin-top:2em}h3{font-size:1em}.indent{margin-left:2em}.term{margin-bottom:0}"
             ".term+.indent>p{margin-top:.2em}pre{background:#f4f6f9;padding:.5em}")
    return (f"<!doctype html>\n<html lang='en'><head><meta charset='utf-8'><title>{html.escape(title)}</title>"
            f"<meta name='viewport' content='width=device-width, initial-scale=1'><style>{style}</style></head>\n"
            f"<body><h1>{html.escape(title)}</h1>\n" + "\n".join(parts) + "\n</body></html>\n")


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vorlanex.1.scd")
    with open(path, encoding="utf-8") as f:
        sys.stdout.write(convert(f.read()))
