#!/usr/bin/env python3
"""Ctrl-C at the interactive prompt, on a real terminal (a pty), as a user types it.

    python3 tests/cli/prompt_interrupt.py build/vyr

A running loop is abandoned with the interrupt message and the variables stay;
Ctrl-C on a half-typed line or inside an unfinished entry drops it for a fresh
prompt without a message, also when it comes while the line editor is busy
showing a key rather than waiting for one; one that comes as the line ends
abandons the entry; Ctrl-D still ends the session with status 0.
Prints what failed and exits 1, else exits 0.

Keys are typed only once the line editor has the terminal (pty_session.py):
typed ahead of it, while vyr still starts up or draws the prompt, the terminal
itself echoes them and a Ctrl-C then drops them with the line, as it should.
"""
import os
import sys
import time

from pty_session import Session

s = Session(sys.argv[1], "the prompt under Ctrl-C")

# The system call number of write, by machine; elsewhere a pause stands in.
write_call = {"x86_64": 1, "aarch64": 64, "riscv64": 64, "i686": 4}.get(os.uname().machine)


def wait_writing():
    """Waits until vyr is held in a write to the terminal."""
    limit = time.time() + 20
    while time.time() < limit:
        try:
            with open(f"/proc/{s.pid}/syscall") as f:
                call = f.read().split()
        except OSError:
            call = []
        if write_call is None or not call or not call[0].isdigit():
            time.sleep(1)
            return
        if int(call[0]) == write_call:
            return
        time.sleep(0.01)
    s.fail("vyr never waited to write")


def while_output_held(typed, last):
    """Types typed, holds the output (Ctrl-S), types last, whose echo then
    waits, and presses Ctrl-C once: the line editor is busy, not reading."""
    s.send(typed)
    s.expect(typed)
    s.send("\x13")
    s.send(last)
    wait_writing()
    os.write(s.fd, b"\x03")  # also lets the output go on


s.expect("vyr> ")
s.send("x = 41\r")
s.expect("vyr> ")
# The loop's line is taken once its line end is echoed; Ctrl-C until it stops.
s.send("WHILE 1 DO x = x + 1\r")
s.expect("WHILE 1 DO x = x + 1\r\n")
s.expect("% Interrupted.", retry=b"\x03")
s.expect("vyr> ")
s.send("PRINT, x > 41, 'kept'\r")
s.expect("1 kept\r\n")
s.expect("vyr> ")

# A half-typed line is dropped: PRINT alone runs.
s.send("abc")
s.expect("abc")
s.send("\x03")
s.expect("vyr> ")
s.send("PRINT, 5\r")
s.expect("5\r\n")
s.expect("vyr> ")

# So is an unfinished entry: PRINT is not taken into the IF block.
s.send("IF 1 THEN\r")
s.expect("...> ")
s.send("\x03")
s.expect("vyr> ")
s.send("PRINT, 6\r")
s.expect("6\r\n")
s.expect("vyr> ")

# Ctrl-C while a key is shown drops the line as well; the next entry runs.
while_output_held("PRINT, ", "7")
s.expect("vyr> ")
s.send("PRINT, 8\r")
s.expect("8\r\n")
s.expect("vyr> ")

# Ctrl-C as the line ends: the entry is taken and abandoned.
while_output_held("WHILE 1 DO x = x + 1", "\r")
s.expect("% Interrupted.")
s.expect("vyr> ")
s.send("PRINT, 9\r")
s.expect("9\r\n")
s.expect("vyr> ")

s.end_with_ctrl_d()
text = s.seen.decode(errors="replace")
if text.count("Interrupted.") != 2 or "syntax error" in text or "% " in text.replace("% Interrupted.", ""):
    s.fail("a message other than the two interrupts")
s.close()
