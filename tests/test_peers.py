"""docs/peers.md stays true: run again, ta-lib and talipp give the same page as
the committed one, line for line; the page's check is strict; the comparison
and the reasons say what hand-made rows show; the reference links to rows
that exist."""
import functools
import math
import re
import sys
from fractions import Fraction
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "reference"))

import peer_inputs  # noqa: E402
import peer_compare  # noqa: E402
import peer_exact  # noqa: E402
import peer_rows  # noqa: E402
import peer_reasons  # noqa: E402
import peer_patterns  # noqa: E402
import peer_page  # noqa: E402
import peers  # noqa: E402
import hilbert_exact  # noqa: E402

PAGE = ROOT / "docs" / "peers.md"


def row_head(text, cls, peer):
    """The verdict of the page's row for (cls, peer): the text between the peer's name and " · "."""
    here = False
    for line in text.splitlines():
        if line.startswith("### "):
            here = line[4:].strip() == cls
        elif here and line.startswith(f"- **{peer}**: "):
            return line[len(f"- **{peer}**: "):].split(" · ")[0]
    raise KeyError((cls, peer))


def test_page_holds_against_fresh_runs():
    pytest.importorskip("talib", reason="ta-lib is not installed: the peers page cannot be checked")
    pytest.importorskip("talipp", reason="talipp is not installed: the peers page cannot be checked")
    text = PAGE.read_text()
    written, installed = peer_page.written_versions(text), peer_page.installed_versions()
    if written != installed:
        pytest.skip(f"the page was written with {written}, and {installed} are installed: "
                    "python tools/reference/peers.py writes it for these")
    # Every line: verdicts, reasons and their counts, the summary table and the counts line.
    assert peer_page.differences(text, peers.build()) == []


# ---- the page's check is strict ----

def _edit(text, old, new):
    assert old in text
    return text.replace(old, new, 1)


def _first(pattern, text):
    m = re.search(pattern, text, re.M)
    assert m, pattern
    return m.group(0)


def test_check_fails_on_every_kind_of_edit():
    text = PAGE.read_text()
    why = _first(r"why, on [^:]+: [^;.]+", text)
    cell = _first(r"^\| \[[A-Za-z_]+\]\(#[a-z_]+\) \| [^|]+ \|", text)
    counts = _first(r"^\d+ classes have a row\..*$", text)
    number = re.search(r"\d+", counts.split("Beside ta-lib: ")[1]).group(0)
    edits = {
        "a reason": _edit(text, why, why.split(": ")[0] + ": the moon was full"),
        "a reason's count": _edit(text, why, re.sub(r"\d+", lambda m: str(int(m.group(0)) + 1), why, count=1)),
        "a summary cell": _edit(text, cell, cell.replace(" | ", " | agrees exactly; ", 1)),
        "the counts line": _edit(text, counts, counts.replace(f"Beside ta-lib: {number}",
                                                              f"Beside ta-lib: {int(number) + 1}", 1)),
        "a verdict": _edit(text, "[agrees from row", "[differs from row"),
        "a line taken away": "\n".join(text.splitlines()[:-1]) + "\n",
    }
    for name, edited in edits.items():
        assert peer_page.differences(edited, text), name
    assert peer_page.differences(text, text) == []


def test_check_lets_a_bound_move_one_decade_only():
    line = "- **ta-lib**: agrees to < 1e-14 · x; on the walk [agrees from row 3, to < 1e-14]."
    assert peer_page.differences(line, line.replace("< 1e-14", "< 1e-13")) == []
    assert peer_page.differences(line, line.replace("< 1e-14", "< 1e-15")) == []
    assert peer_page.differences(line, line.replace("< 1e-14", "< 1e-12"))
    assert peer_page.differences(line, line.replace("to < 1e-14]", "exactly]"))


# ---- the comparison ----

def _line(n, f, lead=3):
    return [math.nan] * lead + [f(i) for i in range(n - lead)]


def _compare(ours, theirs):
    np = pytest.importorskip("numpy")
    return peer_compare.compare(np.array(ours, dtype=float), np.array(theirs, dtype=float))


def test_lines_within_the_tolerance_agree_to_their_bound():
    c = _compare(_line(100, lambda i: 10.0 + i), _line(100, lambda i: 10.0 + i))
    assert (c.kind, c.start, c.spans) == ("agrees", 3, [])
    assert peer_page.verdict_text(c) == "agrees from row 3, exactly"
    # 3e-13 apart, relative: below the tolerance, and printed as the power of ten above it.
    c = _compare(_line(100, lambda i: 10.0 + i), _line(100, lambda i: (10.0 + i) * (1 + 3e-13)))
    assert peer_page.verdict_text(c) == "agrees from row 3, to < 1e-12"


def test_a_seed_that_dies_out_is_a_head():
    # 1.0 apart, halving every row: the error 2^-i / (50 + 2^-i) reaches 1e-9 for i = 0 ... 24 (2^-24 / 50 is
    # 1.19e-9, 2^-25 / 50 is 6.0e-10): 25 rows from row 3, and the rows after them are within 6e-10.
    c = _compare(_line(100, lambda i: 50.0 + 2.0 ** -i), _line(100, lambda i: 50.0))
    assert c.kind == "seed"
    assert [(s.first, s.last, s.rows, s.head) for s in c.spans] == [(3, 27, 25, True)]
    assert peer_page.verdict_text(c) == "differs in the first 25 rows from row 3, then agrees to < 1e-09"


def test_a_lone_late_parting_is_its_own_span_not_a_head():
    # One row of 2,000 at 2e-9, at row 900: not "the first 901 rows".
    ours = [1.0] * 2000
    ours[900] = 1.0 + 2e-9
    c = _compare(ours, [1.0] * 2000)
    assert c.kind == "differs" and c.head is None
    assert [(s.first, s.last, s.rows) for s in c.spans] == [(900, 900, 1)]
    assert peer_page.verdict_text(c) == "differs on 1 row from row 900, largest error < 1e-08"


def test_a_late_parting_after_a_head_is_told_apart():
    # A seed as above, then three rows 0.05 / 50.05 (9.99e-4) apart at rows 80 to 82.
    ours = _line(100, lambda i: 50.0 + 2.0 ** -i)
    for r in (80, 81, 82):
        ours[r] = 50.05
    c = _compare(ours, _line(100, lambda i: 50.0))
    assert [(s.first, s.last, s.rows, s.head) for s in c.spans] == [(3, 27, 25, True), (80, 82, 3, False)]
    assert peer_page.verdict_text(c) == ("differs in the first 25 rows from row 3, then on 3 rows from row 80, "
                                     "largest error < 1e-03")


SPANS = [
    # (name, parting rows with their errors, spans as (first, last, rows))
    # 5 agreeing rows after a span 10 rows long join it, then 12 after 18 rows; 39 after 31 rows do not.
    ("gaps", {**{r: 1e-6 for r in range(10, 20)}, **{r: 1e-6 for r in (25, 26, 27)}, 40: 1e-6, 80: 1e-6},
     [(10, 40, 14), (80, 80, 1)]),
    # A thousandfold rise over the ten rows before starts a span of its own, though no row between agrees.
    ("jump", {**{r: 1e-6 for r in range(10, 30)}, **{r: 2e-3 for r in range(30, 35)}},
     [(10, 29, 20), (30, 34, 5)]),
    # A hundredfold rise does not.
    ("no jump", {**{r: 1e-6 for r in range(10, 30)}, **{r: 1e-4 for r in range(30, 35)}}, [(10, 34, 25)]),
]


@pytest.mark.parametrize("name, errors, spans", SPANS, ids=[s[0] for s in SPANS])
def test_spans(name, errors, spans):
    np = pytest.importorskip("numpy")
    err = np.zeros(100)
    for r, e in errors.items():
        err[r] = e
    assert [(s.first, s.last, s.rows) for s in peer_compare.spans_of(err, 0)] == spans


def test_a_missing_answer_parts():
    c = _compare([1.0, 2.0, 3.0, math.nan, 5.0] * 20, [1.0, 2.0, 3.0, 4.0, 5.0] * 20)
    assert c.kind == "differs"
    assert sum(s.rows for s in c.spans) == 20
    assert peer_page.verdict_text(c).endswith("on 20 of them only one side answers")


