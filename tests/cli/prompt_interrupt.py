#!/usr/bin/env python3
"""Ctrl-C at the interactive prompt, on a real terminal (a pty), as a user types it.

    python3 tests/cli/prompt_interrupt.py build/vyr

A running loop is abandoned with the interrupt message and the variables stay;
Ctrl-C on a half-typed line or inside an unfinished entry drops it for a fresh
prompt without a message, also when it comes while the line editor is busy
showing a key rather than waiting for one; one that comes as the line ends
abandons the entry; Ctrl-D still ends the session with status 0.
Prints what failed and exits 1, else exits 0. The time limits only keep a broken
vyr from hanging the test; nothing here measures speed.

Keys are typed only once the line editor has the terminal: typed ahead of it,
while vyr still starts up or draws the prompt, the terminal itself echoes them
and a Ctrl-C then drops them with the line, as it should.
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
    signal.signal(signal.SIGINT, signal.SIG_DFL)  # a caller that ignores SIGINT must not pass that on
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


def expect(text, retry=None):
    """Waits for text after the last match; sends retry every half second meanwhile."""
    global pos
    want = text.encode()
    limit = time.time() + 20
    next_retry = time.time()
    while time.time() < limit:
        at = seen.find(want, pos)
        if at >= 0:
            pos = at + len(want)
            return
        if retry and time.time() >= next_retry:
            os.write(fd, retry)
            next_retry = time.time() + 0.5
        if not read_some(0.1):
            break
    fail(f"never saw {text!r}")


def fail(why):
    print(f"FAILED: the prompt under Ctrl-C: {why}\n  the terminal showed: {seen.decode(errors='replace')!r}")
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    shutil.rmtree(home, ignore_errors=True)
    sys.exit(1)


def editor_ready():
    """Waits until the line editor has the terminal (canonical mode off)."""
    limit = time.time() + 20
    try:
        while termios.tcgetattr(fd)[3] & termios.ICANON:
            if time.time() > limit:
                fail("the line editor never took the terminal")
            read_some(0.01)
    except termios.error:
        fail("vyr closed the terminal")


def send(keys):
    editor_ready()
    os.write(fd, keys.encode())


# The system call number of write, by machine; elsewhere a pause stands in.
write_call = {"x86_64": 1, "aarch64": 64, "riscv64": 64, "i686": 4}.get(os.uname().machine)


def wait_writing():
    """Waits until vyr is held in a write to the terminal."""
    limit = time.time() + 20
    while time.time() < limit:
        try:
            with open(f"/proc/{pid}/syscall") as f:
                call = f.read().split()
        except OSError:
            call = []
        if write_call is None or not call or not call[0].isdigit():
            time.sleep(1)
            return
        if int(call[0]) == write_call:
            return
        time.sleep(0.01)
    fail("vyr never waited to write")


def while_output_held(typed, last):
    """Types typed, holds the output (Ctrl-S), types last, whose echo then
    waits, and presses Ctrl-C once: the line editor is busy, not reading."""
    send(typed)
    expect(typed)
    send("\x13")
    send(last)
    wait_writing()
    os.write(fd, b"\x03")  # also lets the output go on


expect("vyr> ")
send("x = 41\r")
expect("vyr> ")
# The loop's line is taken once its line end is echoed; Ctrl-C until it stops.
send("WHILE 1 DO x = x + 1\r")
expect("WHILE 1 DO x = x + 1\r\n")
expect("% Interrupted.", retry=b"\x03")
expect("vyr> ")
send("PRINT, x > 41, 'kept'\r")
expect("1 kept\r\n")
expect("vyr> ")

# A half-typed line is dropped: PRINT alone runs.
send("abc")
expect("abc")
send("\x03")
expect("vyr> ")
send("PRINT, 5\r")
expect("5\r\n")
expect("vyr> ")

# So is an unfinished entry: PRINT is not taken into the IF block.
send("IF 1 THEN\r")
expect("...> ")
send("\x03")
expect("vyr> ")
send("PRINT, 6\r")
expect("6\r\n")
expect("vyr> ")

# Ctrl-C while a key is shown drops the line as well; the next entry runs.
while_output_held("PRINT, ", "7")
expect("vyr> ")
send("PRINT, 8\r")
expect("8\r\n")
expect("vyr> ")

# Ctrl-C as the line ends: the entry is taken and abandoned.
while_output_held("WHILE 1 DO x = x + 1", "\r")
expect("% Interrupted.")
expect("vyr> ")
send("PRINT, 9\r")
expect("9\r\n")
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
text = seen.decode(errors="replace")
if text.count("Interrupted.") != 2 or "syntax error" in text or "% " in text.replace("% Interrupted.", ""):
    fail("a message other than the two interrupts")
shutil.rmtree(home, ignore_errors=True)
