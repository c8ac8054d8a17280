"""docs/peers.md stays true: run again, ta-lib and talipp give the same verdicts
as the committed page, and the reference links to rows that exist."""
import math
import re
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "reference"))

import peers  # noqa: E402

PAGE = ROOT / "docs" / "peers.md"


def decade(bound):
    return None if bound is None else (0 if bound == "exact" else int(bound[len("< 1e"):]))


def _without_bounds(text):
    # A bound is a power of ten that may move a decade across machines; the rest of a verdict may not.
    return re.sub(r"(?:to )?< 1e-?\d+|exactly", "<b>", text)


def test_page_verdicts_hold_against_fresh_runs():
    pytest.importorskip("talib", reason="ta-lib is not installed: the peers page cannot be checked")
    pytest.importorskip("talipp", reason="talipp is not installed: the peers page cannot be checked")
    written, installed = peers.written_versions(PAGE.read_text()), peers.installed_versions()
    if written != installed:
        pytest.skip(f"the page was written with {written}, and {installed} are installed: "
                    "python tools/reference/peers.py writes it for these")
    fresh = peers.verdicts(peers.build())
    written = peers.verdicts(PAGE.read_text())
    assert sorted(fresh) == sorted(written)
    for key, (head, runs) in fresh.items():
        w_head, w_runs = written[key]
        assert _without_bounds(head) == _without_bounds(w_head), key
        # Both inputs, on every row.
        assert sorted(runs) == sorted(w_runs) == ["rough", "walk"], key
        for name in runs:
            outs, w_outs = runs[name], w_runs[name]
            assert outs and len(outs) == len(w_outs), (key, name)
            for (kind, start, n, bound), (w_kind, w_start, w_n, w_bound) in zip(outs, w_outs):
                assert (kind, start, n) == (w_kind, w_start, w_n), (key, name)
                if bound in (None, "exact", "alone") or w_bound in (None, "exact", "alone"):
                    assert bound == w_bound, (key, name)
                else:
                    # A bound is a power of ten: one decade either way is rounding, not a change.
                    assert abs(decade(bound) - decade(w_bound)) <= 1, (key, name)


def test_reference_links_name_rows_of_the_page():
    anchors = {peers.anchor(line[4:].strip()) for line in PAGE.read_text().splitlines() if line.startswith("### ")}
    links = re.findall(r"\(peers\.md#([^)]+)\)", (ROOT / "docs" / "reference.md").read_text())
    assert links
    assert set(links) <= anchors
    # Every class of the page is linked from its reference entry.
    assert anchors <= set(links)


def _line(n, f):
    return [math.nan] * 3 + [f(i) for i in range(n - 3)]


def _flat_with_one_row(i, n=100):
    """A level of 1 + 2e-10 over the later half, and one row of the first half at 1.1e-9."""
    return [1.0 + (1.1e-9 if k == i else 2e-10 if k >= n // 2 else 0.0) for k in range(n)]


# (name, ours, theirs, kind, start, n, bound): n the rows that differ at the head for "seed", the first row at or
# above the tolerance for "differs".
CASES = [
    ("equal", _line(100, lambda i: 10.0 + i), _line(100, lambda i: 10.0 + i), "agrees", 3, 0, "exact"),
    ("rounding", _line(100, lambda i: 10.0 + i), _line(100, lambda i: (10.0 + i) * (1 + 3e-13)),
     "agrees", 3, 0, "< 1e-12"),
    # A seed 1.0 apart that halves every row. The later half is exact (2^-k is lost in 50 + 2^-k), so the head
    # runs while the error 2^-k / 50 stays above 1e-15: k = 0 ... 44, 45 rows; then 2^-45 / 50 < 1e-15.
    ("seed", _line(100, lambda i: 50.0 + 2.0 ** -i), _line(100, lambda i: 50.0), "seed", 3, 45, "< 1e-15"),
    # 1 / 51 apart on every row: from row 3, largest error 0.0196.
    ("offset", _line(100, lambda i: 50.0 + 1.0), _line(100, lambda i: 50.0), "differs", 3, 3, "< 1e-01"),
    # Row 10 reaches the tolerance (1.1e-9) but stays within ten times the later half's level (2e-10): no head
    # sets it apart, and it does not agree. Once raised IndexError.
    ("noise within the level", _flat_with_one_row(10), [1.0] * 100, "differs", 0, 10, "< 1e-08"),
    # The same row past ten times the level: a head of 11 rows, the rows after it at the level.
    ("noise past the level", [v + (3e-9 if k == 10 else 0.0) for k, v in enumerate(_flat_with_one_row(-1))],
     [1.0] * 100, "seed", 0, 11, "< 1e-09"),
]


@pytest.mark.parametrize("name, ours, theirs, kind, start, n, bound", CASES, ids=[c[0] for c in CASES])
def test_compare_verdicts(name, ours, theirs, kind, start, n, bound):
    np = pytest.importorskip("numpy")
    got = peers.compare(np.array(ours), np.array(theirs))
    assert got == (kind, start, n, bound)


def test_compare_counts_a_missing_answer_as_a_difference():
    np = pytest.importorskip("numpy")
    ours = np.array([1.0, 2.0, 3.0, math.nan, 5.0] * 20)
    theirs = np.array([1.0, 2.0, 3.0, 4.0, 5.0] * 20)
    assert peers.compare(ours, theirs) == ("differs", 0, 3, "alone")


def test_verdict_texts_read_back():
    # The start of a "differs" is not printed: it reads back as None.
    for v, back in [(("agrees", 13, 0, "< 1e-15"), None), (("agrees", 0, 0, "exact"), None),
                    (("seed", 30, 904, "< 1e-14"), None),
                    (("differs", 13, 415, "< 1e00"), ("differs", None, 415, "< 1e00")),
                    (("differs", 0, 1295, "alone"), ("differs", None, 1295, "alone")),
                    (("differs", None, None, None), None)]:
        line = f"### X\n- **ta-lib**: h · `F()` beside ours `X()`; on the walk [{peers.verdict_text(v)}]."
        assert peers.verdicts(line)[("X", "ta-lib")][1]["walk"] == [back or v]


def test_rough_input_has_what_the_walk_lacks():
    c = peers.rough_candles()
    o, h, lo, cl, v = (c[k] for k in ("open", "high", "low", "close", "volume"))
    n = len(cl)
    assert n == peers.ROWS and c == peers.rough_candles()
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
    w = peers.candles()
    assert not any(a == b == d == e for a, b, d, e in zip(w["open"], w["high"], w["low"], w["close"]))
    assert min(w["volume"]) > 0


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
    head, _ = peers.verdicts(PAGE.read_text())[(cls, peer)]
    assert text in head
    # The summary table and the reference entry carry it too.
    table = next(line for line in PAGE.read_text().splitlines() if line.startswith(f"| [{cls}]("))
    assert text in table.split(" | ")[1 if peer == "ta-lib" else 2]
    reference = (ROOT / "docs" / "reference.md").read_text()
    assert f"- {peer}: {head} — [peers](peers.md#{peers.anchor(cls)})" in reference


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
