#!/usr/bin/env python3
"""The interactive prompt on a real terminal (a pty), as a user types it.

    python3 tests/cli/prompt_session.py build/vyr

An entry that is an expression prints its value (a bare name that is a variable
prints it); a block typed over several lines is one entry of the history, which
the up arrow brings back whole and Enter runs again; HELP lists the routines and
HELP, 'NAME' gives one; an error inside a routine defined at the prompt names
the routine's lines, and the prompt level gets no line. Prints what failed and
exits 1, else exits 0. Keys are typed only once the line editor has the
terminal (pty_session.py): typed ahead of it the terminal itself takes them (a
Ctrl-D so typed reaches the editor as a NUL).
"""
import os
import sys

from pty_session import Session

s = Session(sys.argv[1], "the prompt session")


def entry(keys, *outputs):
    """Types keys, then expects each output line and the next prompt."""
    s.send(keys)
    for out in outputs:
        s.expect(out + "\r\n")
    s.expect("vyr> ")


s.expect("vyr> ")
entry("x = RAMP(3)\r")
entry("x\r", "0 1 2")
entry("x[1:2] * 10\r", "10 20")
entry("NCDF_INQUIRE(NCDF_CREATE('s.nc', /CLOBBER))\r", "{NDIMS: 0, NVARS: 0, NGATTS: 0, RECDIM: -1}")
entry("nothing\r", "% Procedure NOTHING is not defined, and no variable NOTHING has a value.")

# A block over three lines, then the up arrow brings it back whole.
s.send("FOR i = 1, 2 DO\r")
s.expect("...> ")
s.send("  PRINT, i * 100\r")
s.expect("...> ")
entry("END\r", "100", "200")
entry("\x1b[A\r", "100", "200")

# Routines defined at the prompt; an error inside one names its lines only.
s.send("FUNCTION half, v\r")
s.expect("...> ")
s.send("  RETURN, v / 2\r")
s.expect("...> ")
entry("END\r")
entry("half(x + 4)\r", "2 2 3")
entry("half('text')\r", "% Cannot combine STRING and LONG with /: strings do not mix with numbers.",
      "% at <prompt>:2 in HALF")
entry("HELP, 'half'\r", "HALF            function: 0 to 1 arguments (V); defined at <prompt>:1")
entry("HELP, 'Ncdf_Close'\r", "NCDF_CLOSE      procedure: 1 argument; keywords BYTES; module")
s.send("HELP\r")
s.expect("Functions:\r\n")
s.expect("  HALF            0 to 1 arguments (V); defined at <prompt>:1\r\n")
s.expect("  NCDF_OPEN ")
s.expect("Procedures:\r\n")
s.expect("  PRINT           any number of arguments; built-in\r\n")
s.expect("vyr> ")

s.end_with_ctrl_d()

# The history file: one entry per line, a block's line feeds encoded inside
# its entry; run twice in a row, it is kept once.
with open(os.path.join(s.home, ".vyr_history"), encoding="utf-8") as f:
    saved = f.read().splitlines()
block = [h for h in saved if h.startswith("FOR")]
if len(block) != 1 or "\\012" not in block[0] or "END" not in block[0]:
    s.fail(f"the block is not one entry of the history: {saved!r}")
s.close()
