#!/usr/bin/python3
"""Windows programs under a Wine of our own (WINEPREFIX, from the environment).

    wine.py start          starts the prefix's Wine, with nothing attached
    wine.py run PROGRAM... runs a Windows program, its status and output as its own
    wine.py stop           ends the prefix's Wine

The test suites and the comparison with the Linux tool run their programs
through run() here, which knows when a start is worth a second try.
"""

import os
import subprocess
import sys

# Wine turns arguments and file names into the program's code page through
# the locale: the same one everywhere, whatever the caller has set.
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8", WINEDEBUG="-all")


def start():
    """Starts Wine before the first program, with no pipe of ours attached:
    a fresh Wine's background services would otherwise inherit a program's
    pipes and keep whoever reads them waiting. (One left running in this
    prefix by an earlier run serves as well.)"""
    os.makedirs(ENVIRONMENT["WINEPREFIX"], exist_ok=True)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    subprocess.run(["wineserver", "-p"], env=ENVIRONMENT, check=False, **quiet)
    return subprocess.run(["wineboot", "-i"], env=ENVIRONMENT, check=False, **quiet).returncode


def stop():
    """Ends this prefix's Wine server and the programs it still holds."""
    return subprocess.run(["wineserver", "-k"], env=ENVIRONMENT, check=False,
                          stdin=subprocess.DEVNULL).returncode


def run(args, *, cwd=None, stdin=None, timeout=120):
    """Runs a Windows program under Wine: a CompletedProcess with its bytes."""
    def once():
        return subprocess.run(["wine", *args], cwd=cwd, input=stdin, env=ENVIRONMENT,
                              stdin=None if stdin is not None else subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, check=False)
    result = once()
    # Wine's start-up on a busy machine now and then ends a program before it
    # ran: status 1 and no output at all, which none of our programs gives
    # (each says why it fails). Only such a run gets a second start.
    if result.returncode == 1 and not result.stdout and not result.stderr:
        print(f"wine: {os.path.basename(args[0])} ended before it ran; starting it again",
              file=sys.stderr, flush=True)
        result = once()
    return result


def main(argv):
    if argv[1:2] == ["start"]:
        return start()
    if argv[1:2] == ["stop"]:
        return stop()
    if argv[1:2] == ["run"] and len(argv) > 2:
        result = run(argv[2:], timeout=None)
        sys.stdout.buffer.write(result.stdout)
        sys.stderr.buffer.write(result.stderr)
        return result.returncode
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
