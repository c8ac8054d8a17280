"""Every ```python block of README.md runs, each in a fresh interpreter with
examples/ as its working directory (where the bundled candle file lies)."""
import importlib.util
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
BLOCKS = re.findall(r"^```python\n(.*?)^```$", (ROOT / "README.md").read_text(), flags=re.S | re.M)


def test_readme_has_its_python_blocks():
    # The extraction the test below rests on: a README without blocks would
    # pass it vacuously.
    assert len(BLOCKS) >= 5 and all(b.strip() for b in BLOCKS)


@pytest.mark.parametrize("code", BLOCKS, ids=[f"block{i + 1}" for i in range(len(BLOCKS))])
def test_readme_block_runs(code):
    for module in re.findall(r"^import (\w+)", code, flags=re.M):
        if module == "pandas" and importlib.util.find_spec("pandas") is None:
            pytest.skip("pandas is not installed")
    done = subprocess.run([sys.executable, "-c", code], cwd=ROOT / "examples", capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
