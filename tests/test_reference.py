"""docs/reference.md and the stubs against the installed module: every entry
of __all__ described, signatures as inspect.signature shows them, output names
as many as the columns a short batch answers, and the committed files as the
generator writes them."""
import ast
import inspect
from array import array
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


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    """The generator's files, written once for the files compared below."""
    out = tmp_path_factory.mktemp("generated")
    assert generate.main(["--out", str(out)]) == 0
    return out


@needs_class_signatures
@pytest.mark.parametrize("rel", [generate.REFERENCE, generate.STUB, generate.PACKAGE_STUB, generate.MARKER,
                                 generate.README],
                         ids=str)
def test_committed_files_are_what_the_generator_writes(generated, rel):
    assert (generated / rel).read_text() == (ROOT / rel).read_text(), \
        "stale: run python tools/reference/generate.py"


# ---- what update answers, in the stubs, in the reference and in a run ----

def stub_updates() -> dict:
    """Class name -> the definition of its update in the committed stub."""
    tree = ast.parse((ROOT / generate.STUB).read_text())
    return {node.name: item for node in tree.body if isinstance(node, ast.ClassDef)
            for item in node.body if isinstance(item, ast.FunctionDef) and item.name == "update"}


def stub_update_returns() -> dict:
    """Class name -> the return annotation of its update in the committed stub."""
    return {name: f.returns for name, f in stub_updates().items()}


def kinds_of_annotation(node) -> set:
    """An annotation as a set of answer kinds: 'None', 'float', 'tuple3',
    'list[tuple5]', 'array', 'Matrix', ..."""
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.BitOr):
        return kinds_of_annotation(node.left) | kinds_of_annotation(node.right)
    if isinstance(node, ast.Constant) and node.value is None:
        return {"None"}
    if isinstance(node, ast.Name):
        return {node.id}
    assert isinstance(node, ast.Subscript), ast.dump(node)
    base, arg = node.value.id, node.slice
    if base == "tuple":
        return {f"tuple{len(arg.elts) if isinstance(arg, ast.Tuple) else 1}"}
    if base == "list":
        return {"list[" + "|".join(sorted(kinds_of_annotation(arg))) + "]"}
    assert base == "array", base
    return {"array"}


# When update answers None, in the reference's words.
NONE_REASONS = ("while warming up", "for a skipped input", "for a candle of zero volume",
                "until a candle with volume comes")
NONE_WORDS = re.compile(r", or None (?:%s)(?: or (?:%s))*$" % (("|".join(NONE_REASONS),) * 2))


def kinds_of_words(text: str) -> set:
    """The reference's "update answers" words as the same set of kinds."""
    kinds = set()
    m = NONE_WORDS.search(text)
    if m:
        kinds.add("None")
        text = text[:m.start()]
    text = re.sub(r" of [A-Za-z ]+ each$", "", text)   # what each place of a tuple holds
    text = re.sub(r" \(.*\)$", "", text)   # the output names
    for part in text.split(" or "):
        m = re.fullmatch(r"(list of )?(?:(float|int|bool|str|None)s?|tuples? of (\d+)|array\('d'\)|Matrix"
                         r"(?: of \d+ columns)?)( objects)?", part)
        assert m, part
        one = m.group(2) or (f"tuple{m.group(3)}" if m.group(3) else "array" if part.startswith("array")
                             or "array" in part else "Matrix")
        kinds.add(f"list[{one}]" if m.group(1) else one)
    return kinds


def kinds_of_answer(shape) -> set:
    """One answer's shape (probe.shape_of) as a kind; an empty list fits any list."""
    if isinstance(shape, str):
        return {shape}
    tag, inner = shape
    if tag == "tuple":
        return {f"tuple{len(inner)}"}
    assert tag == "list", shape
    return {"list[*]"} if inner is None else {"list[" + "|".join(sorted(kinds_of_answer(inner))) + "]"}


def fits(answer: set, declared: set) -> bool:
    for kind in answer:
        if kind == "list[*]":
            ok = any(d.startswith("list[") for d in declared)
        else:
            ok = kind in declared or kind == "int" and "float" in declared
        if not ok:
            return False
    return True