def test_parting_on_every_row_says_so():
    c = _compare(_line(50, lambda i: 51.0), _line(50, lambda i: 50.0))
    assert peer_page.verdict_text(c) == "differs on every row from row 3, largest error < 1e-01"


def test_outputs_part_together():
    np = pytest.importorskip("numpy")
    a = peer_compare.compare(np.array([1.0, 1.0, 2.0, 1.0]), np.array([1.0, 1.0, 1.0, 1.0]))
    b = peer_compare.compare(np.array([1.0, 3.0, 1.0, 1.0]), np.array([1.0, 1.0, 1.0, 1.0]))
    assert peer_compare.combine([a, b]).parting.tolist() == [1, 2]


# ---- reasons cover exactly the rows whose condition holds ----

def _case(data, ours, theirs, cls="X", ours_args=None):
    np = pytest.importorskip("numpy")
    row = peer_rows.Row(cls, "ta-lib", ("F",), ours_args or {}, {})
    a, b = np.array(ours, dtype=float), np.array(theirs, dtype=float)
    return peer_reasons.Case(row, data, [(a, b)], peer_compare.compare(a, b), ["value"])


def _mask(n, rows):
    np = pytest.importorskip("numpy")
    m = np.zeros(n, dtype=bool)
    m[list(rows)] = True
    return m


def test_the_first_reason_that_holds_covers_a_row_and_the_rest_are_counted():
    n = 12
    theirs = [0.0] * n
    ours = [1.0 if r in (2, 3, 4, 7, 8) else 0.0 for r in range(n)]
    c = _case({}, ours, theirs)
    a = peer_reasons.Reason("a", lambda c: _mask(n, (3, 4, 5)))
    b = peer_reasons.Reason("b", lambda c: _mask(n, (4, 7)))
    never = peer_reasons.Reason("never", lambda c: _mask(n, ()))
    why = peer_reasons.explain(c, [a, b, never])
    np = pytest.importorskip("numpy")
    assert [np.flatnonzero(m).tolist() for m in why.covered] == [[3, 4], [7], []]
    assert np.flatnonzero(why.left).tolist() == [2, 8]


def test_a_span_reason_covers_the_span_its_test_opens():
    np = pytest.importorskip("numpy")
    n = 40
    # Two spans: rows 10 to 19, and 35 to 37 (15 agreeing rows after a span of 10).
    ours = [1.0 if 10 <= r < 20 or 35 <= r < 38 else 0.0 for r in range(n)]
    c = _case({}, ours, [0.0] * n)
    whole = peer_reasons.explain(c, [peer_reasons.Reason("w", lambda c: _mask(n, (10,)), spans=True)])
    assert np.flatnonzero(whole.covered[0]).tolist() == list(range(10, 20))
    # Read on the span's first row only: a test that holds inside a span does not open it.
    inside = peer_reasons.explain(c, [peer_reasons.Reason("i", lambda c: _mask(n, (12,)), spans=True)])
    assert not inside.covered[0].any()
    # "from": from its first row where the test holds to the span's end.
    tail = peer_reasons.explain(c, [peer_reasons.Reason("f", lambda c: _mask(n, (15, 36)), spans="from")])
    assert np.flatnonzero(tail.covered[0]).tolist() == list(range(15, 20)) + [36, 37]


def _candles(rows):
    """(open, high, low, close, volume) per row as the columns the reasons read."""
    np = pytest.importorskip("numpy")
    cols = {k: np.array([r[i] for r in rows], dtype=float) for i, k in enumerate(("open", "high", "low", "close",
                                                                                     "volume"))}
    cols["timestamp"] = np.arange(len(rows), dtype=float) * 60_000.0
    return cols


def test_windows_without_range_or_volume():
    np = pytest.importorskip("numpy")
    bars = [(10.0, 10.5, 9.5, 10.2, 100.0)] * 3 + [(10.2, 10.2, 10.2, 10.2, 0.0)] * 4 + [(10.2, 10.3, 10.2, 10.3, 5.0)]
    c = _case(_candles(bars), [0.0] * 8, [0.0] * 8)
    assert np.flatnonzero(peer_reasons.one_price(c)).tolist() == [3, 4, 5, 6]
    assert np.flatnonzero(peer_reasons.flat_range(c, 3)).tolist() == [5, 6]
    assert np.flatnonzero(peer_reasons.no_volume(c, 4)).tolist() == [6]
    assert np.flatnonzero(peer_reasons.no_true_range(c)).tolist() == [3, 4, 5, 6]
    # Rows 0 to 6 all close at 10.2: two unchanged closes from row 2 on.
    assert np.flatnonzero(peer_reasons.held(c, 3)).tolist() == [2, 3, 4, 5, 6]


def test_money_flow_reasons_on_a_hand_made_input():
    np = pytest.importorskip("numpy")
    brenzo = pytest.importorskip("brenzo")
    # Bars 2 and 3: (100.21 + 99.83 + 100) and (100.17 + 99.87 + 100) are both 300.04 exactly, and as computed,
    # ((high + low) + close) / 3, they round apart.
    assert ((100.21 + 99.83) + 100.0) / 3.0 != ((100.17 + 99.87) + 100.0) / 3.0
    bars = [(100.0, 100.5, 99.5, 100.0, 10.0), (100.0, 100.3, 99.6, 100.2, 12.0),
            (100.0, 100.21, 99.83, 100.0, 9.0), (100.0, 100.17, 99.87, 100.0, 11.0),
            (100.0, 100.4, 99.9, 100.1, 8.0)]
    # Then bars that keep the typical price of the last one, or trade nothing.
    bars += [(100.1, 100.4, 99.9, 100.1, 7.0 if k % 2 else 0.0) for k in range(8)]
    data = _candles(bars)
    ours = np.asarray(brenzo.MFI(3).batch(data["high"], data["low"], data["close"], data["volume"]), dtype=float)
    # A peer that answers 0.0 where no flow enters and -1 elsewhere: every answering row parts.
    flows = [False] * 5 + [True] * 8
    theirs = np.where(np.isfinite(ours), np.where(flows, 0.0, -1.0), np.nan)
    c = _case(data, ours, theirs, "MFI", {"period": 3})
    why = peer_reasons.explain(c, [peer_reasons.MFI_NO_FLOW, peer_reasons.MFI_ROUNDS_APART])
    # Windows of 3 flows without money flow end at rows 7 to 12, and ours answers 50.0 there.
    assert ours[7:].tolist() == [50.0] * 6
    assert np.flatnonzero(why.covered[0]).tolist() == [7, 8, 9, 10, 11, 12]
    # Bar 3 ties bar 2 as decimals: ours counts it as neither a rise nor a fall, so rows 3 and 4 answer the exact
    # data's index, from the typical prices as decimals (bar 1 rises, bar 2 falls, bar 4 rises), and the fault of
    # ours (a plain formula that decides the tie by the computed sums) covers no row.
    tp = [Fraction(h) + Fraction(lo) + Fraction(c) for h, lo, c in
          (("100.3", "99.6", "100.2"), ("100.21", "99.83", "100"), ("100.4", "99.9", "100.1"))]
    f1, f2, f4 = tp[0] / 3 * 12, tp[1] / 3 * 9, tp[2] / 3 * 8
    assert ours[3] == pytest.approx(float(100 * f1 / (f1 + f2)), rel=1e-13)
    assert ours[4] == pytest.approx(float(100 * f4 / (f2 + f4)), rel=1e-13)
    assert ours[5] == 100.0
    assert not why.covered[1].any() and not why.faults.any()
    # Rows 3 to 6: the peer's -1 against ours, with flow in the window: not explained.
    assert np.flatnonzero(why.left).tolist() == [3, 4, 5, 6]


