#!/usr/bin/env python3
"""The program-test runner's reports: a failure names the program's line of
the expectation that failed and the statement it follows.

    run_program_test.py --vyr build/vyr
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (what, program, lines the report must hold, in order)
CASES = [
    ("all met", "PRINT, 1\n# expect: 1\n", ["ok"]),
    ("output differs", "PRINT, 1\n# expect: 1\nPRINT, 2\n# expect: 3\n",
     ["t.vyr:4: expected '3', got '2'", "    after: PRINT, 2", "FAILED:"]),
    ("expectation beside its statement", "PRINT, 5  # expect: 6\n",
     ["t.vyr:1: expected '6', got '5'", "    after: PRINT, 5"]),
    ("output ends early", "PRINT, 1\n# expect: 1\n# expect: 2\n",
     ["t.vyr:3: expected '2', got nothing more"]),
    ("output goes on", "PRINT, 1\n# expect: 1\nPRINT, 2\n",
     ["t.vyr:2: expected nothing more, got '2'"]),
    ("a message differs", "x = NOSUCH(1)\n# expect error: % other\n# expect exit: 1\n",
     ["t.vyr:2: expected error '% other', got "]),
    ("exit status", "EXIT, 3\n", ["t.vyr: exit status 3, expected 0"]),
    ("no test data", "# args: {data}/none.nc\n", ["t.vyr: the test data folder /nonexistent/data is missing",
                                                 "SKIPPED:"]),
    ("no test data, where it is required", "# args: {data}/none.nc\n",
     ["t.vyr: the test data folder /nonexistent/data is missing", "FAILED:"]),
]

# The runner's status for a case other than "ok" (which is 0): 1, or 77
# for a test it skips.
STATUS = {"no test data": 77}
REQUIRED = {"no test data, where it is required"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    a = ap.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vyr-runner-") as d:
        prog = os.path.join(d, "t.vyr")
        for what, text, want in CASES:
            with open(prog, "w", encoding="utf-8") as f:
                f.write(text)
            env = dict(os.environ)
            env.pop("VYR_REQUIRE_DATA", None)
            if what in REQUIRED:
                env["VYR_REQUIRE_DATA"] = "1"
            r = subprocess.run([sys.executable, os.path.join(HERE, "run_program.py"), "--vyr", a.vyr,
                                "--data", "/nonexistent/data" if "{data}" in text else d, prog], capture_output=True,
                               text=True, env=env)
            out = r.stdout.splitlines()
            at = 0
            for w in want:
                while at < len(out) and not out[at].startswith(w):
                    at += 1
                if at == len(out):
                    print(f"{what}: no line starting {w!r} in order in:\n" + r.stdout)
                    failed += 1
                    break
                at += 1
            if r.returncode != (0 if want == ["ok"] else STATUS.get(what, 1)):
                print(f"{what}: runner status {r.returncode}")
                failed += 1
    print("ok" if not failed else f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
