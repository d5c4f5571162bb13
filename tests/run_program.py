#!/usr/bin/env python3
"""Runs one vyr test program and compares what it does with what it expects.

A test program states its expectations in comments, in order:

    # expect: TEXT          a line of standard output
    # expect error: TEXT    a line of standard error (messages read "% ...")
    # expect exit: N        the exit status (default 0)
    # args: A B C           the program's arguments
    # setup: COMMAND        a shell command run before the program
    # env: NAME=VALUE       an environment variable of the program's
    # after: COMMAND        a shell command run after it; its output must be
    # after-expect: TEXT    ... these lines, in order
    # file-size-limit: N    the program may write no file beyond N bytes: a
                            write past it fails as on a full disk (EFBIG)

The program runs in a fresh empty folder, as a link there under its own
file name, which is the name vyr is given (so that location lines read
"% at name.vyr:LINE"); the link is gone before the after commands. In args,
setup and after, {data} stands for the shared test datasets, {src} for the
folder of the program, {python} for the Python that has netCDF4, {bin}
for the folder of the test helpers the build makes (--bin) and {plugins}
for HDF5's plugin path with the build's own plugins first (--plugins), as
HDF5_PLUGIN_PATH takes it.

    run_program.py --vyr build/vyr --data ../shared/data tests/programs/x/y.vyr

A program that uses {data} where the folder is missing is skipped (status
77, with the reason), or fails when VYR_REQUIRE_DATA=1.

Each expectation goes right after the statement that makes it (or beside
it). A failure is reported at the first expectation of each kind that is
not met, by the program's line and with its statement:

    read_slabs.vyr:31: expected 'slab 2 2 : 6 8', got 'slab 2 2 : 6 7'
        after: PRINT, 'slab', DIMS(a), ':', a
"""
import argparse
import os
import resource
import shlex
import signal
import subprocess
import sys
import tempfile

PREFIXES = ("expect error:", "expect exit:", "after-expect:", "expect:", "args:", "setup:", "after:",
            "file-size-limit:", "env:")


class Expect(str):
    """An expected line, which knows where the program states it: its line
    number and the statement it follows (or stands beside)."""

    def __new__(cls, text, line, statement):
        e = super().__new__(cls, text)
        e.line = line
        e.statement = statement
        return e


def parse(path):
    expected = {"expect:": [], "expect error:": [], "after-expect:": [], "setup:": [], "after:": [],
            "args:": [], "expect exit:": ["0"], "file-size-limit:": [], "env:": []}
    exit_given = False
    statement = ""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.rstrip("\n")
            pos = text.find("# ")
            code = (text if pos < 0 else text[:pos]).strip()
            if code:
                statement = code
            if pos < 0:
                continue
            body = text[pos + 2:]
            for p in PREFIXES:
                if body.startswith(p):
                    value = body[len(p):]
                    if value.startswith(" "):
                        value = value[1:]
                    if p == "expect exit:":
                        if not exit_given:
                            expected[p] = []
                            exit_given = True
                    expected[p].append(Expect(value, number, statement))
                    break
    return expected


def compare(name, kind, expected, actual):
    """Reports the first expected line of one kind ("expected", "expected
    error", "after-expect") that the actual lines do not match, by its line
    in the program and beside its statement; True when all match."""
    if expected == actual:
        return True
    for i, want in enumerate(expected):
        if i < len(actual) and actual[i] == want:
            continue
        got = repr(actual[i]) if i < len(actual) else "nothing more"
        print(f"{name}:{want.line}: {kind} {want!r}, got {got}")
        print(f"    after: {want.statement}")
        break
    else:
        where = f"{name}:{expected[-1].line}" if expected else name
        print(f"{where}: {kind} nothing more, got {actual[len(expected)]!r}")
    print(f"    ({len(actual)} lines in all, {len(expected)} expected)")
    return False


# The status of a test that needs the shared data where there is none; CTest
# counts it as skipped (SKIP_RETURN_CODE). VYR_REQUIRE_DATA=1 (CI) makes it
# a failure instead.
SKIPPED = 77


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--python", default="/usr/bin/python3")
    ap.add_argument("--bin", default=".")
    ap.add_argument("--plugins", default="")
    ap.add_argument("program")
    a = ap.parse_args()
    program = os.path.abspath(a.program)
    expected = parse(program)
    subst = {"data": os.path.abspath(a.data), "src": os.path.dirname(program), "python": a.python,
             "bin": os.path.abspath(a.bin), "plugins": a.plugins}

    def fill(s):
        return s.format(**subst)

    name = os.path.basename(program)
    uses_data = any("{data}" in s for k in ("args:", "setup:", "after:") for s in expected[k])
    if uses_data and not os.path.isdir(subst["data"]):
        print(f"{name}: the test data folder {subst['data']} is missing (the tests read ../shared/data "
              "beside the checkout; VYR_DATA_DIR names another)")
        if os.environ.get("VYR_REQUIRE_DATA") == "1":
            print(f"FAILED: {a.program}")
            return 1
        print(f"SKIPPED: {a.program}")
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="vyr-test-") as work:
        for cmd in expected["setup:"]:
            r = subprocess.run(fill(cmd), shell=True, cwd=work, capture_output=True, text=True)
            if r.returncode != 0:
                print(f"setup failed: {fill(cmd)}\n{r.stdout}{r.stderr}")
                return 1
        args = []
        for s in expected["args:"]:
            args += shlex.split(fill(s))
        limit = expected["file-size-limit:"]

        def limits():
            if limit:
                # A write past the limit then fails with EFBIG instead of
                # ending the process.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                n = int(limit[-1])
                resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))

        env = dict(os.environ)
        for s in expected["env:"]:
            key, _, value = fill(s).partition("=")
            env[key] = value
        os.symlink(program, os.path.join(work, name))
        r = subprocess.run([os.path.abspath(a.vyr), name] + args, cwd=work, capture_output=True,
                           text=True, errors="replace", stdin=subprocess.DEVNULL, timeout=600,
                           preexec_fn=limits, env=env)
        os.unlink(os.path.join(work, name))
        ok = compare(name, "expected", expected["expect:"], r.stdout.splitlines())
        ok = compare(name, "expected error", expected["expect error:"], r.stderr.splitlines()) and ok
        want = int(expected["expect exit:"][-1])
        if r.returncode != want:
            print(f"{name}: exit status {r.returncode}, expected {want}")
            ok = False
        after_out = []
        for cmd in expected["after:"]:
            rr = subprocess.run(fill(cmd), shell=True, cwd=work, capture_output=True, text=True)
            after_out += rr.stdout.splitlines()
            if rr.returncode != 0:
                after_out.append(f"[exit {rr.returncode}] {rr.stderr.strip()}")
        if expected["after:"]:
            ok = compare(name, "after-expect", expected["after-expect:"], after_out) and ok
    print("ok" if ok else f"FAILED: {a.program}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