def test_a_rounding_fault_of_ours_covers_no_row_once_ties_are_exact():
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    from decimal import Decimal
    # KVO beside ta-lib on the thin market: bars whose high + low + close, as decimals, tie with the bar before's
    # while the sums as computed do not (or the other way about) are there, and ours decides them as the decimals
    # do: the fault of ours (a plain formula on the sums as computed) covers no row.
    thin = peer_inputs.data_columns(peer_inputs.thin_candles())
    h, lo, cl = (thin[k] for k in ("high", "low", "close"))
    written = [sum(Decimal(repr(x)) for x in bar) for bar in zip(h, lo, cl)]
    computed = [(a + b) + c for a, b, c in zip(h, lo, cl)]
    apart = [i for i in range(1, len(h)) if (written[i] == written[i - 1]) != (computed[i] == computed[i - 1])]
    assert apart
    row = next(r for r in peer_rows.TALIB if r.cls == "KVO")
    why = peers.run_row(row, {"thin": thin}).runs["thin"].why
    follows, fault = why.covered
    assert not fault.any() and not why.faults.any()
    assert not why.unexplained.any()


# Prices as a feed writes them: whole cents, a coin's ticks of 1e-8, and unrounded (a whole number of ticks of 1e-8
# scaled by an irrational factor). The doubles are what the exact references take, as the rationals they are.
UNITS = [("cents", lambda k: k / 100), ("coin", lambda k: k / 1e8), ("unrounded", lambda k: k / 1e8 * math.pi)]


def _moments(xs):
    """Population mean, second and fourth central moments of the doubles, in rationals."""
    xs = [Fraction(x) for x in xs]
    mean = sum(xs) / len(xs)
    return (mean, sum((x - mean) ** 2 for x in xs) / len(xs), sum((x - mean) ** 4 for x in xs) / len(xs))


@pytest.mark.parametrize("unit, price", UNITS, ids=[u[0] for u in UNITS])
def test_peer_rounding_needs_ours_at_the_exact_value(unit, price):
    np = pytest.importorskip("numpy")
    brenzo = pytest.importorskip("brenzo")
    # Highs and lows (the lows 100 units under the highs, less a few), correlated over 30 rows.
    hs = [2500 + (7 * k) % 11 for k in range(30)]
    highs = [price(h) for h in hs]
    lows = [price(h - 100 - (3 * k) % 7) for k, h in enumerate(hs)]
    mx, vx, _ = _moments(highs)
    my, vy, _ = _moments(lows)
    cov = sum((Fraction(x) - mx) * (Fraction(y) - my) for x, y in zip(highs, lows)) / 30
    # r² exactly, then one square root: within two units in the last place of r.
    exact = math.copysign(math.sqrt(cov * cov / (vx * vy)), cov)
    assert 0.1 < abs(exact) < 0.9
    assert abs(peer_reasons.exact_pearson(_case(_candles([(v, h, v, v, 1.0) for h, v in zip(highs, lows)]),
                                                [0.0] * 30, [0.0] * 30, "PearsonCorrelation", {"period": 30}), 29)
               - exact) <= 2 * math.ulp(exact)
    data = _candles([(v, h, v, v, 1.0) for h, v in zip(highs, lows)])
    ours = np.asarray(brenzo.PearsonCorrelation(30).batch(np.array(highs), np.array(lows)), dtype=float)
    assert abs(ours[-1] - exact) <= 1e-14
    off = np.where(np.isfinite(ours), ours, np.nan)
    off[-1] = exact + 5e-9
    c = _case(data, ours, off, "PearsonCorrelation", {"period": 30})
    assert np.flatnonzero(peer_reasons.explain(c, [peer_reasons.PEER_ROUNDS]).covered[0]).tolist() == [29]
    # Ours off and the peer at the exact value: the peer's rounding does not part them.
    wrong = ours.copy()
    wrong[-1] = exact + 5e-9
    c = _case(data, wrong, np.where(np.isfinite(ours), exact, np.nan), "PearsonCorrelation", {"period": 30})
    assert np.flatnonzero(peer_reasons.explain(c, [peer_reasons.PEER_ROUNDS]).left).tolist() == [29]


def _series(price, rows=120, seed=5):
    """A seeded walk of whole ticks near 2,500 ticks (a two-price stretch among them), in `price`'s unit."""
    import random
    rng = random.Random(seed)
    ticks = [2500]
    for k in range(rows - 1):
        ticks.append(ticks[-1] + (rng.choice((-1, 1)) * (k % 2) if 40 <= k < 70 else rng.randint(-25, 25)))
    return [price(t) for t in ticks]


# Prices near 5,500 in cents, whose fourth powers in cents pass 2^63 in a window of 30 (the old overflow), and the
# other units.
KURTOSIS = [("stock near 5,500", lambda k: (k + 547_500) / 100)] + UNITS


@pytest.mark.parametrize("unit, price", KURTOSIS, ids=[u[0] for u in KURTOSIS])
def test_exact_kurtosis_and_cmo_take_the_doubles_as_they_are(unit, price):
    np = pytest.importorskip("numpy")
    xs = _series(price)
    n = 30
    kurtosis, cmo = peer_exact.kurtosis(np.array(xs), n), peer_exact.cmo(np.array(xs), n)
    assert np.isnan(kurtosis[:n - 1]).all() and np.isnan(cmo[:n]).all()
    for r in range(n - 1, len(xs)):
        _, m2, m4 = _moments(xs[r - n + 1:r + 1])
        assert kurtosis[r] == float(m4 / (m2 * m2) - 3), r
    for r in range(n, len(xs)):
        changes = [Fraction(b) - Fraction(a) for a, b in zip(xs[r - n:r], xs[r - n + 1:r + 1])]
        up, down = sum(d for d in changes if d > 0), -sum(d for d in changes if d < 0)
        assert cmo[r] == (0.0 if up + down == 0 else float(100 * (up - down) / (up + down))), r


REASONED = [("CMO", "ta-lib", {"period": 14}), ("Kurtosis", "ta-lib", {"period": 30})]


@pytest.mark.parametrize("unit, price", KURTOSIS, ids=[u[0] for u in KURTOSIS])
@pytest.mark.parametrize("cls, peer, args", REASONED, ids=[r[0] for r in REASONED])
def test_a_plain_formula_of_ours_covers_rows_in_any_unit(cls, peer, args, unit, price):
    np = pytest.importorskip("numpy")
    brenzo = pytest.importorskip("brenzo")
    xs = np.array(_series(price, rows=300))
    ours = np.asarray(getattr(brenzo, cls)(**args).batch(xs), dtype=float)
    # A peer whose definition parts from ours on every row by 1e-6 of its value, and by 1 on the 40th.
    theirs = ours * (1.0 + 1e-6) + 1e-6
    theirs[40] += 1.0
    row = peer_rows.Row(cls, peer, ("F",), args, {})
    c = peer_reasons.Case(row, _candles([(x, x, x, x, 1.0) for x in xs]), [(ours, theirs)],
                          peer_compare.compare(ours, theirs), ["value"])
    why = peer_reasons.explain(c, peer_reasons.REASONS[(cls, peer)])
    assert why.parting.sum() > 250
    assert not why.left.any()
    # A fault of ours on one row: that row is not explained.
    fault = ours.copy()
    fault[200] += 1e-3 * max(1.0, abs(fault[200]))
    c = peer_reasons.Case(row, c.data, [(fault, theirs)], peer_compare.compare(fault, theirs), ["value"])
    assert np.flatnonzero(peer_reasons.explain(c, peer_reasons.REASONS[(cls, peer)]).left).tolist() == [200]


