"""Builds the C++ core's own test runner and runs it.

The runner is built in the folder the install built the extension in
(`build/<wheel tag>/`, scikit-build-core's), so the core's objects compiled
there are reused and only the test sources compile; without such a folder, in
one of its own that later runs reuse. The build prints its progress: the first
one takes minutes."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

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


def test_core_unit_tests(capsys):
    cmake = _tool("cmake")
    if cmake is None:
        pytest.skip("cmake is not installed")
    folder, reused = configure(cmake, _tool("ninja"))

    def say(text):
        with capsys.disabled():
            print(text, flush=True)

    say(f"\nbuilding the C++ test runner in {reused} ({folder}); the first build takes minutes")
    # The processors this run may use (a run pinned with taskset gets its own count).
    jobs = str(len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 2)
    code, output = build_with_progress(cmake, folder, jobs, say)
    assert code == 0, output[-8000:]
    run = subprocess.run([str(folder / "core_tests")], capture_output=True, text=True)
    print(run.stdout)
    assert run.returncode == 0, run.stdout[-4000:] + run.stderr[-8000:]
