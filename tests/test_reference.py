"""docs/reference.md and the stubs against the installed module: every entry
of __all__ described, signatures as inspect.signature shows them, output names
as many as the columns a short batch answers, and the committed files as the
generator writes them."""
import inspect
import re
import sys
from pathlib import Path

import pytest

import brenzo

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "reference"))

import generate  # noqa: E402
import probe  # noqa: E402

NAMES = [n for n in brenzo.__all__ if n != "__version__"]


def reference_sections() -> dict:
    """Entry name -> the lines of its section in the committed reference."""
    text = (ROOT / generate.REFERENCE).read_text()
    sections, current = {}, None
    for line in text.splitlines():
        m = re.fullmatch(r"### (\S+)", line)
        if m:
            current = sections.setdefault(m.group(1), [])
        elif line.startswith("## "):
            current = None
        elif current is not None:
            current.append(line)
    return sections


def table_rows() -> dict:
    rows = {}
    for fam in generate.load_families():
        for name, row in fam.entries.items():
            rows.setdefault(name, row)
    return rows


def test_every_entry_of_all_is_in_the_reference_and_the_table():
    sections = reference_sections()
    rows = table_rows()
    assert [n for n in NAMES if n not in sections] == []
    assert [n for n in NAMES if n not in rows] == [], "entries without a row in tools/reference/families/"
    assert [n for n in rows if n not in NAMES] == [], "rows for names the module does not have"


def test_reference_signatures_are_the_modules():
    sections = reference_sections()
    wrong = []
    for name in NAMES:
        obj = getattr(brenzo, name)
        sig = probe.signature_of(obj)
        expected = f"`{name}{sig}`" if sig is not None else f"`{name}`"
        lines = [line for line in sections.get(name, []) if line.strip()]
        if not lines or lines[0] != expected:
            wrong.append((name, lines[:1], expected))
        if isinstance(obj, type) and hasattr(obj, "update"):
            params = [p for p in inspect.signature(obj.update).parameters.values() if p.name != "self"]
            upd = f"`update{inspect.Signature(params)}`"
            if not any(line.startswith(f"- update takes: {upd}") for line in lines):
                wrong.append((name, "update", upd))
    assert wrong == []


def test_output_names_match_the_width_a_short_batch_answers():
    rows = table_rows()
    wrong = []
    for name, row in rows.items():
        cls = getattr(brenzo, name, None)
        if not isinstance(cls, type) or not hasattr(cls, "batch"):
            continue
        pr = probe.run(cls, rows=60)
        assert pr.width is not None, f"{name}: no batch width from a short run"
        names = row["outputs"]
        expected = 1 if names is None else len(names)
        if pr.width != expected:
            wrong.append((name, names, pr.width))
    assert wrong == []


def test_short_run_width_is_read_from_batch():
    # The probe the width test rests on: a tuple-answering class answers one
    # column per tuple item, a one-output class an array, and a candle class
    # is fed candles.
    bb = probe.run(brenzo.BollingerBands, rows=40)
    items = {len(s[1]) for s in bb.update_shapes if isinstance(s, tuple)}
    assert bb.batch_shape == "Matrix" and items == {bb.width} and bb.width > 1
    sma = probe.run(brenzo.SMA, rows=40)
    assert (sma.width, sma.batch_shape) == (1, "array")
    atr = probe.run(brenzo.ATR, rows=40)
    assert atr.update_kinds == ["candle"] and atr.width == 1
    # 40 rows of BollingerBands(20): values from the 20th row on.
    assert sum(s != "None" for s in bb.update_shapes) == 40 - 19


@pytest.mark.parametrize("rel", [generate.REFERENCE, generate.STUB, generate.PACKAGE_STUB, generate.MARKER],
                         ids=str)
def test_committed_files_are_what_the_generator_writes(tmp_path, rel):
    assert generate.main(["--out", str(tmp_path)]) == 0
    assert (tmp_path / rel).read_text() == (ROOT / rel).read_text(), \
        "stale: run python tools/reference/generate.py"
