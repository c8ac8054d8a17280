"""Python code run in a child process, for what only a whole process shows: a
Ctrl-C (SIGINT) that arrives while a network call waits, and the interpreter's
exit while a daemon thread is inside one. The servers stay in the test process,
so they outlive the child's threads."""
import os
import signal
import subprocess
import sys
import textwrap
import time

ROOT = os.path.dirname(os.path.abspath(__file__))

# An object whose finaliser sleeps while the interpreter tears its modules
# down: the runtime is then finalising for a second, long enough for an answer
# to reach a daemon thread that waits inside a call.
SLOW_EXIT = """
import sys as _sys, time as _time
class _SlowExit:
    def __del__(self, sleep=_time.sleep):
        sleep(1.0)
_sys.modules["_slow_exit"] = type(_sys)("_slow_exit")
_sys.modules["_slow_exit"].keep = _SlowExit()
"""


# A child inherits an ignored SIGINT (as `cmd &` in a script or nohup leave
# it), and Python then keeps it ignored: the children that are to see Ctrl-C
# set the handler they rely on.
CTRL_C = "import signal as _signal; _signal.signal(_signal.SIGINT, _signal.default_int_handler)\n"


def start(code, *args, env=None):
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(code), *map(str, args)], cwd=ROOT,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)


def interrupt(code, *args, after=0.3, on_line=None):
    """Runs `code`, which prints "waiting" just before its call; sends SIGINT
    `after` seconds later. Returns the lines printed after "waiting", the
    seconds from the signal to the line "interrupted" (None without it), and
    the child's stderr. `on_line`, when given, sees each of those lines as it
    arrives (to act on what the child has done, never on a guess of how long
    it takes to start: every time here counts from a line of the child's)."""
    child = start(CTRL_C + textwrap.dedent(code), *args)
    try:
        line = child.stdout.readline()
        assert line == "waiting\n", line + child.stderr.read()
        time.sleep(after)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        lines, took = [], None
        for line in child.stdout:
            if line == "interrupted\n" and took is None:
                took = time.monotonic() - sent
            lines.append(line.rstrip("\n"))
            if on_line:
                on_line(lines[-1])
        child.wait(30)
        return lines, took, child.stderr.read()
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()


def exit_status(code, *args, timeout=30):
    """Runs `code` to its end, followed by an exit that finalises for a second
    (SLOW_EXIT); the exit status and stderr."""
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code) + SLOW_EXIT, *map(str, args)], cwd=ROOT,
                          capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stderr
