"""vyr on a real terminal (a pty) for the prompt tests, which type into it as a
user does and wait for what it shows.

    from pty_session import Session
    s = Session(sys.argv[1], "the prompt session")
    s.expect("vyr> "); s.send("x = 1\\r"); s.expect("vyr> "); s.end_with_ctrl_d()

A failure prints what the terminal showed, kills vyr and exits 1. The time
limits only keep a broken vyr from hanging a test; nothing measures speed.
Keys are typed only once the line editor has the terminal: typed ahead of it,
while vyr still starts up or draws the prompt, the terminal itself takes them.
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


class Session:
    def __init__(self, vyr, what):
        self.what = what  # names the test in a failure
        self.home = tempfile.mkdtemp()
        self.seen = b""  # all the terminal showed
        self.pos = 0  # where the next expect starts looking
        path = os.path.realpath(vyr)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            signal.signal(signal.SIGINT, signal.SIG_DFL)  # a caller that ignores SIGINT must not pass that on
            os.environ.update(HOME=self.home, TERM="xterm")
            os.execv(path, [path])

    def read_some(self, timeout):
        """Takes in what the terminal shows within timeout; False once vyr has closed it."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if ready:
            try:
                self.seen += os.read(self.fd, 4096)
            except OSError:  # vyr closed the terminal
                return False
        return True

    def expect(self, text, retry=None):
        """Waits for text after the last match; sends retry every half second meanwhile."""
        want = text.encode()
        limit = time.time() + 20
        next_retry = time.time()
        while time.time() < limit:
            at = self.seen.find(want, self.pos)
            if at >= 0:
                self.pos = at + len(want)
                return
            if retry and time.time() >= next_retry:
                os.write(self.fd, retry)
                next_retry = time.time() + 0.5
            if not self.read_some(0.1):
                break
        self.fail(f"never saw {text!r}")

    def fail(self, why):
        print(f"FAILED: {self.what}: {why}\n  the terminal showed: {self.seen.decode(errors='replace')!r}")
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.home, ignore_errors=True)
        sys.exit(1)

    def editor_ready(self):
        """Waits until the line editor has the terminal (canonical mode off)."""
        limit = time.time() + 20
        try:
            while termios.tcgetattr(self.fd)[3] & termios.ICANON:
                if time.time() > limit:
                    self.fail("the line editor never took the terminal")
                self.read_some(0.01)
        except termios.error:
            self.fail("vyr closed the terminal")

    def send(self, keys):
        """Types keys once the line editor has the terminal."""
        self.editor_ready()
        os.write(self.fd, keys.encode())

    def end_with_ctrl_d(self):
        """Ctrl-D at the prompt: the session must end with status 0."""
        self.send("\x04")
        limit = time.time() + 20
        while time.time() < limit:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            self.read_some(0.1)
        else:
            self.fail("Ctrl-D did not end the session")
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            self.fail(f"the session ended with wait status {status}, not exit 0")

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)
