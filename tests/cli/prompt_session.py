#!/usr/bin/env python3
"""The interactive prompt on a real terminal (a pty), as a user types it.

    python3 tests/cli/prompt_session.py build/vyr

An entry that is an expression prints its value (a bare name that is a variable
prints it); a block typed over several lines is one entry of the history, which
the up arrow brings back whole and Enter runs again; HELP lists the routines and
HELP, 'NAME' gives one; an error inside a routine defined at the prompt names
the routine's lines, and the prompt level gets no line. Prints what failed and
exits 1, else exits 0. The time limits only keep a broken vyr from hanging the
test; nothing here measures speed. Keys are typed only once the line editor has
the terminal: typed ahead of it the terminal itself takes them (a Ctrl-D so
typed reaches the editor as a NUL).
"""
import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import termios
import time

vyr = os.path.realpath(sys.argv[1])
home = tempfile.mkdtemp()
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(HOME=home, TERM="xterm")
    os.execv(vyr, [vyr])

seen = b""  # all the terminal showed
pos = 0  # where the next expect starts looking


def read_some(timeout):
    global seen
    ready, _, _ = select.select([fd], [], [], timeout)
    if ready:
        try:
            seen += os.read(fd, 4096)
        except OSError:  # vyr closed the terminal
            return False
    return True


def expect(text):
    """Waits for text after the last match."""
    global pos
    want = text.encode()
    limit = time.time() + 20
    while time.time() < limit:
        at = seen.find(want, pos)
        if at >= 0:
            pos = at + len(want)
            return
        if not read_some(0.1):
            break
    fail(f"never saw {text!r}")


def fail(why):
    print(f"FAILED: the prompt session: {why}\n  the terminal showed: {seen.decode(errors='replace')!r}")
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    shutil.rmtree(home, ignore_errors=True)
    sys.exit(1)


def send(keys):
    """Types keys once the line editor has the terminal (canonical mode off)."""
    limit = time.time() + 20
    try:
        while termios.tcgetattr(fd)[3] & termios.ICANON:
            if time.time() > limit:
                fail("the line editor never took the terminal")
            read_some(0.01)
    except termios.error:
        fail("vyr closed the terminal")
    os.write(fd, keys.encode())


def entry(keys, *outputs):
    """Types keys, then expects each output line and the next prompt."""
    send(keys)
    for out in outputs:
        expect(out + "\r\n")
    expect("vyr> ")


expect("vyr> ")
entry("x = RAMP(3)\r")
entry("x\r", "0 1 2")
entry("x[1:2] * 10\r", "10 20")
entry("NCDF_INQUIRE(NCDF_CREATE('s.nc', /CLOBBER))\r", "{NDIMS: 0, NVARS: 0, NGATTS: 0, RECDIM: -1}")
entry("nothing\r", "% Procedure NOTHING is not defined, and no variable NOTHING has a value.")

# A block over three lines, then the up arrow brings it back whole.
send("FOR i = 1, 2 DO\r")
expect("...> ")
send("  PRINT, i * 100\r")
expect("...> ")
entry("END\r", "100", "200")
entry("\x1b[A\r", "100", "200")

# Routines defined at the prompt; an error inside one names its lines only.
send("FUNCTION half, v\r")
expect("...> ")
send("  RETURN, v / 2\r")
expect("...> ")
entry("END\r")
entry("half(x + 4)\r", "2 2 3")
entry("half('text')\r", "% Cannot combine STRING and LONG with /: strings do not mix with numbers.",
      "% at <prompt>:2 in HALF")
entry("HELP, 'half'\r", "HALF            function: 0 to 1 arguments (V); defined at <prompt>:1")
entry("HELP, 'Ncdf_Close'\r", "NCDF_CLOSE      procedure: 1 argument; module")
send("HELP\r")
expect("Functions:\r\n")
expect("  HALF            0 to 1 arguments (V); defined at <prompt>:1\r\n")
expect("  NCDF_OPEN ")
expect("Procedures:\r\n")
expect("  PRINT           any number of arguments; built-in\r\n")
expect("vyr> ")

send("\x04")
limit = time.time() + 20
while time.time() < limit:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    read_some(0.1)
else:
    fail("Ctrl-D did not end the session")
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    fail(f"the session ended with wait status {status}, not exit 0")

# The history file: one entry per line, a block's line feeds encoded inside
# its entry; run twice in a row, it is kept once.
with open(os.path.join(home, ".vyr_history"), encoding="utf-8") as f:
    saved = f.read().splitlines()
block = [h for h in saved if h.startswith("FOR")]
if len(block) != 1 or "\\012" not in block[0] or "END" not in block[0]:
    fail(f"the block is not one entry of the history: {saved!r}")
shutil.rmtree(home, ignore_errors=True)