def test_exact_means_sums_and_ratios_on_coin_prices():
    np = pytest.importorskip("numpy")
    F = Fraction
    o = [2.501e-05, 2.503e-05, 2.502e-05, 2.506e-05, 2.506e-05]
    h = [2.507e-05, 2.508e-05, 2.505e-05, 2.511e-05, 2.506e-05]
    lo = [2.499e-05, 2.5e-05, 2.497e-05, 2.503e-05, 2.506e-05]
    c = [2.503e-05, 2.502e-05, 2.504e-05, 2.506e-05, 2.506e-05]
    cols = [np.array(x) for x in (o, h, lo, c)]
    # The mean of the last 3 closes, and of the last 3 ranges, rounded once.
    assert peer_exact.window_mean(cols[3], 3)[4] == float((F(c[2]) + F(c[3]) + F(c[4])) / 3)
    assert peer_exact.window_mean(cols[1], 3, less=cols[2])[4] == float(sum(F(a) - F(b) for a, b in
                                                                            zip(h[2:], lo[2:])) / 3)
    assert np.isnan(peer_exact.window_mean(cols[3], 3)[:2]).all()
    # The relative vigor index over one bar: (c − o) against (h − l), each weighted 1, 2, 2, 1 over 4 bars.
    w = (1, 2, 2, 1)
    num = sum(k * (F(c[4 - j]) - F(o[4 - j])) for j, k in enumerate(w))
    den = sum(k * (F(h[4 - j]) - F(lo[4 - j])) for j, k in enumerate(w))
    assert peer_exact.rvi(*cols, 1)[4] == float(num / den)
    # The ultimate oscillator over windows of 1 and 2 bars, weights 2 and 1; the last bar has no true range.
    bp = [F(c[i]) - min(F(lo[i]), F(c[i - 1])) for i in range(1, 5)]
    tr = [max(F(h[i]), F(c[i - 1])) - min(F(lo[i]), F(c[i - 1])) for i in range(1, 5)]
    assert tr[-1] == 0
    ours = peer_exact.ultimate(cols[1], cols[2], cols[3], ((1, 2), (2, 1)), 0.5)
    assert ours[4] == float(100 * (2 * F(1, 2) + (bp[2] + bp[3]) / (tr[2] + tr[3])) / 3)
    assert ours[3] == float(100 * (2 * bp[2] / tr[2] + (bp[1] + bp[2]) / (tr[1] + tr[2])) / 3)
    # Ties as written: 39.50 + 39.60 + 39.50 and 39.55 + 39.55 + 39.50 are one sum of decimals; the doubles' exact
    # sums are not.
    assert F(39.5) + F(39.6) + F(39.5) != F(39.55) + F(39.55) + F(39.5)
    sums = peer_exact.written_sum([39.5, 39.55, 39.5], [39.6, 39.55, 39.55], [39.5, 39.5, 39.5])
    assert sums[0] == sums[1] != sums[2]


def test_exact_references_of_cti_and_percent_b():
    np = pytest.importorskip("numpy")
    # CTI: closes on a straight line correlate 1 with time; a window falling by two cents a bar, -1.
    rising = _candles([(0.0, 0.0, 0.0, 40.0 + 0.05 * k, 0.0) for k in range(20)])
    c = _case(rising, [0.0] * 20, [0.0] * 20, "CTI", {"period": 20})
    assert peer_reasons.exact_cti(c, 19) == 1.0
    falling = _candles([(0.0, 0.0, 0.0, 40.0 - 0.02 * k, 0.0) for k in range(20)])
    assert peer_reasons.exact_cti(_case(falling, [0.0] * 20, [0.0] * 20, "CTI", {"period": 20}), 19) == -1.0
    # %B of 1, 2, 3, 4 (× 2^-k, exact in binary) with the band at 2 deviations: mean 2.5, population deviation
    # √1.25, so (4 − (2.5 − 2√1.25)) / (4√1.25) = 1/2 + 1.5 / (4√1.25) = 1/2 + 3√5 / 20, at every scale.
    import decimal
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        expected = float(decimal.Decimal("0.5") + 3 * decimal.Decimal(5).sqrt() / 20)
    for scale in (1.0, 2.0 ** -7, 2.0 ** -40):
        window = _candles([(0.0, 0.0, 0.0, k * scale, 0.0) for k in (1, 2, 3, 4)])
        c = _case(window, [0.0] * 4, [0.0] * 4, "PercentB", {"period": 4, "multiplier": 2.0})
        assert peer_reasons.exact_percent_b(c, 3) == expected
    # A window of equal values has no exact %B to compare with (ours answers its rule, 0.5).
    flat = _candles([(0.0, 0.0, 0.0, 0.3, 0.0)] * 4)
    assert peer_reasons.exact_percent_b(_case(flat, [0.0] * 4, [0.0] * 4, "PercentB", {"period": 4,
                                                                                          "multiplier": 2.0}), 3) is None


def test_a_peer_that_raised_answers_nothing_from_its_row():
    np = pytest.importorskip("numpy")
    ours = [1.0] * 10
    theirs = [1.0] * 4 + [2.0] + [math.nan] * 5
    c = _case({}, ours, theirs)
    why = peer_reasons.explain(c, [peer_reasons.stopped("talipp", 5, "ZeroDivisionError")])
    assert np.flatnonzero(why.covered[0]).tolist() == [5, 6, 7, 8, 9]
    assert np.flatnonzero(why.left).tolist() == [4]


def _runs(case, reasons, uncompared=""):
    """The same run of a row on every input, as the page reads it."""
    run = peers.Run([("value", "value", {}, case.comparison)], None, case.comparison,
                    peer_reasons.explain(case, reasons), case, reasons, uncompared)
    return {i: run for i in peer_inputs.INPUTS}


def test_a_reason_that_covers_no_row_is_not_said_and_a_fault_is_not_explained():
    n = 12
    c = _case({}, [1.0 if r in (2, 3, 4, 7) else 0.0 for r in range(n)], [0.0] * n)
    never = peer_reasons.Reason("the moon was full", lambda c: _mask(n, (0, 1, 5)))
    found = peer_reasons.Reason("a one-price bar", lambda c: _mask(n, (2, 3)))
    fault = peer_reasons.Reason("ours rounds apart", lambda c: _mask(n, (4,)), fault=True)
    runs = _runs(c, [never, found, fault])
    lines = peer_page.why_lines(runs)
    assert not any("moon" in line for line in lines)
    assert lines[0] == "why, on 2 rows of the walk, 2 of the rough input, 2 of the thin market and 2 of the coin: " \
                       "a one-price bar"
    assert lines[1].startswith("a fault of ours, on 1 row of the walk") and lines[1].endswith(": ours rounds apart")
    assert lines[2].startswith("not explained: 1 row of the walk from row 7")
    # The fault's row and the row no reason covers: 2 not explained.
    assert peer_page.input_summary(c.comparison, int(runs["walk"].why.unexplained.sum())).endswith(
        "(2 not explained)")
    # Once ours is mended, the fault covers no row and leaves the page; nothing is left unexplained there.
    mended = _case({}, [1.0 if r in (2, 3) else 0.0 for r in range(n)], [0.0] * n)
    lines = peer_page.why_lines(_runs(mended, [never, found, fault]))
    assert len(lines) == 1 and lines[0].endswith(": a one-price bar")


def test_a_peer_that_never_answers_compares_no_row():
    np = pytest.importorskip("numpy")
    # talipp raised on the first row: no row where both answer, which is not "fully explained".
    theirs = [math.nan] * 20
    c = _case({}, _line(20, lambda i: 1.0 + i, lead=14), theirs)
    assert c.comparison.kind == "none" and not c.comparison.parting.size
    said = peers.uncompared("talipp", [("value", "value", {}, np.array(c.a[0]), np.array(theirs))],
                            (0, "ZeroDivisionError"))
    assert said == "talipp raises ZeroDivisionError on row 0 and answers nothing after it"
    assert peer_page.input_summary(c.comparison, 0, said) == "no row compared: " + said
    assert peer_page.verdict_text(c.comparison) == "no row compared"
    assert peers.uncompared("ta-lib", [("value", "value", {}, np.array(c.a[0]), np.array(theirs))], None) == \
        "ta-lib answers on no row"


def test_talipp_raising_before_its_first_answer_compares_no_row():
    pytest.importorskip("talipp")
    # A coin's bar with a range and no volume on row 1: talipp's ease of movement raises there, before it answers.
    bars = [(2.5e-05, 2.51e-05, 2.49e-05, 2.5e-05, 1e11), (2.5e-05, 2.53e-05, 2.5e-05, 2.52e-05, 0.0)]
    bars += [(2.52e-05 + k * 1e-8, 2.54e-05 + k * 1e-8, 2.51e-05 + k * 1e-8, 2.53e-05 + k * 1e-8, 1e11)
             for k in range(28)]
    data = {k: [b[i] for b in bars] for i, k in enumerate(("open", "high", "low", "close", "volume"))}
    data["timestamp"] = [peer_inputs.START_MS + i * peer_inputs.HOUR_MS for i in range(len(bars))]
    row = next(r for r in peer_rows.TALIPP if r.cls == "EaseOfMovement")
    result = peers.run_row(row, {i: peer_inputs.data_columns(dict(data)) for i in peer_inputs.INPUTS})
    run = result.runs["coin"]
    assert run.raised == (1, "ZeroDivisionError") and run.combined.kind == "none"
    assert peer_page.head(result) == ("no row compared: talipp raises ZeroDivisionError on row 1 and answers "
                                      "nothing after it")