def test_kinds_read_from_annotations_and_words():
    # The readers the two tests below rest on.
    ann = ast.parse("def f() -> tuple[float, float | None] | None: ...").body[0].returns
    assert kinds_of_annotation(ann) == {"tuple2", "None"}
    ann = ast.parse("def f() -> list[tuple[float, float, int]]: ...").body[0].returns
    assert kinds_of_annotation(ann) == {"list[tuple3]"}
    assert kinds_of_words("tuple of 2 (overnight, intraday), or None while warming up") == {"tuple2", "None"}
    assert kinds_of_words("list of tuples of 5 (open, high, low, close, volume)") == {"list[tuple5]"}
    assert kinds_of_words("float") == {"float"}
    assert kinds_of_words("array('d'), or None while warming up") == {"array", "None"}
    assert kinds_of_words("float, or None for a skipped input") == {"float", "None"}
    assert kinds_of_words("tuple of 3 (a, b, c), or None while warming up or for a skipped input") == {"tuple3", "None"}
    assert kinds_of_words("tuple of 2 (up, down) of float or None each, or None while warming up") == \
        {"tuple2", "None"}
    assert fits({"int"}, {"float", "None"}) and fits({"list[*]"}, {"list[tuple3]"})
    assert not fits({"None"}, {"float"}) and not fits({"tuple2"}, {"tuple3", "None"})


needs_signatures = pytest.mark.skipif(probe.signature_of(brenzo.SMA) is None,
                                      reason="the probe builds and feeds classes from their signatures, which this "
                                             "Python does not show for the module's types")


@pytest.fixture(scope="module")
def entries():
    """Every class of __all__ as the generator sees it, probed once."""
    return {e.name: e for e in generate.collect()[1] if e.is_class and e.pr is not None}


def test_reference_and_stubs_agree_on_what_update_answers(entries):
    stubs = stub_update_returns()
    sections = reference_sections()
    wrong = []
    for name, e in entries.items():
        if not hasattr(e.obj, "update"):
            continue
        words = [line[len("- update answers: "):] for line in sections[name] if line.startswith("- update answers: ")]
        declared = kinds_of_annotation(stubs[name])
        if len(words) != 1 or kinds_of_words(words[0]) != declared:
            wrong.append((name, words, declared))
    assert len(stubs) > 400 and wrong == []


def answer_alternatives(line: str) -> list:
    """The alternatives of one "answers" line of the reference, in words: the
    text after "answers" up to the output names, the place words, a comma or
    the None reasons, split at " or "."""
    text = re.sub(r"^- .*?answers:? ", "", line)
    text = NONE_WORDS.sub("", text)
    text = re.split(r" \(| of [A-Za-z ]+ each|, ", text)[0]
    return text.split(" or ")


def test_every_answer_line_names_each_type_once():
    # Tuples of one length answered on different bars are one tuple, not an
    # alternative each.
    lines = [line for section in reference_sections().values() for line in section
             if re.match(r"- (update answers|batch|`[^`]*` answers):", line)]
    twice = [line for line in lines if len(set(answer_alternatives(line))) != len(answer_alternatives(line))]
    assert len(lines) > 800 and twice == []
    fractals = [line for line in reference_sections()["WilliamsFractals"] if line.startswith("- update answers: ")]
    assert fractals == ["- update answers: tuple of 2 (up_fractal, down_fractal) of float or None each, "
                        "or None while warming up"]
    assert stub_update_returns()["WilliamsFractals"] is not None
    assert ast.unparse(stub_update_returns()["WilliamsFractals"]) == "tuple[float | None, float | None] | None"


def test_tuples_of_one_length_fold_into_one_and_words_name_each_type_once():
    answers = [("tuple", ("float", "None")), ("tuple", ("None", "None")), ("tuple", ("None", "float")),
               ("tuple", ("float", "float")), "None"]
    folded = probe.merge(answers)
    assert folded[0] == "union" and len(folded[1]) == 2 and folded[1][1] == "None"
    assert [sorted(generate.flat_alternatives(s)) for s in folded[1][0][1]] == [["None", "float"]] * 2
    assert generate.type_of(folded) == "tuple[float | None, float | None] | None"
    assert generate.plain_shape(("union", ("float", "None", "float"))) == "float or None"
    assert generate.elements_text(folded[1][0]) == " of float or None each"
    # Tuples of other lengths stay apart; a tuple of plain floats needs no words.
    apart = [("tuple", ("float",)), ("tuple", ("float", "float"))]
    assert probe.merge(apart) == ("union", tuple(apart))
    assert generate.elements_text(("tuple", ("float", "float"))) == ""


