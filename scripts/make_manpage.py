#!/usr/bin/env python3
"""Makes the man page vyr(1) from the "Using it" section of README.md.

    make_manpage.py README.md 1.1.0 vyr.1

The section's indented synopsis line becomes SYNOPSIS, its first paragraphs
DESCRIPTION, and each "### Heading" a section of its own; "- `X`: text"
items become tagged paragraphs. Links keep their text, code spans turn bold.
"""
import re
import sys


def inline(text):
    text = text.replace("\\", "\\e")
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    text = re.sub(r"`([^`]+)`", r"\\fB\1\\fR", text)
    return text


def line(text):
    # A line that begins with a dot or a quote would be a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def section(readme):
    lines = open(readme, encoding="utf-8").read().splitlines()
    start = lines.index("## Using it") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("## "))
    return lines[start:end]


def render(body, version):
    out = ['.TH VYR 1 "" "vyr %s" "User Commands"' % version,
           ".SH NAME", "vyr \\- run programs of the VYR array language, with netCDF routines"]
    paragraph, in_item = [], False

    def flush():
        nonlocal paragraph
        if paragraph:
            out.append(line(inline(" ".join(paragraph))))
            paragraph = []

    synopsis_done = False
    for raw in body:
        if raw.startswith("    ") and not synopsis_done:
            out += [".SH SYNOPSIS", line(inline(raw.strip())), ".SH DESCRIPTION"]
            synopsis_done = True
        elif raw.startswith("### "):
            flush()
            out.append(".SH " + raw[4:].strip().upper())
            in_item = False
        elif not raw.strip():
            flush()
            if not in_item:
                out.append(".PP")
        elif raw.startswith("- "):
            flush()
            m = re.match(r"- `([^`]+)`: (.*)", raw)
            if m:
                out += [".TP", "\\fB%s\\fR" % inline(m.group(1)).replace("\\fB", "").replace("\\fR", "")]
                paragraph = [m.group(2)]
            else:
                out += [".IP \\(bu 2"]
                paragraph = [raw[2:]]
            in_item = True
        else:
            paragraph.append(raw.strip())
    flush()
    out += [".SH SEE ALSO", "ncdump(1), ncgen(1)"]
    # No empty paragraphs: a .PP next to a section heading or another .PP.
    cleaned = []
    for i, l in enumerate(out):
        after = out[i + 1] if i + 1 < len(out) else ".SH"
        if l == ".PP" and (cleaned[-1].startswith(".SH") or after.startswith(".SH") or after == ".PP"):
            continue
        cleaned.append(l)
    return "\n".join(cleaned) + "\n"


def main():
    readme, version, target = sys.argv[1:4]
    with open(target, "w", encoding="utf-8") as f:
        f.write(render(section(readme), version))


if __name__ == "__main__":
    main()
