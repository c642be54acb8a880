#!/usr/bin/python3
"""vorlanex.exe under Wine against the Linux tool: every case of the shared
table (tests/compare/cases.json), run by both in folders of the same files,
must give the same exit status, standard output, standard error and files.

    WINEPREFIX=... compare.py LINUX_TOOL WINDOWS_TOOL

Prints each difference and a count; exits non-zero on any difference.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "compare"))
sys.path.insert(0, HERE)
import cases  # noqa: E402
import wine  # noqa: E402

TIMEOUT = 60


class Side:
    """One tool and how its system names the null device, paths and folders."""

    def __init__(self, name, tool, null, sep, dir_name):
        self.name, self.tool, self.null, self.sep, self.dir_name = name, tool, null, sep, dir_name

    def arguments(self, args, folder):
        replaced = []
        for arg in args:
            arg = arg.replace("@NULL@", self.null).replace("@SEP@", self.sep)
            replaced.append(arg.replace("@DIR@", self.dir_name(folder)))
        return replaced

    def run(self, args, folder, stdin):
        args = self.arguments(args, folder)
        if self.name == "windows":
            result = wine.run([self.tool, *args], cwd=folder, stdin=stdin, timeout=TIMEOUT)
        else:
            result = subprocess.run([self.tool, *args], cwd=folder, input=stdin, capture_output=True,
                                    stdin=None if stdin is not None else subprocess.DEVNULL,
                                    timeout=TIMEOUT, check=False)
        return result.returncode, result.stdout, own_name(result.stderr)


def own_name(stderr):
    """The option parser's messages start with the path the tool was started
    by: "vorlanex" in both."""
    lines = stderr.split(b"\n")
    for i, line in enumerate(lines):
        head, sep, rest = line.partition(b": ")
        if sep and b" " not in head and (head.endswith(b"vorlanex") or head.endswith(b"vorlanex.exe")):
            lines[i] = b"vorlanex: " + rest
    return b"\n".join(lines)


def place(folder, files):
    os.makedirs(folder)
    for name, data in files.items():
        path = os.path.join(folder, name)
        if data is None:
            os.makedirs(path)
        else:
            with open(path, "wb") as f:
                f.write(data)


def tree(folder):
    """Every file under the folder, relative name -> bytes."""
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def differences(linux, windows):
    """What differs between two outcomes: (what, linux's, windows')."""
    found = []
    for what, a, b in zip(("status", "stdout", "stderr"), linux[:3], windows[:3]):
        if a != b:
            found.append((what, a, b))
    for name in sorted(set(linux[3]) | set(windows[3])):
        if linux[3].get(name) != windows[3].get(name):
            found.append((f"file {name}", linux[3].get(name), windows[3].get(name)))
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    linux_tool, windows_tool = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    started = time.monotonic()
    table = cases.load()
    files = cases.folder(table, linux_tool)
    work = tempfile.mkdtemp(prefix="vorlanex-windows-")
    try:
        # Wine's name of our folder: the Unix root is one of its drives.
        root_name = subprocess.run(["winepath", "-w", work], env=wine.ENVIRONMENT, capture_output=True,
                                   stdin=subprocess.DEVNULL, text=True, check=True).stdout.strip()
        sides = [
            Side("linux", linux_tool, "/dev/null", "/", lambda folder: folder),
            Side("windows", windows_tool, "NUL", "\\",
                 lambda folder: root_name + "\\" + os.path.relpath(folder, work).replace("/", "\\")),
        ]
        count, failures = 0, 0
        for args, stdin_name in cases.cases(table, can=("folders",)):
            outcomes = []
            for side in sides:
                folder = os.path.join(work, str(count), side.name)
                place(folder, files)
                stdin = files[stdin_name] if stdin_name else None
                outcomes.append((*side.run(args, folder, stdin), tree(folder)))
            count += 1
            found = differences(*outcomes)
            for what, a, b in found:
                print(f"differs ({what}): vorlanex {' '.join(args)}\n  linux:   {a!r}\n  windows: {b!r}",
                      file=sys.stderr)
            failures += bool(found)
            shutil.rmtree(os.path.join(work, str(count - 1)))
        print(f"windows against linux: {count} command lines, {failures} with differences, "
              f"{time.monotonic() - started:.0f} s")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