@needs_signatures
def test_every_answer_of_a_long_run_is_what_the_stubs_declare(entries):
    stubs = stub_update_returns()
    wrong = []
    for name, e in entries.items():
        if not hasattr(e.obj, "update"):
            continue
        declared = kinds_of_annotation(stubs[name])
        answered = set().union(*(kinds_of_answer(s) for s in e.pr.update_shapes + e.pr.walk_shapes))
        if not fits(answered, declared):
            wrong.append((name, sorted(answered), sorted(declared)))
    assert wrong == []


# ---- warmup_period against the first value of a long random walk ----

def first_values(entries) -> dict:
    """Class name -> (warmup_period() of a fresh object, the input from 1 of its
    first value over the probe's long random walk)."""
    out = {}
    for name, e in entries.items():
        if e.pr.obj is None or not hasattr(e.obj, "warmup_period") or not hasattr(e.obj, "update"):
            continue
        fresh = probe.build(e.obj, e.pr.kinds)[0]
        out[name] = (fresh.warmup_period(), e.pr.walk_first)
    return out


@needs_signatures
def test_no_class_answers_before_its_warmup_period(entries):
    seen = first_values(entries)
    early = {n: v for n, v in seen.items() if v[1] is not None and v[1] < v[0]}
    never = sorted(n for n, v in seen.items() if v[1] is None)
    # A plain average answers at input warmup_period() exactly; the walk
    # reaches a first value in every class.
    assert seen["SMA"][0] == seen["SMA"][1] > 1
    assert len(seen) > 400 and (early, never) == ({}, [])


@needs_signatures
def test_classes_whose_first_value_comes_later_say_so(entries):
    sections = reference_sections()
    late = sorted(n for n, (wp, first) in first_values(entries).items() if first is None or first > wp)
    marked = sorted(n for n in entries if any("`warmup_period()`" in line
                                               and ("can come much later" in line or "first value comes later" in line)
                                               for line in sections[n]))
    # The swing-pivot patterns and the day-counting session classes among them.
    assert {"Crab", "ThreeDrives", "AutoFib", "AverageDailyRange", "TurnOfMonth"} <= set(late)
    assert late == marked


@needs_signatures
def test_candle_entries_take_one_phrase(entries):
    from families import CANDLE
    sections = reference_sections()
    wrong = [n for n, e in entries.items() if e.pr.update_kinds == ["candle"]
             and not any(line.startswith(f"- update takes: `update(candle)`: {CANDLE}") for line in sections[n])]
    assert sum(e.pr.update_kinds == ["candle"] for e in entries.values()) > 200 and wrong == []


def test_matrix_iterates_by_rows_as_the_stub_says():
    m = brenzo.MACD(3, 5, 2).batch([1.0, 2.0, 4.0, 3.0, 5.0, 6.0, 4.0])
    rows = list(m)
    assert len(rows) == 7 and all(isinstance(r, array) and r.typecode == "d" for r in rows)
    assert [list(r) for r in rows[5:]] == [list(m[5]), list(m[6])] and len(rows[0]) == 3


# The exchange's names of the kline intervals, by code.
INTERVALS = ["1s", "1m", "3m", "5m", "15m", "30m", "1h", "2h", "4h", "6h", "8h", "12h", "1d", "3d", "1w", "1M"]


def test_interval_codes_in_the_reference_and_the_readme():
    sections = reference_sections()
    for name in ("BinanceFeed", "fetch_binance_klines"):
        line = [x for x in sections[name] if x.startswith("- interval: ")]
        assert len(line) == 1, name
        assert re.findall(r"(\d+) = (\w+)", line[0]) == [(str(i), t) for i, t in enumerate(INTERVALS)], name
    readme = (ROOT / generate.README).read_text()
    codes = re.search(r"^\| code \|(.*)\|\n\|[-|]+\|\n\| interval \|(.*)\|$", readme, flags=re.M)
    assert codes, "the README's interval table"
    assert [c.strip() for c in codes.group(1).split("|")] == [str(i) for i in range(16)]
    assert [c.strip() for c in codes.group(2).split("|")] == INTERVALS


