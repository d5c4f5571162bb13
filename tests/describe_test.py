#!/usr/bin/env python3
"""Checks examples/describe.vyr against `ncdump -h`: for every netCDF file of
the shared data and of the tests, netCDF-4 and classic, the example must
print the very bytes that ncdump prints.

The shared data are the files of nc/ and the CDL of cdl/ and cdl-nc4/, made
into classic and netCDF-4 files with ncgen. The test files are those that
the program tests leave behind: each program of tests/programs runs here as
its runner runs it (its setup commands, then the program, in a fresh
folder), and every netCDF file left in the folder is described. A file with
types of its own (compound, vlen, enum, opaque; ncdump lists them under
"types:") is passed over and named, since the module does not describe such
types; so are the programs of faults/, whose files are damaged on purpose
(the module refuses some that ncdump reads).

    describe_test.py --vyr build/vyr --data ../shared/data [--example FILE]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_program  # noqa: E402  (its parser of setup lines)

EXAMPLE = os.path.join(HERE, "..", "examples", "describe.vyr")


def kind(path):
    r = subprocess.run(["ncdump", "-k", path], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


KINDS = {"enum": b" enum ", "compound": b"  compound ", "opaque": b"  opaque(", "vlen": b"(*) "}


def check(vyr, example, path, label, failures, kinds_seen):
    want = subprocess.run(["ncdump", "-h", path], capture_output=True)
    if want.returncode != 0:
        return 0
    if b"\ntypes:\n" in want.stdout:
        types = want.stdout.split(b"\ntypes:\n", 1)[1].split(b"dimensions:", 1)[0]
        kinds_seen.update(k for k, mark in KINDS.items() if mark in types)
    got = subprocess.run([vyr, example, path], capture_output=True, cwd=os.path.dirname(path))
    if got.returncode != 0 or got.stdout != want.stdout:
        failures.append(label)
        print(f"--- {label}: describe.vyr and ncdump -h differ")
        a = want.stdout.decode("utf-8", "replace").splitlines()
        b = got.stdout.decode("utf-8", "replace").splitlines()
        import difflib
        for line in list(difflib.unified_diff(a, b, "ncdump -h", "describe.vyr", lineterm=""))[:40]:
            print(line)
        if got.stderr:
            print(got.stderr.decode("utf-8", "replace"))
    else:
        print(f"same: {label}")
    return 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--python", default="/usr/bin/python3")
    ap.add_argument("--bin", default=".")  # the test helpers the build makes
    ap.add_argument("--plugins", default="")  # HDF5's plugin path, as run_program.py takes it
    ap.add_argument("--example", default=EXAMPLE)
    a = ap.parse_args()
    vyr = os.path.abspath(a.vyr)
    example = os.path.abspath(a.example)
    data = os.path.abspath(a.data)
    failures, kinds_seen = [], set()
    described = 0
    with tempfile.TemporaryDirectory(prefix="vyr-describe-") as work:
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        for folder, model in (("cdl", "classic"), ("cdl-nc4", "nc4")):
            for cdl in sorted(glob.glob(os.path.join(data, folder, "*.cdl"))):
                out = os.path.join(shared, os.path.basename(cdl)[:-4] + ".nc")
                subprocess.run(["ncgen", "-k", model, "-o", out, cdl], check=True)
        for nc in sorted(glob.glob(os.path.join(data, "nc", "*.nc"))):
            shutil.copy(nc, shared)
        for path in sorted(glob.glob(os.path.join(shared, "*.nc"))):
            if kind(path):
                described += check(vyr, example, path, "shared/" + os.path.basename(path), failures, kinds_seen)

        programs = sorted(glob.glob(os.path.join(HERE, "programs", "*", "*.vyr")))
        for program in programs:
            rel = os.path.relpath(program, os.path.join(HERE, "programs"))
            if rel.startswith("faults" + os.sep):
                continue
            folder = os.path.join(work, rel.replace(os.sep, "_"))
            os.mkdir(folder)
            expected = run_program.parse(program)
            subst = {"data": data, "src": os.path.dirname(program), "python": a.python,
                     "bin": os.path.abspath(a.bin), "plugins": a.plugins}
            ok = True
            for cmd in expected["setup:"]:
                r = subprocess.run(cmd.format(**subst), shell=True, cwd=folder, capture_output=True)
                ok = ok and r.returncode == 0
            if not ok:
                continue
            args = []
            for s in expected["args:"]:
                args += s.format(**subst).split()
            subprocess.run([vyr, program] + args, cwd=folder, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=600)
            for path in sorted(glob.glob(os.path.join(folder, "*.nc"))):
                if kind(path):
                    described += check(vyr, example, path, rel + ": " + os.path.basename(path), failures, kinds_seen)

    missing = sorted(set(KINDS) - kinds_seen)
    if missing:
        print("no file described has a type of kind: " + ", ".join(missing))
        failures.append("kinds")
    print(f"{described} files described, {len(failures)} differ")
    if described == 0:
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