def test_a_start_difference_is_told_apart_from_a_later_cause():
    pytest.importorskip("talipp")
    np = pytest.importorskip("numpy")
    # KVO beside talipp on the walk: the lines start apart, and at row 303 a bar whose high + low + close is the
    # bar before's parts them again before the start difference has died out.
    walk = peer_inputs.data_columns(peer_inputs.candles())
    h, lo, cl = (np.array(walk[k]) for k in ("high", "low", "close"))
    ties = np.flatnonzero(((h + lo) + cl)[1:] == ((h + lo) + cl)[:-1]) + 1
    assert 303 in ties.tolist() and ties[0] == 303
    row = next(r for r in peer_rows.TALIPP if r.cls == "KVO")
    run = peers.run_row(row, {"walk": walk}).runs["walk"]
    parting = run.why.parting
    seed, tie = run.why.covered
    # KVO answers from row slow + 1 = 56: every parting row before the tie is the start's, none after it.
    assert run.combined.start == 56
    assert np.array_equal(seed, parting & (np.arange(len(parting)) < 303))
    assert np.array_equal(tie, parting & (np.arange(len(parting)) >= 303))
    assert not run.why.left.any()


# ---- patterns ----

def test_a_pattern_neither_side_signals_says_so():
    never = peers.Signals(0, 0, 0)
    assert peer_page.pattern_summary(never) == "neither signals"
    assert peer_page.pattern_detail(never) == f"neither signals on any of {peer_inputs.ROWS:,} rows"
    assert peer_page.pattern_head({i: never for i in peer_inputs.INPUTS}) == "neither signals on any input"
    once = peers.Signals(2, 2, 0)
    assert peer_page.pattern_head({"walk": once, "rough": never, "thin": never, "coin": never}) == (
        "agrees on every row (2 signals) on the walk; neither signals on the rough input, the thin market and the "
        "coin")


def test_an_engulfing_parting_with_a_bodiless_first_candle():
    np = pytest.importorskip("numpy")
    # Row 1's first candle (row 0) opens and closes at 10.0; row 3's (row 2) is black.
    bars = [(10.0, 10.2, 9.8, 10.0, 1.0), (9.9, 10.4, 9.7, 10.3, 1.0), (10.2, 10.3, 9.9, 10.0, 1.0),
            (9.9, 10.4, 9.8, 10.3, 1.0)]
    c = _case(_candles(bars), [0.0, 0.0, 0.0, 1.0], [0.0, 1.0, 0.0, 0.0], "Engulfing")
    why = peer_reasons.explain(c, peer_patterns.PATTERN_REASONS["Engulfing"])
    assert np.flatnonzero(why.covered[0]).tolist() == [1]
    assert np.flatnonzero(why.left).tolist() == [3]


# ---- the inputs ----

def test_rough_input_has_what_the_walk_lacks():
    c = peer_inputs.rough_candles()
    o, h, lo, cl, v = (c[k] for k in ("open", "high", "low", "close", "volume"))
    n = len(cl)
    assert n == peer_inputs.ROWS and c == peer_inputs.rough_candles()
    assert all(round(x, 2) == x for col in (o, h, lo, cl) for x in col)
    assert all(lo[i] <= min(o[i], cl[i]) and h[i] >= max(o[i], cl[i]) for i in range(n))
    one_price = [i for i in range(n) if o[i] == h[i] == lo[i] == cl[i]]
    held = [i for i in range(1, n) if cl[i] == cl[i - 1] and h[i] > lo[i]]
    gaps = [i for i in range(1, n) if abs(o[i] / cl[i - 1] - 1.0) >= 0.03]
    assert len(one_price) > 100 and len(held) > 100 and len(gaps) >= 5
    assert sum(x == 0.0 for x in v) > 100
    # A long trend: 100 bars in a row that close the same way.
    runs, run = [], 0
    for i in range(1, n):
        same = (cl[i] > cl[i - 1]) == (cl[i - 1] > cl[i - 2]) if i > 1 else False
        run = run + 1 if same and cl[i] != cl[i - 1] else 0
        runs.append(run)
    assert max(runs) >= 100
    # The walk has none of it.
    w = peer_inputs.candles()
    assert not any(a == b == d == e for a, b, d, e in zip(w["open"], w["high"], w["low"], w["close"]))
    assert min(w["volume"]) > 0


def test_thin_market_is_what_thin_markets_give():
    c = peer_inputs.thin_candles()
    o, h, lo, cl, v, t = (c[k] for k in ("open", "high", "low", "close", "volume", "timestamp"))
    n = len(cl)
    assert n == peer_inputs.ROWS and c == peer_inputs.thin_candles()
    # Minute bars on a grid of five cents.
    assert {b - a for a, b in zip(t, t[1:])} == {60_000}
    assert all(round(x * 100) % 5 == 0 and round(x, 2) == x for col in (o, h, lo, cl) for x in col)
    assert all(lo[i] <= min(o[i], cl[i]) and h[i] >= max(o[i], cl[i]) for i in range(n))
    # About a third without volume, and only one-price bars at the last close trade nothing.
    quiet = [i for i in range(n) if v[i] == 0.0]
    assert 0.25 * n < len(quiet) < 0.40 * n
    assert all(o[i] == h[i] == lo[i] == cl[i] == cl[i - 1] for i in quiet if i)
    # Runs of one-price bars: at least twenty of ten bars or more.
    one = [o[i] == h[i] == lo[i] == cl[i] for i in range(n)]
    runs, run = 0, 0
    for flag in one + [False]:
        if flag:
            run += 1
        else:
            runs += run >= 10
            run = 0
    assert runs >= 20
    # And single trades: one-price bars with volume.
    assert sum(1 for i in range(n) if one[i] and v[i] > 0) > 100


