"""docs/reference.md and the stubs against the installed module: every entry
of __all__ described, signatures as inspect.signature shows them, output names
as many as the columns a short batch answers, and the committed files as the
generator writes them."""
import ast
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
from harness import CLASS_SIGNATURES  # noqa: E402

# The generator and its probe build each class from its signature.
needs_class_signatures = pytest.mark.skipif(not CLASS_SIGNATURES, reason="this Python shows no class signatures")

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
    assert "## Not yet in a family" not in (ROOT / generate.REFERENCE).read_text()
    assert [n for n in NAMES if n not in rows] == [], "entries without a row in tools/reference/families/"
    assert [n for n in rows if n not in NAMES] == [], "rows for names the module does not have"


@needs_class_signatures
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


# Values for the parameters a `width` expression names, unlike their defaults,
# so that the expression is checked and not only its value at the defaults.
OTHER_VALUE = {"buckets": 6, "bin_count": 7}


@needs_class_signatures
def test_output_names_match_the_width_a_short_batch_answers():
    rows = table_rows()
    wrong = []
    for name, row in rows.items():
        cls = getattr(brenzo, name, None)
        if not isinstance(cls, type) or not hasattr(cls, "batch"):
            continue
        runs = [probe.run(cls, rows=60)]
        if row.get("width") is not None:
            params = {n.id for n in ast.walk(ast.parse(row["width"], mode="eval")) if isinstance(n, ast.Name)}
            assert params and params <= set(OTHER_VALUE), f"{name}: give OTHER_VALUE a value for {params}"
            runs.append(probe.run(cls, rows=60, overrides={p: OTHER_VALUE[p] for p in params}))
        for pr in runs:
            assert pr.width is not None, f"{name}: no batch width from a short run"
            if pr.width != generate.width_of(row, pr.args):
                wrong.append((name, row["outputs"], pr.args, pr.width))
    assert wrong == []


def test_width_expression_names_every_column():
    row = dict(outputs=("price_low", "price_high", "bin_{i}"), width="bin_count + 2")
    assert generate.width_of(row, {"period": 20, "bin_count": 3}) == 5
    assert generate.column_names(row, {"bin_count": 3}) == ["price_low", "price_high", "bin_0", "bin_1", "bin_2"]
    assert generate.repeated_text(row, {"bin_count": 50}) == "bin_0, …, bin_49"
    assert generate.width_of(dict(outputs=None), {}) == 1
    assert generate.width_of(dict(outputs=("a", "b")), {"period": 9}) == 2
    with pytest.raises(ValueError, match="only parameter names"):
        generate.width_of(dict(outputs=("x_{i}",), width="__import__('os')"), {})
    with pytest.raises(ValueError, match="pattern"):
        generate.column_names(dict(outputs=("bins",), width="bin_count"), {"bin_count": 2})


def declaring_files() -> dict:
    """Entry name -> the stems of the binding files that declare it (by its
    signature text or as the name given to a declaring macro)."""
    texts = {f.stem: f.read_text() for f in (ROOT / "bindings/python/src/classes").glob("*.cpp")}
    out = {}
    for name in NAMES:
        pat = re.compile(rf'"{name}\(|\bBRENZO_[A-Z_]+\((?:\s*\w+\s*,)?\s*{name}\s*[,)]')
        out[name] = sorted(stem for stem, text in texts.items() if pat.search(text))
    return out


def test_each_row_is_in_the_family_of_its_binding_file():
    family_of = {name: fam.module for fam in generate.load_families() for name in fam.entries}
    wrong = []
    for name, stems in declaring_files().items():
        if name == "Matrix":
            assert family_of[name] == "results"
            continue
        expected = set(stems)
        if len(stems) != 1 or expected != {family_of.get(name)}:
            wrong.append((name, stems, family_of.get(name)))
    assert wrong == []


def same_search(a: str, b: str) -> bool:
    """Whether two names find each other: a lower-case word matches whatever
    the case, the others only as written."""
    return a == b or (a == a.lower() or b == b.lower()) and a.casefold() == b.casefold()


def test_same_search_reads_case_as_the_table_says():
    assert same_search("bband", "BBand") and same_search("ADR", "ADR")
    assert not same_search("VAR", "VaR") and not same_search("hull", "hull moving average")


def test_aliases_name_one_class_each():
    # An alias naming an entry of __all__ (another or its own) or a second
    # class is a fault of the rows: a search for it would find two entries.
    rows = table_rows()
    aliases = [(name, alias) for name, row in rows.items() for alias in row["aliases"]]
    names_a_class = [(name, alias) for name, alias in aliases if any(same_search(alias, n) for n in NAMES)]
    shared = [(a, b) for i, a in enumerate(aliases) for b in aliases[i + 1:] if same_search(a[1], b[1])]
    assert (names_a_class, shared) == ([], [])


@needs_class_signatures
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


@needs_class_signatures
@pytest.mark.parametrize("rel", [generate.REFERENCE, generate.STUB, generate.PACKAGE_STUB, generate.MARKER,
                                 generate.README],
                         ids=str)
def test_committed_files_are_what_the_generator_writes(tmp_path, rel):
    assert generate.main(["--out", str(tmp_path)]) == 0
    assert (tmp_path / rel).read_text() == (ROOT / rel).read_text(), \
        "stale: run python tools/reference/generate.py"
