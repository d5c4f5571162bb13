#!/usr/bin/env python3
"""Datasets left open are closed when vyr ends, whatever the way: records,
attributes and definitions all reach the file. Each case leaves one dataset
with records written since its last sync, one still in define mode and a
netCDF-4 one, ends
vyr its own way, and reads both files back with ncdump.

    exit_closes.py build/vyr
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

SETUP = """id = NCDF_CREATE('a.nc', /CLOBBER)
t = NCDF_DIMDEF(id, 't', /UNLIMITED)
v = NCDF_VARDEF(id, 'v', [t], /LONG)
NCDF_ATTPUT, id, 'title', 'kept', /GLOBAL
NCDF_CONTROL, id, /ENDEF
FOR i = 0, 2 DO NCDF_VARPUT, id, v, i * 10, OFFSET=[i]
d = NCDF_CREATE('b.nc', /CLOBBER)
x = NCDF_DIMDEF(d, 'x', 4)
w = NCDF_VARDEF(d, 'w', [x], /FLOAT)
NCDF_ATTPUT, d, w, 'units', 'K'
h = NCDF_CREATE('c.nc', /CLOBBER, FORMAT='NETCDF4')
r = NCDF_DIMDEF(h, 'r', /UNLIMITED)
u = NCDF_VARDEF(h, 'u', [r], /SHORT)
NCDF_CONTROL, h, /ENDEF
NCDF_VARPUT, h, u, [7, 8]
"""

# Lines that must be in ncdump's output of each file.
WANT = {
    "a.nc": ["t = UNLIMITED ; // (3 currently)", ':title = "kept" ;', "v = 0, 10, 20 ;"],
    "b.nc": ["x = 4 ;", "float w(x) ;", 'w:units = "K" ;'],
    "c.nc": ["r = UNLIMITED ; // (2 currently)", "u = 7, 8 ;"],  # netCDF-4: closed before HDF5 ends
}

# A program that waits to be stopped: ready.nc tells the test that all of
# SETUP has run.
WAIT = "r = NCDF_CREATE('ready.nc', /CLOBBER)\nWHILE 1 DO x = 1\n"

# A program held up in a long built-in: a signal is seen only when it ends.
LONG = "r = NCDF_CREATE('ready.nc', /CLOBBER)\nx = STRING(RAMP(20000000, /DOUBLE), FORMAT='%20.10e')\nWHILE 1 DO x = 1\n"

# name, how vyr runs (program file, -e, the prompt from a pipe, or a program
# whose output goes to a pipe that is closed after its first line), the text
# after SETUP, the signal (or signals, sent at once) to send once ready (or
# None), the status.
CASES = [
    ("the end of the program", "file", "", None, 0),
    ("EXIT", "file", "EXIT, 3\nPRINT, 'never'\n", None, 3),
    ("an uncaught error", "file", "y = 1 / 0\n", None, 1),
    ("Ctrl-C in a program", "-e", WAIT, signal.SIGINT, 130),
    ("SIGTERM in a program", "file", WAIT, signal.SIGTERM, 143),
    ("SIGHUP in a program (a closed terminal)", "file", WAIT, signal.SIGHUP, 129),
    ("SIGQUIT in a program", "file", WAIT, signal.SIGQUIT, 131),
    ("a second SIGTERM before the first is seen", "file", LONG, [signal.SIGTERM, signal.SIGTERM], 143),
    ("a second Ctrl-C before the first is seen", "file", LONG, [signal.SIGINT, signal.SIGINT], 130),
    ("output to a pipe that its reader closes", "pipe", "FOR i = 0, 100000000 DO PRINT, i\n", None, 1),
    ("the end of input at the prompt", "prompt", "", None, 0),
    ("SIGTERM at the prompt, waiting for a line", "prompt-open", "r = NCDF_CREATE('ready.nc', /CLOBBER)\n",
     signal.SIGTERM, 143),
    # Entries from a pipe: a Ctrl-C in a long built-in ends vyr, the entries
    # after it unread.
    ("Ctrl-C at the prompt from a pipe, in a long built-in", "prompt-open",
     "r = NCDF_CREATE('ready.nc', /CLOBBER)\nx = STRING(RAMP(2000000, /DOUBLE), FORMAT='%20.10e')\n"
     "PRINT, 'after'\n", signal.SIGINT, 130),
]


def run_case(vyr, work, how, text, sig):
    program = SETUP + text
    # A background job of a script has SIGINT ignored, which vyr keeps.
    restore = lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)
    out = open(os.path.join(work, "stderr"), "w")
    if how in ("file", "pipe"):
        with open(os.path.join(work, "p.vyr"), "w") as f:
            f.write(program)
        p = subprocess.Popen([vyr, "p.vyr"], cwd=work, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE if how == "pipe" else subprocess.DEVNULL, stderr=out,
                             preexec_fn=restore)
        if how == "pipe":  # as `vyr p.vyr | head -1` does
            p.stdout.readline()
            p.stdout.close()
    elif how == "-e":
        p = subprocess.Popen([vyr, "-e", program], cwd=work, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=out, preexec_fn=restore)
    else:
        p = subprocess.Popen([vyr], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=out,
                             preexec_fn=restore)
        p.stdin.write(program.encode())
        p.stdin.flush()
        if how == "prompt":
            p.stdin.close()
    if sig is not None:
        deadline = time.time() + 20
        while not os.path.exists(os.path.join(work, "ready.nc")) and time.time() < deadline:
            time.sleep(0.02)
        time.sleep(0.1)  # into the loop, or back at the read of the prompt
        for s in sig if isinstance(sig, list) else [sig]:
            p.send_signal(s)
    try:
        status = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        status = p.wait()
    if p.stdin:
        p.stdin.close()
    out.close()
    # A death by signal N shows as -N; the shell would say 128 + N.
    return 128 - status if status < 0 else status


def main():
    vyr = os.path.abspath(sys.argv[1])
    failed = 0
    for name, how, text, sig, want_status in CASES:
        with tempfile.TemporaryDirectory(prefix="vyr-exit-") as work:
            status = run_case(vyr, work, how, text, sig)
            problems = []
            if status != want_status:
                problems.append(f"status {status}, expected {want_status}")
            for nc, lines in WANT.items():
                r = subprocess.run(["ncdump", nc], cwd=work, capture_output=True, text=True)
                dump = [l.strip() for l in r.stdout.splitlines()]
                missing = [l for l in lines if l not in dump]
                if r.returncode != 0 or missing:
                    problems.append(f"{nc}: missing {missing}: {r.stderr.strip()}")
            with open(os.path.join(work, "stderr")) as f:
                err = f.read()
            if "could not be closed" in err:
                problems.append(f"stderr: {err.strip()}")
            first = sig[0] if isinstance(sig, list) else sig
            said = {signal.SIGINT: "% Interrupted.", signal.SIGTERM: "% Terminated.", signal.SIGHUP: "% Terminated.",
                    signal.SIGQUIT: "% Terminated."}.get(first)
            if said and how != "prompt-open" and said not in err.splitlines():
                problems.append(f"stderr lacks {said!r}: {err.strip()}")
            if problems:
                failed += 1
                print(f"FAILED: {name}: " + "; ".join(problems))
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
