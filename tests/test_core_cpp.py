"""Builds the C++ core's own test runner and runs it.

The runner is built in the folder the install built the extension in
(`build/<wheel tag>/`, scikit-build-core's), so the core's objects compiled
there are reused and only the test sources compile; without such a folder, in
one of its own that later runs reuse. The build prints its progress: the first
one takes minutes. The runner then runs twice: on the kernel set the processor
takes, and on the plain C++ scalar set (BRENZO_KERNELS=scalar)."""
import contextlib
import hashlib
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

try:
    import fcntl
except ImportError:  # Windows: no lock
    fcntl = None

ROOT = Path(__file__).resolve().parent.parent
STATUS = re.compile(r"^\[\s*(\d+)/(\d+)\]|^\[\s*(\d+)%\]")  # ninja's "[k/n]", make's "[ p%]"


def _tool(name):
    found = shutil.which(name)
    if found:
        return found
    candidate = Path(sys.executable).parent / name
    return str(candidate) if candidate.exists() else None


def _cache_entry(text, name):
    found = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", text, flags=re.M)
    return found.group(1) if found else None


def install_build():
    """The install's build folder of this checkout, newest first, or None."""
    caches = sorted((ROOT / "build").glob("*/CMakeCache.txt"), key=lambda p: p.stat().st_mtime, reverse=True)
    for cache in caches:
        text = cache.read_text(errors="replace")
        home = _cache_entry(text, "CMAKE_HOME_DIRECTORY")
        if home and Path(home).resolve() == ROOT and _cache_entry(text, "BRENZO_PYTHON") == "ON":
            return cache.parent, _cache_entry(text, "CMAKE_GENERATOR")
    return None


def configure(cmake, ninja):
    """Configures a build folder with the test runner; answers it and what it reuses."""
    found = install_build()
    if found:
        folder, generator = found
        args = [cmake, "-S", str(ROOT), "-B", str(folder), "-DBRENZO_CORE_TESTS=ON"]
        if generator == "Ninja":
            # The install may have built with a ninja of pip's build environment, gone since.
            args += [f"-DCMAKE_MAKE_PROGRAM={ninja}"] if ninja else []
        if generator != "Ninja" or ninja:
            done = subprocess.run(args, capture_output=True, text=True)
            if done.returncode == 0:
                return folder, "the install's build folder"
    # Outside the checkout, one per checkout, so that later runs only rebuild what changed.
    tag = hashlib.sha1(str(ROOT).encode()).hexdigest()[:12]
    folder = Path(tempfile.gettempdir()) / f"brenzo-core-tests-{tag}"
    args = [cmake, "-S", str(ROOT), "-B", str(folder), "-DBRENZO_PYTHON=OFF", "-DBRENZO_CORE_TESTS=ON"]
    if ninja and not (folder / "CMakeCache.txt").exists():
        args += ["-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={ninja}"]
    subprocess.run(args, check=True, capture_output=True, text=True)
    return folder, "a folder of its own"


def build_with_progress(cmake, folder, jobs, say):
    """Builds the runner, saying every tenth of the way (and at least every 30 s) how far it got."""
    proc = subprocess.Popen([cmake, "--build", str(folder), "--target", "core_tests", "-j", jobs],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    lines, told, last, start = [], -1, time.monotonic(), time.monotonic()
    for line in proc.stdout:
        lines.append(line)
        status = STATUS.match(line)
        if status:
            share = int(status.group(1)) / int(status.group(2)) if status.group(2) else int(status.group(3)) / 100
            if int(share * 10) > told or time.monotonic() - last > 30:
                told, last = int(share * 10), time.monotonic()
                say(f"  {share:4.0%} ({line.split(']')[0].lstrip('[').strip()}) after {last - start:.0f} s")
    return proc.wait(), "".join(lines)


@contextlib.contextmanager
def build_lock():
    """Holds this checkout's build of the runner against another process's (a
    second pytest run, or a worker of one run spread over processors)."""
    tag = hashlib.sha1(str(ROOT).encode()).hexdigest()[:12]
    with open(Path(tempfile.gettempdir()) / f"brenzo-core-tests-{tag}.lock", "w") as lock:
        if fcntl:
            fcntl.flock(lock, fcntl.LOCK_EX)
        yield


# One test, so that one worker alone builds the runner when the suite is
# spread over processors (the lock covers two runs at once).
def test_core_unit_tests(capsys):
    cmake = _tool("cmake")
    if cmake is None:
        pytest.skip("cmake is not installed")
    with build_lock():
        run_core_tests(cmake, capsys)


def run_core_tests(cmake, capsys):
    folder, reused = configure(cmake, _tool("ninja"))

    def say(text):
        with capsys.disabled():
            print(text, flush=True)

    say(f"\nbuilding the C++ test runner in {reused} ({folder}); the first build takes minutes")
    # The processors this run may use (a run pinned with taskset gets its own count).
    jobs = str(len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 2)
    code, output = build_with_progress(cmake, folder, jobs, say)
    assert code == 0, output[-8000:]
    # Once on the set the processor takes, once on the plain C++ scalar set (a
    # processor without the x86 sets runs that one) through BRENZO_KERNELS.
    # A build with the scalar set alone (-DBRENZO_KERNELS=scalar) has no other.
    built = _cache_entry((folder / "CMakeCache.txt").read_text(errors="replace"), "BRENZO_KERNELS")
    best = "scalar" if built == "scalar" else expected_set()
    for request, expected in ((None, best), ("scalar", "scalar")):
        env = {k: v for k, v in os.environ.items() if k != "BRENZO_KERNELS"}
        if request:
            env["BRENZO_KERNELS"] = request
        run = subprocess.run([str(folder / "core_tests")], capture_output=True, text=True, env=env)
        print(run.stdout)
        assert run.returncode == 0, run.stdout[-4000:] + run.stderr[-8000:]
        chosen = re.search(r"^kernel set: (\S+)$", run.stdout, flags=re.M)
        assert chosen, run.stdout[:2000]
        assert expected in (None, chosen.group(1)), (request, chosen.group(1))


def expected_set():
    """The kernel set this processor runs, from the flags Linux shows for it (None elsewhere)."""
    if not sys.platform.startswith("linux") or platform.machine().lower() not in ("x86_64", "amd64"):
        return None
    try:
        flags = re.search(r"^flags\s*:(.*)$", Path("/proc/cpuinfo").read_text(), flags=re.M).group(1).split()
    except (OSError, AttributeError):
        return None
    if {"avx2", "fma"} <= set(flags):
        return "avx512" if {"avx512f", "f16c"} <= set(flags) else "avx2"
    return "sse2"
