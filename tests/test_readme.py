"""Every ```python block of README.md runs, each in a fresh interpreter with
examples/ as its working directory (where the bundled candle file lies); the
block that shows errors fails without them; the test command installs the
test extra."""
import ast
import importlib.util
import re
import shlex
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
README = (ROOT / "README.md").read_text()
BLOCKS = re.findall(r"^```python\n(.*?)^```$", README, flags=re.S | re.M)


def run_block(code):
    return subprocess.run([sys.executable, "-c", code], cwd=ROOT / "examples", capture_output=True, text=True,
                          timeout=120)


def test_readme_has_its_python_blocks():
    # The extraction the tests below rest on: a README without blocks would
    # pass them vacuously, and a fence the pattern misses would leave its
    # block unrun.
    assert len(BLOCKS) >= 5 and all(b.strip() for b in BLOCKS)
    fences = re.findall(r"^```.*$", README, flags=re.M)
    assert fences == ["```python", "```"] * len(BLOCKS)


@pytest.mark.parametrize("code", BLOCKS, ids=[f"block{i + 1}" for i in range(len(BLOCKS))])
def test_readme_block_runs(code):
    for module in re.findall(r"^import (\w+)", code, flags=re.M):
        if module == "pandas" and importlib.util.find_spec("pandas") is None:
            pytest.skip("pandas is not installed")
    done = run_block(code)
    assert done.returncode == 0, done.stderr


# The bad inputs of the bad-values block, each beside a good one: with the good
# one in its place the error does not come, and the block must say so.
BAD_VALUES_BLOCK = next(b for b in BLOCKS if "CandleReader(text)" in b)


@pytest.mark.parametrize("bad, good, message", [
    ("tr.update((1.0, 0.5, 2.0, 1.0, 10.0, 0))", "tr.update((1.0, 2.0, 0.5, 1.0, 10.0, 0))",
     "the bad candle was accepted"),
    ("tr.batch([2.0, 3.0, 1.0], [1.0, 1.5, 2.0],", "tr.batch([2.0, 3.0, 2.5], [1.0, 1.5, 1.0],",
     "the bad row was accepted"),
    (r"2,1,0.5,2,1,1\n", r"2,1,2,0.5,1,1\n", "the bad CSV row was accepted"),
], ids=["candle", "batch-row", "csv-row"])
def test_readme_error_block_fails_without_its_error(bad, good, message):
    assert BAD_VALUES_BLOCK.count(bad) == 1
    done = run_block(BAD_VALUES_BLOCK.replace(bad, good))
    assert done.returncode != 0
    assert f"AssertionError: {message}" in done.stderr, done.stderr


def test_readme_test_command_installs_the_test_extra():
    # After the quickstart's install the test command names the test extra's
    # packages one by one, so that brenzo is not built a second time.
    line = next(line for line in README.splitlines() if "pip install" in line and "python -m pytest tests" in line)
    named = shlex.split(line.split("&&")[0])
    assert named[:2] == ["pip", "install"]
    pyproject = (ROOT / "pyproject.toml").read_text()
    extra = ast.literal_eval(re.search(r"^test = (\[.*\])$", pyproject, flags=re.M).group(1))
    assert sorted(named[2:]) == sorted(extra)