# ---- the inputs a class skips or refuses, against the stubs ----

NON_FINITE = (float("nan"), float("inf"), float("-inf"))


def stub_update_params() -> dict:
    """Class name -> the annotations of its update's parameters (self left out)
    in the committed stub."""
    return {name: [a.annotation for a in f.args.posonlyargs + f.args.args if a.arg != "self"]
            for name, f in stub_updates().items()}


def answer_or_refusal(obj, args):
    """update's answer as a set of kinds, or "refused" for a ValueError (the
    refusal of the classes that do not skip non-finite values)."""
    try:
        return kinds_of_answer(probe.shape_of(obj.update(*args)))
    except ValueError:
        return "refused"


def fed(e, valid: bool):
    """A fresh object of the class, run over the probe's short valid input
    when `valid`, and that input."""
    obj = probe.build(e.obj, e.pr.kinds)[0]
    data = probe.inputs_for(e.obj, obj, 60)
    if valid:
        for args in data.updates:
            obj.update(*args)
    return obj, data


@needs_signatures
def test_non_finite_inputs_answer_what_the_stubs_declare(entries):
    # Every position the stub types as a float, given NaN, +inf or -inf alone
    # (and the first value of a candle or of a sequence of floats), on a fresh
    # object and on one that holds a value: the answer (None for a class that
    # skips it) fits the stub's return type, or the input is refused with
    # ValueError.
    returns, params = stub_update_returns(), stub_update_params()
    wrong, skipped, refused = [], set(), set()
    for name, e in entries.items():
        if not hasattr(e.obj, "update") or e.pr.obj is None:
            continue
        spoil = {}
        for j, a in enumerate(params[name]):
            text = ast.unparse(a)
            if text == "float":
                spoil[j] = lambda v, bad: bad
            elif text in ("_Candle", "Sequence[float]"):
                spoil[j] = lambda v, bad: type(v)([bad, *v[1:]])
        declared = kinds_of_annotation(returns[name])
        for valid in (False, True):
            obj, data = fed(e, valid)
            for j, put in spoil.items():
                for bad in NON_FINITE:
                    args = list(data.updates[-1])
                    args[j] = put(args[j], bad)
                    got = answer_or_refusal(obj, args)
                    if got == {"None"}:
                        skipped.add(name)
                    if got == "refused":
                        refused.add(name)
                    elif not fits(got, declared):
                        wrong.append((name, j, bad, valid, sorted(got), sorted(declared)))
    # Classes that answer from their first input skip NaN all the same.
    assert {"JMA", "LaguerreRSI", "EstimatedLeverageRatio", "KalmanHedgeRatio", "SMA"} <= skipped
    # A candle, a cross-section, a derivatives tick and a bar builder refuse them.
    assert {"ATR", "AdvanceDecline", "FundingRate", "RenkoBars"} <= refused - skipped
    assert wrong == []


@needs_signatures
def test_a_candle_of_zero_volume_answers_what_the_stubs_declare(entries):
    returns = stub_update_returns()
    wrong, nones = [], set()
    for name, e in entries.items():
        if e.pr.update_kinds != ["candle"] or e.pr.obj is None:
            continue
        for valid in (False, True):
            obj, data = fed(e, valid)
            last = data.updates[-1][0]
            c = last[3]
            got = answer_or_refusal(obj, [(c, c, c, c, 0.0, last[5] + 60_000)])
            if got == {"None"}:
                nones.add(name)
            if got == "refused" or not fits(got, kinds_of_annotation(returns[name])):
                wrong.append((name, valid, got))
    # (high - low) / volume has no value at zero volume, nor a VWAP before any volume.
    assert {"MarketFacilitationIndex", "VWAP"} <= nones
    assert wrong == []


def batch_words(sections, name: str) -> str:
    line = [x for x in sections[name] if x.startswith("- batch: ")]
    assert len(line) == 1, name
    return line[0]


