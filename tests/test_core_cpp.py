"""Builds the C++ core's own test runner and runs it."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent


def _tool(name):
    found = shutil.which(name)
    if found:
        return found
    candidate = Path(sys.executable).parent / name
    return str(candidate) if candidate.exists() else None


def test_core_unit_tests():
    cmake = _tool("cmake")
    if cmake is None:
        pytest.skip("cmake is not installed")
    # Outside the checkout, one per checkout, so that later runs only rebuild what changed.
    tag = hashlib.sha1(str(ROOT).encode()).hexdigest()[:12]
    build = Path(tempfile.gettempdir()) / f"brenzo-core-tests-{tag}"
    args = [cmake, "-S", str(ROOT), "-B", str(build), "-DBRENZO_PYTHON=OFF", "-DBRENZO_CORE_TESTS=ON"]
    ninja = _tool("ninja")
    if ninja and not (build / "CMakeCache.txt").exists():
        args += ["-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={ninja}"]
    subprocess.run(args, check=True, capture_output=True, text=True)
    # The processors this run may use (a run pinned with taskset gets its own count).
    jobs = str(len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 2)
    done = subprocess.run([cmake, "--build", str(build), "--target", "core_tests", "-j", jobs],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stdout[-4000:] + done.stderr[-4000:]
    run = subprocess.run([str(build / "core_tests")], capture_output=True, text=True)
    print(run.stdout)
    assert run.returncode == 0, run.stdout[-4000:] + run.stderr[-8000:]
