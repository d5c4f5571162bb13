#!/usr/bin/env python3
"""Runs every example of a Markdown page of the docs and checks what it does.

    run_doc_examples.py --vyr build/vyr --source . docs/language.md

Every fenced code block of the page (``` ... ```) is an example, and runs,
each in a fresh empty folder:

  ```             a VYR program (no language given, or ```vyr): written to
                  prog.vyr and run as `vyr prog.vyr`; it must end with status 0.
  ```output       right after a program (only blank lines between): what the
                  program writes, standard output and standard error as one
                  stream, in order, line for line.
  ```console      a shell session: each `$ COMMAND` line runs in bash and the
                  lines up to the next `$ ` are what it writes (both streams).
                  `vyr` and `build/vyr` are the vyr under test; `examples/` and
                  `docs/` are the project's. Each command must end with status 0.
  ```session      the interactive prompt: lines that start with `vyr> ` or
                  `...> ` are typed, the other lines are what vyr answers (as
                  it does reading a pipe, which prints no prompts).
  ```text         not an example (a syntax outline, a message, a picture of a
                  terminal that needs Ctrl-C): not run.

Blocks indented by four blanks are not examples either. A program or a
console session can be given what it needs by a comment on the line right
before its block, which Markdown does not show:

  <!-- example: exit=1 -->                         the status it must end with (a program, the
                                                  last command of a console session, a prompt session)
  <!-- example: setup=examples/quickstart.vyr -->  run that program first, in the folder
  <!-- example: shell=ncgen -k nc4 -o g.nc docs/groups.cdl -->  run that shell command
                  first, in the folder (where docs/ and examples/ are the project's)
  <!-- example: before=id = NCDF_OPEN('a.nc') -->  statements put before the
                  first line, on that line (so line numbers stay as shown)
  <!-- example: continues -->                       the program goes on from the
                  one before on the page: that one runs first, in the same
                  program, and only what this block adds is compared
  <!-- example: aside -->                          a program that no later one continues:
                  a `continues` block goes on from the program before it

Several are joined with ` | `: `<!-- example: setup=examples/quickstart.vyr | exit=1 -->`.
Exits 1 after reporting each example that failed, with its line in the page.
With --show it also prints what each program wrote, to write its ```output.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

MARK = re.compile(r"^\s*<!--\s*example:\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^(```+)\s*([A-Za-z0-9_-]*)\s*$")


class Block:
    def __init__(self, kind, line, text, marks):
        self.kind, self.line, self.text, self.marks = kind, line, text, marks
        self.output = None  # an ```output block that follows a program
        self.earlier = None  # the program this one continues


def parse_marks(text):
    marks = {}
    for part in text.split(" | "):
        key, _, value = part.partition("=")
        marks[key.strip()] = value.strip()
    return marks


def blocks_of(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks, i, marks = [], 0, {}
    previous = None  # the last block, while only blank lines follow it
    while i < len(lines):
        line = lines[i]
        m = MARK.match(line)
        if m:
            marks = parse_marks(m.group(1))
            i += 1
            continue
        f = FENCE.match(line)
        if not f:
            if line.strip():
                previous, marks = None, {}
            i += 1
            continue
        fence, kind = f.group(1), f.group(2) or "vyr"
        start, body = i + 1, []
        i += 1
        while i < len(lines) and not lines[i].startswith(fence):
            body.append(lines[i])
            i += 1
        i += 1  # the closing fence
        if kind == "output":
            if previous is None or previous.kind != "vyr":
                blocks.append(Block("misplaced-output", start, body, {}))
            else:
                previous.output = body
            previous, marks = None, {}
            continue
        b = Block(kind, start, body, marks)
        if "continues" in marks:
            b.earlier = next((e for e in reversed(blocks) if e.kind == "vyr" and "aside" not in e.marks), None)
        blocks.append(b)
        previous, marks = b, {}
    return blocks


def trimmed(lines):
    out = [l.rstrip() for l in lines]
    while out and not out[-1]:
        out.pop()
    return out


class Runner:
    def __init__(self, vyr, source, show):
        self.vyr, self.source, self.show = os.path.abspath(vyr), os.path.abspath(source), show
        self.bin = tempfile.mkdtemp(prefix="vyr-doc-bin-")
        os.symlink(self.vyr, os.path.join(self.bin, "vyr"))

    def folder(self):
        work = tempfile.mkdtemp(prefix="vyr-doc-")
        os.symlink(os.path.dirname(self.vyr), os.path.join(work, "build"))
        for name in ("examples", "docs"):
            os.symlink(os.path.join(self.source, name), os.path.join(work, name))
        return work

    def shell(self, command, work, stdin=None):
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ.get("PATH", ""))
        r = subprocess.run(["bash", "-c", command], cwd=work, env=env, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, errors="replace", timeout=300)
        return r.returncode, r.stdout.split("\n")

    def setup(self, b, work):
        while not ("setup" in b.marks or "shell" in b.marks) and b.earlier:
            b = b.earlier
        for key, command in (("shell", b.marks.get("shell")), ("setup", "vyr " + b.marks.get("setup", ""))):
            if key not in b.marks:
                continue
            status, out = self.shell(command, work)
            if status != 0:
                return [f"{key} `{command}` ended with status {status}"] + out
        return None

    @staticmethod
    def program_text(b):
        text = list(b.text)
        if b.marks.get("before"):
            text[0] = b.marks["before"] + "; " + (text[0] if text else "")
        return (Runner.program_text(b.earlier) if b.earlier else []) + text

    def program(self, b, work):
        earlier = []
        if b.earlier:  # what the earlier part writes, run alone in a folder of its own
            first = self.folder()
            try:
                if not self.setup(b.earlier, first):
                    with open(os.path.join(first, "prog.vyr"), "w", encoding="utf-8") as f:
                        f.write("\n".join(self.program_text(b.earlier)) + "\n")
                    earlier = self.shell("vyr prog.vyr", first)[1][:-1]
            finally:
                subprocess.run(["rm", "-rf", first])
        with open(os.path.join(work, "prog.vyr"), "w", encoding="utf-8") as f:
            f.write("\n".join(self.program_text(b)) + "\n")
        status, out = self.shell("vyr prog.vyr", work)
        if out[:len(earlier)] == earlier:
            out = out[len(earlier):]
        if self.show:
            print(f"=== the program at line {b.line} wrote:\n" + "\n".join(trimmed(out)))
        problems = []
        want = int(b.marks.get("exit", "0"))
        if status != want:
            problems.append(f"status {status}, expected {want}")
        if b.output is not None and trimmed(out) != trimmed(b.output):
            problems.append("the output differs:")
            problems += difflib.unified_diff(trimmed(b.output), trimmed(out), "expected", "actual", lineterm="")
        elif problems:
            problems += ["it wrote:"] + trimmed(out)
        return problems

    def console(self, b, work):
        steps = []  # [command, expected lines]
        for line in b.text:
            if line.startswith("$ "):
                steps.append([line[2:], []])
            elif steps:
                steps[-1][1].append(line)
            elif line.strip():
                return [f"a console block starts with a line that is no `$ ` command: {line!r}"]
        problems = []
        for n, (command, want) in enumerate(steps):
            status, out = self.shell(command, work)
            want_status = int(b.marks.get("exit", "0")) if n == len(steps) - 1 else 0
            if status != want_status:
                problems.append(f"`{command}`: status {status}, expected {want_status}")
            if trimmed(out) != trimmed(want):
                problems.append(f"`{command}`: the output differs:")
                problems += difflib.unified_diff(trimmed(want), trimmed(out), "expected", "actual", lineterm="")
        return problems

    def session(self, b, work):
        typed, want = [], []
        for line in b.text:
            if line.startswith("vyr> ") or line.startswith("...> "):
                typed.append(line[5:])
            elif line.rstrip() in ("vyr>", "...>"):
                typed.append("")
            else:
                want.append(line)
        status, out = self.shell("vyr", work, stdin="\n".join(typed) + "\n")
        want_status = int(b.marks.get("exit", "0"))
        problems = [] if status == want_status else [f"status {status}, expected {want_status}"]
        if trimmed(out) != trimmed(want):
            problems.append("the answers differ:")
            problems += difflib.unified_diff(trimmed(want), trimmed(out), "expected", "actual", lineterm="")
        return problems

    def run(self, b):
        if b.kind == "misplaced-output":
            return ["an ```output block that does not follow a program"]
        if b.kind not in ("vyr", "console", "session"):
            return [f"unknown kind of block ```{b.kind} (use text for a block that is no example)"]
        work = self.folder()
        try:
            problems = self.setup(b, work)
            if problems:
                return problems
            return {"vyr": self.program, "console": self.console, "session": self.session}[b.kind](b, work)
        finally:
            subprocess.run(["rm", "-rf", work])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vyr", required=True)
    ap.add_argument("--source", required=True, help="the project's folder")
    ap.add_argument("--show", action="store_true", help="print what each program wrote")
    ap.add_argument("page")
    a = ap.parse_args()
    runner = Runner(a.vyr, a.source, a.show)
    ran = failed = 0
    for b in blocks_of(a.page):
        if b.kind == "text":
            continue
        ran += 1
        problems = runner.run(b)
        if problems:
            failed += 1
            print(f"--- {a.page}:{b.line}: the example fails:")
            for p in problems:
                print("    " + p)
    subprocess.run(["rm", "-rf", runner.bin])
    print(f"{ran - failed} of {ran} examples of {a.page} ran as shown")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