@needs_signatures
def test_batch_words_say_what_puts_nan_in_a_column(entries):
    # A one-column batch over valid columns on a fresh object: a class whose
    # words name no warm-up writes no NaN there; a warm-up writes NaN at the
    # first row; a class whose words name a skipped input writes NaN where
    # its first column holds NaN (the last row here).
    sections = reference_sections()
    wrong, seen = [], set()
    for name, e in entries.items():
        if e.pr.batch_shape != "array" or e.pr.obj is None:
            continue
        words = batch_words(sections, name)
        nan_words = re.findall(r"\(NaN ([^)]*)\)$", words)
        reasons = nan_words[0].split(" or ") if nan_words else []
        obj, data = fed(e, False)
        column = list(obj.batch(*data.batch))
        nans = [i for i, v in enumerate(column) if v != v]
        warm = "while warming up" in reasons
        seen.add("warm-up" if warm else "other" if reasons else "none")
        ok = 0 in nans if warm else nans == []
        if "for a skipped input" in reasons:
            seen.add("skip")
            spoiled = [list(col[:-1]) + [float("nan")] if j == 0 else list(col) for j, col in enumerate(data.batch)]
            last = probe.build(e.obj, e.pr.kinds)[0].batch(*spoiled)[-1]
            # (a class still warming up at the end of the short run shows nothing here)
            ok = ok and (column[-1] != column[-1] or last != last)
        if not ok:
            wrong.append((name, words, nans[:5]))
    assert seen == {"none", "warm-up", "other", "skip"}
    assert wrong == [], [w[0] for w in wrong]
    ad = batch_words(sections, "ADL")
    assert ad.endswith("one value per input") and "NaN" not in ad
    assert batch_words(sections, "JMA").endswith("(NaN for a skipped input)")
    assert batch_words(sections, "SMA").endswith("(NaN while warming up or for a skipped input)")
    assert batch_words(sections, "ATR").endswith("(NaN while warming up)")


# ---- the answers of the feed, the history request and the data classes ----

CANDLE_FIELDS = "(open, high, low, close, volume, timestamp)"
KLINE_FIELDS = "(symbol, open, high, low, close, volume, open_time, is_closed)"


def stub_returns_of(cls_name, method) -> str:
    """The return annotation of a method (or, for None, a module function) in
    the committed stub, as text."""
    tree = ast.parse((ROOT / generate.STUB).read_text())
    for node in tree.body:
        if method is None and isinstance(node, ast.FunctionDef) and node.name == cls_name:
            return ast.unparse(node.returns)
        if isinstance(node, ast.ClassDef) and node.name == cls_name:
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name == method:
                    return ast.unparse(item.returns)
    raise KeyError((cls_name, method))


ANSWERS = [
    # (entry, method, the line's head, fields, the stub's return type)
    ("BinanceFeed", "next", "`next(timeout_ms=1000.0)` answers: tuple of 8 ", KLINE_FIELDS,
     "tuple[str, float, float, float, float, float, int, bool] | None"),
    ("fetch_binance_klines", None, "answers: list of tuples of 6 ", CANDLE_FIELDS,
     "list[tuple[float, float, float, float, float, int]]"),
    ("CandleReader", "read", "`read()` answers: list of tuples of 6 ", CANDLE_FIELDS,
     "list[tuple[float, float, float, float, float, int]]"),
    ("TickAggregator", "push", "`push(price, size, timestamp)` answers: list of tuples of 6 ", CANDLE_FIELDS,
     "list[tuple[float, float, float, float, float, int]]"),
    ("Resampler", "flush", "`flush()` answers: tuple of 6 ", CANDLE_FIELDS,
     "tuple[float, float, float, float, float, int] | None"),
]


@pytest.mark.parametrize("name, method, head, fields, stub", ANSWERS, ids=[a[0] for a in ANSWERS])
def test_entries_name_the_fields_of_the_tuples_answered(name, method, head, fields, stub):
    lines = [x for x in reference_sections()[name] if x.startswith("- " + head)]
    assert len(lines) == 1 and lines[0].startswith(f"- {head}{fields}")
    assert ("or None" in lines[0]) == stub.endswith("| None")
    assert stub_returns_of(name, method) == stub


def test_module_docstrings_name_the_same_fields():
    # The module's own words for the feed's event and the history rows.
    assert KLINE_FIELDS.replace("(", "`(").replace(")", ")`") in " ".join(brenzo.BinanceFeed.next.__doc__.split())
    assert CANDLE_FIELDS in brenzo.fetch_binance_klines.__doc__


