"""The shared table of comparison cases (cases.json beside this file), read
for Python: the Windows comparison and the browser test use it."""

import glob
import json
import os
import subprocess
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TABLE = os.path.join(os.path.dirname(__file__), "cases.json")


def load():
    with open(TABLE, encoding="utf-8") as f:
        return json.load(f)


def source_bytes(source, made=None, native=None):
    """The bytes a file of the table stands for; `made` holds the files
    already made (for "image"), `native` is the native tool."""
    if "text" in source:
        parts = source["text"] if isinstance(source["text"], list) else [source["text"]]
        return "".join(p if isinstance(p, str) else p[0] * p[1] for p in parts).encode()
    if "hex" in source:
        return bytes.fromhex(source["hex"])
    if "file" in source:
        paths = source["file"] if isinstance(source["file"], list) else [source["file"]]
        data = b"".join(_read(os.path.join(ROOT, p)) for p in paths)
        return data[:source["first"]] if "first" in source else data
    if "image" in source:
        with tempfile.TemporaryDirectory() as scratch:
            name = os.path.join(scratch, source["image"])
            with open(name, "wb") as f:
                f.write(made[source["image"]])
            return subprocess.run([native, "convert", name, "-"], capture_output=True,
                                  check=True, timeout=60).stdout
    raise ValueError(f"cases.json: a file without content: {source}")


def folder(table, native):
    """Every file a case starts with, name -> bytes (None for a sub-folder)."""
    made = {}
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.conf"))):
        name = os.path.basename(path)
        made[name] = _read(path)
        made[name[:-len(".conf")] + ".bin"] = _read(os.path.join(ROOT, "tests", "golden", name[:-5] + ".bin"))
    for name, source in table["folder"].items():
        made[name] = None if source.get("folder") else source_bytes(source, made, native)
    return made


def examples(table):
    names = [os.path.basename(p)[:-len(".conf")] for p in glob.glob(os.path.join(ROOT, "examples", "*.conf"))]
    return sorted(names) + table["examples"]


def cases(table, can=()):
    """The cases with @EXAMPLE@ repeated for every example, without those
    that need what this runner lacks (`can` lists what it has)."""
    for case in table["cases"]:
        if not set(case.get("needs", [])) <= set(can):
            continue
        text = json.dumps([case["args"], case.get("stdin")])
        if "@EXAMPLE@" not in text:
            yield case["args"], case.get("stdin")
            continue
        for name in examples(table):
            args, stdin = json.loads(text.replace("@EXAMPLE@", name))
            yield args, stdin


def _read(path):
    with open(path, "rb") as f:
        return f.read()