def test_the_coin_is_what_a_coin_in_small_units_gives():
    c = peer_inputs.coin_candles()
    o, h, lo, cl, v, t = (c[k] for k in ("open", "high", "low", "close", "volume", "timestamp"))
    n = len(cl)
    assert n == peer_inputs.ROWS and c == peer_inputs.coin_candles()
    assert {b - a for a, b in zip(t, t[1:])} == {peer_inputs.HOUR_MS}
    # Whole ticks of 1e-8, each the double nearest its decimal, near 2.5e-5.
    from decimal import Decimal
    for x in o + h + lo + cl:
        ticks = Decimal(repr(x)) * 10 ** 8
        assert ticks == int(ticks) and x == int(ticks) / 1e8
    assert 2e-5 < sorted(cl)[n // 2] < 3.5e-5
    assert all(lo[i] <= min(o[i], cl[i]) and h[i] >= max(o[i], cl[i]) for i in range(n))
    # Volumes near 1e11, a fifth of the bars without, some of those with a range; and some one-price bars.
    traded = sorted(x for x in v if x > 0)
    assert 5e10 < traded[len(traded) // 2] < 2e11
    quiet = [i for i in range(n) if v[i] == 0.0]
    assert 0.15 * n < len(quiet) < 0.25 * n
    assert sum(h[i] > lo[i] for i in quiet) > 100
    assert 0.05 * n < sum(o[i] == h[i] == lo[i] == cl[i] for i in range(n)) < 0.15 * n


# ---- the page and the reference ----

def test_reference_links_name_rows_of_the_page():
    anchors = {peer_page.anchor(line[4:].strip()) for line in PAGE.read_text().splitlines() if line.startswith("### ")}
    links = re.findall(r"\(peers\.md#([^)]+)\)", (ROOT / "docs" / "reference.md").read_text())
    assert links
    assert set(links) <= anchors
    # Every class of the page is linked from its reference entry.
    assert anchors <= set(links)


# (class, peer, what the verdict of the page says beside it)
MAPPINGS = [
    ("TRIX", "talipp", "once talipp ÷ 100"),
    ("RogersSatchellVolatility", "ta-lib", "once ta-lib × 100"),
    ("RogersSatchellVolatility", "talipp", "once talipp × 100 × √252"),
    ("BollingerBandwidth", "ta-lib", "once ta-lib ÷ 100"),
    ("Stochastic", "ta-lib", "`slowk_period`=1 (default 3)"),
    ("StochRSI", "ta-lib", "`fastd_period`=1 (default 3)"),
    ("StochRSI", "talipp", "`k_smoothing_period`=1"),
    ("RVIVolatility", "ta-lib", "`timeperiod`=10 (default 14)"),
    ("VolumeOscillator", "ta-lib", "`matype`=0 (default 1)"),
    ("Ichimoku", "ta-lib", "`senkouspana` moved 25 rows later"),
    ("Ichimoku", "talipp", "`cloud_leading_slow_line` moved 2 rows earlier"),
    ("WilliamsFractals", "ta-lib", "as signals"),
    ("InverseFisherTransform", "ta-lib", "both fed the close's percent change"),
    ("KAMA", "ta-lib", "with ours at `er_period`=30 (default 10)"),
]


@pytest.mark.parametrize("cls, peer, text", MAPPINGS, ids=[f"{m[0]}-{m[1]}" for m in MAPPINGS])
def test_verdicts_carry_their_mapping(cls, peer, text):
    page = PAGE.read_text()
    head = row_head(page, cls, peer)
    assert text in head
    # The summary table and the reference entry carry it too.
    table = next(line for line in page.splitlines() if line.startswith(f"| [{cls}]("))
    assert text in table.split(" | ")[1 if peer == "ta-lib" else 2]
    reference = (ROOT / "docs" / "reference.md").read_text()
    assert f"- {peer}: {head} — [peers](peers.md#{peer_page.anchor(cls)})" in reference


def test_rows_show_our_call_with_every_argument():
    text = PAGE.read_text()
    assert "beside ours `KAMA(er_period=30, fast=2, slow=30)`" in text
    assert "beside ours `KAMA(er_period=10, fast=2, slow=30)`" in text
    assert ("beside ours `KST(roc1=10, roc2=15, roc3=20, roc4=30, sma1=10, sma2=10, sma3=10, sma4=15, signal=9)`"
            in text)
    assert "beside ours `MACDEXT(fast=12, fast_matype=0, slow=26, slow_matype=0, signal=9, signal_matype=0)`" in text
    # No call without its parentheses.
    assert not re.search(r"beside ours `[A-Za-z0-9_]+`", text)


# (fixture, rate a bar after 300 bars of 100 + 5 sin(i/6), bars of the move): ta-lib's STC holds the top where
# the first pass settles at 100; from row 300 on the seeds of the two have faded.
STC_MOVES = [("rise", 1.01, 120), ("fall", 0.99, 400)]


@pytest.mark.parametrize("fixture, rate, n", STC_MOVES, ids=[m[0] for m in STC_MOVES])
def test_stc_agrees_with_talib_over_a_steady_move(fixture, rate, n):
    talib = pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    import brenzo
    xs = [100.0 + 5.0 * math.sin(i / 6) for i in range(300)]
    for _ in range(n):
        xs.append(xs[-1] * rate)
    ours = brenzo.STC(23, 50, 10, 0.5).batch(xs).tolist()
    theirs = talib.STC(np.array(xs), fastperiod=23, slowperiod=50, cycleperiod=10).tolist()
    assert max(abs(a - t) for a, t in zip(ours[300:], theirs[300:])) < 1e-9
    assert ours[-50:] == [100.0] * 50


# ---- directional movement: ties as decimals ----

def _tied_bars(n=700, seed=8):
    """Bars on a 0.05 grid near 40 (prices in ticks, written as the decimals they are), every seventh bar reaching
    a tick or more beyond the bar before on both sides by the same count of ticks, chosen where the two moves, as
    doubles, round apart. Answers the bars and the rows of those ties."""
    import random
    rng = random.Random(seed)
    bars, ties, c = [], [], 800
    ph, pl = c + 1, c - 1
    for i in range(n):
        h, lo = None, None
        if i % 7 == 3:
            for d in range(1, 6):
                up = round((ph + d) * 0.05, 2) - round(ph * 0.05, 2)
                down = round(pl * 0.05, 2) - round((pl - d) * 0.05, 2)
                if up != down:
                    h, lo = ph + d, pl - d
                    ties.append(i)
                    break
        if h is None:
            c += rng.randint(-2, 2)
            h, lo = c + rng.randint(0, 3), c - rng.randint(0, 3)
        c = min(max(c, lo), h)
        bars.append(tuple(round(v * 0.05, 2) for v in (c, h, lo, c)) + (100.0,))
        ph, pl = h, lo
    return bars, ties


@pytest.mark.parametrize("cls", ["MINUS_DM", "PLUS_DM", "DX", "ADX"])
def test_directional_movement_ties_are_decided_on_the_decimals(cls):
    pytest.importorskip("talib")
    pytest.importorskip("talipp")
    np = pytest.importorskip("numpy")
    bars, ties = _tied_bars()
    assert len(ties) > 20
    data = peer_inputs.data_columns({k: [b[i] for b in bars] for i, k in enumerate(("open", "high", "low", "close",
                                                                                  "volume"))} |
                                    {"timestamp": [peer_inputs.START_MS + i * 60_000 for i in range(len(bars))]})
    assert peer_reasons.grid_of(data) == 0.05
    row = next(r for r in peer_rows.TALIB if r.cls == cls)
    run = peers.run_row(row, {"thin": data}).runs["thin"]
    # ta-lib takes each tie as the larger of two moves that rounded apart, so the lines part from the first tie on.
    assert run.why.parting[ties[0] + 1:].sum() > 100
    # Fed the prices in whole ticks, where the moves are exact, ta-lib's lines are ours once the seeds are
    # forgotten: the directional-movement reason covers the parting rows after the seed.
    ticked = peer_reasons.in_whole_ticks(data, 0.05)
    columns, _, _, _ = peer_rows.run_columns(row, ticked)
    unit = 0.05 if cls.endswith("_DM") else 1.0
    for a, o in zip(run.case.a, columns):
        later = slice(500, None)
        assert np.allclose(a[later], o[4][later] * unit, rtol=1e-12, atol=1e-12)
    reasons = run.reasons
    covered = run.why.covered[reasons.index(peer_reasons.DM_TIES if unit == 1.0 else peer_reasons.DM_TIES_PRICE)]
    # The head, where both the seeds and the ties part the lines, is neither reason's alone.
    assert covered[300:].sum() > 300 and not run.why.unexplained[300:].any()
    # Ours decides a tie as neither side moving: no movement on the tie bars.
    if cls.endswith("_DM"):
        plus = np.asarray(getattr(__import__("brenzo"), "PLUS_DM")(1).batch(data["high"], data["low"], data["close"]))
        minus = np.asarray(getattr(__import__("brenzo"), "MINUS_DM")(1).batch(data["high"], data["low"], data["close"]))
        assert (plus[ties] == 0.0).all() and (minus[ties] == 0.0).all()


def test_mama_after_a_halt_holds_its_phase_where_talib_takes_90_degrees():
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    import random
    rng = random.Random(12)
    closes, c = [], 5000
    for _ in range(200):
        c += rng.randint(-40, 40)
        closes.append(c / 100)
    closes += [closes[-1]] * 60
    data = _candles([(x, x, x, x, 1.0) for x in closes])
    row = next(r for r in peer_rows.TALIB if r.cls == "MAMA")
    run = peers.run_row(row, {"rough": data}).runs["rough"]
    c = run.case
    ours_i = c.of("HT_PHASOR", "inphase")
    theirs_i, theirs_q = (peer_reasons.peer_column(c, "HT_PHASOR", k) for k in ("inphase", "quadrature"))
    # Within the halt the transform's terms cancel: ours's in-phase part is exactly 0 from some bars in, ta-lib's a
    # residue of the price's rounding.
    zero = np.flatnonzero(ours_i[200:] == 0.0) + 200
    assert len(zero) > 30 and zero[0] < 215
    assert (theirs_i[zero] != 0.0).all() and (np.abs(theirs_i[zero]) < 1e-10 * closes[-1]).all()
    # ta-lib's phase there, the arctangent of the quadrature part over that residue, is ±90° on the first rows.
    first = zero[0]
    assert abs(math.degrees(math.atan(theirs_q[first] / theirs_i[first]))) > 89.0
    # Ours holds the phase: no phase change, so the factor is the fast limit (0.5) and the average closes half
    # the way to the price on each such bar, as the formula gives.
    mama = c.ours("mama")
    x = closes[-1]
    for k in zero[1:10]:
        if ours_i[k - 1] == 0.0 and mama[k - 1] != x:
            assert mama[k] == (1.0 - 0.5) * mama[k - 1] + x * 0.5
    # The page's reason covers those rows (the first few are still the seed's, 200 bars in).
    covered = run.why.covered[run.reasons.index(peer_reasons.MAMA_PHASE)][zero]
    seed = run.why.covered[run.reasons.index(peer_reasons.SEED_HT)][zero]
    parting = run.why.parting[zero]
    assert covered.sum() > 40 and ((covered | seed) == parting).all()


# (input, row): a row of each input where the cosine sum of the phase is negative and within 1e-5 of the mean
# smoothed price (found by the exact chain below), and ta-lib's phase is 180 degrees from ours.
PHASE_BRANCH_ROWS = [(lambda: hilbert_exact.unrounded_walk(5), 2159), (lambda: hilbert_exact.unrounded_walk(11), 1081),
                     (lambda: hilbert_exact.coin(32), 940)]


@pytest.mark.parametrize("series, at", PHASE_BRANCH_ROWS, ids=["walk-5", "walk-11", "coin-32"])
def test_phase_180_degrees_from_talib_is_the_definitions(series, at):
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    xs = series()
    data = _candles([(x, x, x, x, 1.0) for x in xs])
    exact = hilbert_exact.phases(xs)
    assert exact[at].branch and exact[at].imag < 0
    runs = {cls: talib_run(cls, data, "x") for cls in ("HT_DCPHASE", "SineWave", "HT_TRENDMODE")}
    run = runs["HT_DCPHASE"]
    ours, theirs = run.case.ours(), run.case.theirs()
    # Ours is the exact chain's phase on every row, this one included: 360 / the smoothed period, 0 or 180 by the
    # sine sum's sign, and 180 more for the negative cosine sum. ta-lib's lies 180 degrees (within 1) from it.
    due = np.array([np.nan if p is None else float(p.degrees) for p in exact])
    assert np.array_equal(np.isnan(ours), np.isnan(due)) and np.nanmax(np.abs(ours - due)) < 1e-9
    assert abs(abs(theirs[at] - ours[at]) - 180.0) < 1.0
    # After the start the lines part on that row alone, and the branch reason covers it; the sine parts there as
    # well, and the trend mode where it decides on that phase. Nothing is left unexplained.
    branch = run.why.covered[run.reasons.index(peer_reasons.HT_BRANCH)]
    assert np.flatnonzero(branch).tolist() == [at] and np.flatnonzero(run.why.parting[300:]).tolist() == [at - 300]
    sine = runs["SineWave"]
    assert sine.why.covered[sine.reasons.index(peer_reasons.HT_BRANCH)][at]
    trend = runs["HT_TRENDMODE"]
    later = np.flatnonzero(trend.why.parting[300:]) + 300
    assert all(at <= r <= at + peer_reasons.HT_DECIDES_BARS for r in later)
    assert trend.why.covered[trend.reasons.index(peer_reasons.HT_DECIDES)][later].all()
    for r in runs.values():
        assert not r.why.unexplained.any()


def thin_market_of_seed(offset: int) -> dict:
    """The page's thin market drawn from its seed plus `offset`, as columns."""
    before = peer_inputs.THIN_SEED
    try:
        peer_inputs.THIN_SEED = before + offset
        return peer_inputs.data_columns(peer_inputs.thin_candles())
    finally:
        peer_inputs.THIN_SEED = before


def talib_run(cls: str, data: dict, name: str = "thin"):
    """The page's ta-lib row of `cls` run on `data` alone."""
    return peers.run_row(next(r for r in peer_rows.TALIB if r.cls == cls), {name: data}).runs[name]


def test_trend_mode_decides_on_a_crossing_up_to_25_bars_back():
    # The thin market of another seed: the phase parts at row 1701, so
    # ours's sine and lead sine cross there and ta-lib's a bar later. Fifteen bars on, ours counts 16 bars since the crossing, at or
    # above half the smoothed period (15.69), and answers a trend; ta-lib
    # counts 15 and answers a cycle. The trend mode's reason reaches that far.
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    import brenzo
    data = thin_market_of_seed(30)
    closes = data["close"]
    sine, lead = [], []
    wave = brenzo.SineWave()
    for x in closes:
        sine.append(wave.update(x))
        lead.append(wave.lead)
    theirs_sine, theirs_lead = (peer_reasons.peer_column(talib_run("SineWave", data).case, "HT_SINE", k)
        for k in (0, 1))

    def crossed(s, lead_, r):
        return (s[r] > lead_[r]) != (s[r - 1] > lead_[r - 1])
    assert crossed(sine, lead, 1701) and not crossed(sine, lead, 1702)
    assert not crossed(theirs_sine, theirs_lead, 1701) and crossed(theirs_sine, theirs_lead, 1702)
    assert all(not crossed(sine, lead, r) and not crossed(theirs_sine, theirs_lead, r) for r in range(1703, 1717))
    period = brenzo.HilbertDominantCycle().batch(closes)[1716]
    assert 15.0 < 0.5 * period <= 16.0
    run = talib_run("HT_TRENDMODE", data)
    assert (run.case.ours()[1716], run.case.theirs()[1716]) == (1.0, 0.0)
    assert run.why.covered[run.reasons.index(peer_reasons.HT_DECIDES)][1716]
    assert not run.why.unexplained.any()


def test_phase_after_a_halt_is_the_exact_chains_where_talib_rounds():
    # The thin market of another seed: after its halts (a whole period of
    # one price), ours's sums of the phase are exactly 0, as the exact chain's,
    # and ta-lib takes the arctangent of rounding residues; the span starts
    # before the halt, so the halt's reason does not take it.
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    data = thin_market_of_seed(50)
    for cls in ("HT_DCPHASE", "SineWave"):
        run = talib_run(cls, data)
        exact = run.why.covered[-1]
        assert run.reasons[-1].text == peer_reasons.HT_EXACT_TEXT
        assert exact.sum() > 200 and not run.why.unexplained.any(), cls
        if cls == "HT_DCPHASE":
            phases = hilbert_exact.phases(data["close"], set(np.flatnonzero(exact).tolist()))
            rows = np.flatnonzero(exact)
            assert all(phases[r].real == 0 and phases[r].imag == 0 for r in rows[:50])
            ours = run.case.ours()
            assert all(abs(ours[r] - float(phases[r].degrees)) < 1e-9 for r in rows)


@functools.lru_cache(maxsize=None)
def _wilder_exact_thin():
    return _wilder_exact(peer_inputs.thin_candles())


def _wilder_exact(data, n=14):
    """+DM, -DM, +DI, -DI, DX and ADX by the definition, on the prices as the decimals they are written as: the
    moves exact and compared exactly, the Wilder sums x + (s - s / n) seeded with the plain sums of the first n
    bars after the first, the DX seed the mean of the first n; every sum and quotient to 60 digits (the exact
    rationals grow by a digit and more a bar)."""
    from decimal import Decimal, localcontext
    with localcontext() as ctx:
        ctx.prec = 60
        zero = Decimal(0)
        h, lo, c = ([Decimal(round(v * 100)) / 100 for v in data[k]] for k in ("high", "low", "close"))
        out = {k: [math.nan] * len(h) for k in ("PLUS_DM", "MINUS_DM", "PLUS_DI", "MINUS_DI", "DX", "ADX")}
        sums, seed, count, dxs, adx = None, [zero] * 3, 0, [], None
        for i in range(1, len(h)):
            up, down = h[i] - h[i - 1], lo[i - 1] - lo[i]
            bar = (up if up > down and up > 0 else zero, down if down > up and down > 0 else zero,
                   max(h[i] - lo[i], abs(h[i] - c[i - 1]), abs(lo[i] - c[i - 1])))
            if sums is None:
                seed, count = [a + b for a, b in zip(seed, bar)], count + 1
                if count == n:
                    sums = seed
            else:
                sums = [x + (s - s / n) for x, s in zip(bar, sums)]
            if sums is None:
                continue
            pdi, mdi = ((v * 100 / sums[2]) if sums[2] else zero for v in sums[:2])
            dx = zero if pdi + mdi == 0 else abs(pdi - mdi) * 100 / (pdi + mdi)
            if adx is None:
                dxs.append(dx)
                adx = sum(dxs) / n if len(dxs) == n else None
            else:
                adx = (dx + (n - 1) * adx) / n
            for k, v in zip(out, (sums[0], sums[1], pdi, mdi, dx, adx)):
                if v is not None:
                    out[k][i] = float(v)
    return out


@pytest.mark.parametrize("cls", ["PLUS_DM", "MINUS_DM", "PLUS_DI", "MINUS_DI", "DX", "ADX", "ADXR"])
def test_directional_movement_seed_and_ties_together_on_the_thin_market(cls):
    pytest.importorskip("talib")
    np = pytest.importorskip("numpy")
    thin = peer_inputs.data_columns(peer_inputs.thin_candles())
    run = talib_run(cls, thin)
    both = run.why.covered[run.reasons.index(peer_reasons.DM_SEED_AND_TIES)]
    # Rows that neither the burn-in nor whole ticks alone explain: the two reasons before it leave them.
    assert both.sum() > 100 and not run.why.unexplained.any()
    covered_before = run.why.covered[0] | run.why.covered[1]
    assert not (both & covered_before).any()
    # Ours is the definition's there: the Wilder recursion on the exact decimals agrees to 1e-12 of the line's
    # scale (the page's errors are relative to it as well).
    exact = _wilder_exact_thin()
    due = np.array(exact["ADX" if cls == "ADXR" else cls])
    if cls == "ADXR":
        due = (due + np.concatenate([[np.nan] * 13, due[:-13]])) / 2.0  # the ADX of now and of 13 bars before
    ours, rows = run.case.ours(), np.flatnonzero(both)
    scale = np.nanmean(np.abs(due))
    assert (np.abs(ours[rows] - due[rows]) <= 1e-12 * np.maximum(np.abs(due[rows]), scale)).all()


# ---- patterns whose rule parts from ta-lib's ----

# (class, bars (open, high, low, close), ours's sign on the last bar by the class's rule, worked by hand)
PATTERN_RULE_CASES = [
    ("ThreeLineStrike", [(10.0, 11.1, 9.9, 11.0), (10.5, 11.6, 10.4, 11.5), (11.0, 12.1, 10.9, 12.0),
                         (12.5, 12.6, 9.4, 9.5)], 1.0),
    # Bar 2 opens a cent below bar 1's body: near it, not inside it.
    ("ThreeLineStrike", [(10.0, 11.1, 9.9, 11.0), (9.99, 11.6, 9.9, 11.5), (11.0, 12.1, 10.9, 12.0),
                         (12.5, 12.6, 9.4, 9.5)], 0.0),
    ("ThreeLineStrike", [(12.0, 12.1, 10.9, 11.0), (11.5, 11.6, 10.4, 10.5), (11.0, 11.1, 9.9, 10.0),
                         (9.5, 12.6, 9.4, 12.5)], -1.0),
    # A body of 41.05 - 40.95 is half the range 41.15 - 40.95 as decimals (not as doubles); the close is at the low.
    ("OnNeck", [(41.05, 41.15, 40.95, 40.95), (40.9, 40.95, 40.85, 40.95)], -1.0),
    ("OnNeck", [(41.05, 41.15, 40.95, 40.95), (40.9, 40.97, 40.85, 40.97)], 0.0),  # 0.02 above: past 5 % of 0.2
    ("TasukiGap", [(10.0, 10.6, 9.9, 10.5), (10.8, 11.6, 10.7, 11.5), (11.2, 11.3, 10.6, 10.7)], 1.0),
    ("TasukiGap", [(10.0, 10.6, 9.9, 10.5), (10.8, 11.6, 10.7, 11.5), (11.2, 11.3, 10.4, 10.5)], 0.0),  # fills it
    ("TasukiGap", [(11.5, 11.6, 10.9, 11.0), (10.7, 10.8, 9.9, 10.0), (10.3, 10.9, 10.2, 10.8)], -1.0),
    ("LadderBottom", [(12.0, 12.1, 11.4, 11.5), (11.8, 11.9, 11.1, 11.2), (11.5, 11.6, 10.8, 10.9),
                      (11.0, 11.4, 10.7, 10.8), (11.1, 11.7, 11.0, 11.6)], 1.0),
    ("LadderBottom", [(12.0, 12.1, 11.4, 11.5), (11.8, 11.9, 11.1, 11.2), (11.5, 11.6, 10.8, 10.9),
                      (11.0, 11.0, 10.7, 10.8), (11.1, 11.7, 11.0, 11.6)], 0.0),  # bar 4 without an upper shadow
    ("ThreeStarsInSouth", [(10.0, 10.1, 8.0, 9.0), (9.5, 9.6, 8.5, 9.2), (9.0, 9.0, 8.8, 8.8)], 1.0),
    # Bar 3's upper shadow of 0.01 is past 0.001 of its high 9.01.
    ("ThreeStarsInSouth", [(10.0, 10.1, 8.0, 9.0), (9.5, 9.6, 8.5, 9.2), (9.0, 9.01, 8.8, 8.8)], 0.0),
    ("EveningDojiStar", [(10.0, 12.5, 9.5, 12.0), (12.5, 13.0, 12.25, 12.55), (12.25, 12.4, 11.0, 11.2)], -1.0),
    ("EveningDojiStar", [(10.0, 12.5, 9.5, 12.0), (12.5, 13.0, 12.25, 12.55), (12.25, 12.4, 11.0, 11.4)], 0.0),
]


@pytest.mark.parametrize("cls, bars, due", PATTERN_RULE_CASES,
                         ids=[f"{c[0]}-{c[2]:+.0f}-{i}" for i, c in enumerate(PATTERN_RULE_CASES)])
def test_a_pattern_rule_is_ours(cls, bars, due):
    np = pytest.importorskip("numpy")
    import brenzo
    data = _candles([b + (1.0,) for b in bars])
    ours = brenzo.__dict__[cls]().batch(data["open"], data["high"], data["low"], data["close"]).tolist()
    assert ours[-1] == due
    c = _case(data, np.nan_to_num(np.array(ours)), [0.0] * len(bars), cls)
    assert peer_patterns.PATTERN_RULES[cls].test(c)[-1]  # the plain rule answers as ours does


# (seed offset, class, input): rows of these runs that ta-lib's rule answers otherwise, and that no other reason
# explains; on the page's own inputs the earlier reasons cover every parting row.
UNSEEN = [(1, "ThreeLineStrike", "walk"), (1, "OnNeck", "walk"), (1, "LadderBottom", "rough"),
          (1, "EveningDojiStar", "thin"), (4, "TasukiGap", "walk")]


@pytest.mark.parametrize("offset", sorted({u[0] for u in UNSEEN}))
def test_pattern_rules_explain_inputs_of_other_seeds(offset):
    pytest.importorskip("talib")
    pytest.importorskip("numpy")
    seeds = ("SEED", "ROUGH_SEED", "THIN_SEED", "COIN_SEED")
    before = {s: getattr(peer_inputs, s) for s in seeds}
    try:
        for s in seeds:
            setattr(peer_inputs, s, before[s] + 10 * offset)
        peer_inputs._walk.cache_clear()
        data = peer_inputs.inputs()
        rows = {r.cls: r for r in peer_rows.pattern_rows()}
        for cls in sorted({u[1] for u in UNSEEN}):
            for name in peer_inputs.INPUTS:
                signals = peers.run_pattern(rows[cls], data[name])
                assert not signals.why.unexplained.any(), (cls, name)
                if (offset, cls, name) in UNSEEN:
                    rule = signals.why.covered[signals.reasons.index(peer_patterns.PATTERN_RULES[cls])]
                    assert rule.any(), (cls, name)  # rows only the rule explains
    finally:
        for s in seeds:
            setattr(peer_inputs, s, before[s])
        peer_inputs._walk.cache_clear()