def test_data_classes_answer_the_named_candle_tuples():
    # Hand-made inputs, expected answers by hand: (open, high, low, close, volume, timestamp).
    csv = "timestamp,open,high,low,close,volume\n5,1,2,0.5,1.5,10\n65,1.5,3,1,2,4\n"
    assert brenzo.CandleReader(csv).read() == [(1.0, 2.0, 0.5, 1.5, 10.0, 5), (1.5, 3.0, 1.0, 2.0, 4.0, 65)]
    agg = brenzo.TickAggregator(60_000, True)
    assert agg.push(1.0, 2.0, 0) == [] and agg.push(3.0, 1.0, 30_000) == []
    assert agg.push(2.0, 1.0, 180_000) == [(1.0, 3.0, 1.0, 3.0, 3.0, 0), (3.0, 3.0, 3.0, 3.0, 0.0, 60_000),
                                           (3.0, 3.0, 3.0, 3.0, 0.0, 120_000)]
    res = brenzo.Resampler(300_000)
    assert res.flush() is None
    assert res.update(1.0, 2.0, 0.5, 1.5, 3.0, 0) == [] and res.update(1.5, 4.0, 1.0, 2.0, 1.0, 60_000) == []
    flushed = res.flush()
    assert flushed == (1.0, 4.0, 0.5, 2.0, 4.0, 0) and res.flush() is None
    # Five floats and an int, as the stubs type them, even from an int input.
    for got in (brenzo.CandleReader(csv).read()[0], flushed, agg.push(5, 1, 240_000)[0]):
        assert [type(v) for v in got] == [float] * 5 + [int]


def test_feed_entry_says_symbols_is_one_text():
    # The list's refusal comes from the argument's conversion, before any
    # connection is tried.
    with pytest.raises(TypeError) as caught:
        brenzo.BinanceFeed(["BTCUSDT", "ETHUSDT"], 1)
    with pytest.raises(ValueError, match="^at least one symbol is required$"):
        brenzo.BinanceFeed(" , ,", 1)
    line = [x for x in reference_sections()["BinanceFeed"] if x.startswith("- symbols: ")]
    assert len(line) == 1 and "comma-separated" in line[0]
    assert f'TypeError "{caught.value}"' in line[0] and str(caught.value) == "'list' object is not an instance of 'str'"
    assert 'ValueError "at least one symbol is required"' in line[0]
    feed = next(n for n in ast.parse((ROOT / generate.STUB).read_text()).body
                if isinstance(n, ast.ClassDef) and n.name == "BinanceFeed")
    new = next(f for f in feed.body if isinstance(f, ast.FunctionDef) and f.name == "__new__")
    assert [(a.arg, ast.unparse(a.annotation)) for a in new.args.args[1:2]] == [("symbols", "str")]


# ---- the warm-up lines of the swing-pivot tools ----

# One-price bars whose 5% zigzag confirms a pivot on bars 2, 4 and 6: 110 (104.4 <= 0.95 * 110), 95
# (101 >= 1.05 * 95) and 106 (100 <= 0.95 * 106).
SWINGS = [100, 110, 104.4, 95, 101, 106, 100]
PIVOT_CONFIRMED_ON = {1: 2, 2: 4, 3: 6}
PIVOTS_LINE = re.compile(r"- `warmup_period\(\)` at the defaults: (\d+); it counts (?:the )?(\d+) swing pivots"
                         r"(, though one suffices for this tool)?")


def test_fibonacci_warmup_lines_name_the_pivots_of_the_first_value():
    sections = reference_sections()
    tools = [n for fam in generate.load_families() if fam.module == "fibonacci" for n in fam.entries]
    needed = {}
    for name in tools:
        lines = [m for m in map(PIVOTS_LINE.match, sections[name]) if m]
        assert len(lines) == 1, name
        period, named, one = int(lines[0].group(1)), int(lines[0].group(2)), lines[0].group(3)
        obj = getattr(brenzo, name)()
        assert period == named == obj.warmup_period(), name
        answers = [obj.update((p, p, p, p, 0.0, 0)) for p in map(float, SWINGS)]
        first = next(i for i, v in enumerate(answers) if v is not None)
        needed[name] = 1 if one else named
        assert first == PIVOT_CONFIRMED_ON[needed[name]], name
    # Two pivots give FibConfluence no value; FibTimeZones answers from one although its number is 2.
    assert len(tools) == 10 and needed["FibConfluence"] == 3 and needed["FibTimeZones"] == 1
