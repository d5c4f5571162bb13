#!/usr/bin/env python3
"""Ctrl-C at the interactive prompt, on a real terminal (a pty), as a user types it.

    python3 tests/cli/prompt_interrupt.py build/vyr

A running loop is abandoned with the interrupt message and the variables stay;
Ctrl-C on a half-typed line or inside an unfinished entry drops it for a fresh
prompt without a message; Ctrl-D still ends the session with status 0.
Prints what failed and exits 1, else exits 0. The time limits only keep a broken
vyr from hanging the test; nothing here measures speed.
"""
import os
import pty
import select
import shutil
import signal
import sys
import tempfile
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


def send(keys):
    os.write(fd, keys.encode())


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
if text.count("Interrupted.") != 1 or "syntax error" in text or "% " in text.replace("% Interrupted.", ""):
    fail("a message other than the one interrupt")
shutil.rmtree(home, ignore_errors=True)
