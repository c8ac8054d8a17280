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
    for key, (head, outs) in fresh.items():
        w_head, w_outs = written[key]
        assert head.split(" ")[0] == w_head.split(" ")[0], key
        assert len(outs) == len(w_outs), key
        for (kind, start, n, bound), (w_kind, w_start, w_n, w_bound) in zip(outs, w_outs):
            assert (kind, start, n) == (w_kind, w_start, w_n), key
            if bound is None or "exact" in (bound, w_bound):
                assert bound == w_bound, key
            else:
                # A bound is a power of ten: one decade either way is rounding, not a change.
                assert abs(decade(bound) - decade(w_bound)) <= 1, key


def test_reference_links_name_rows_of_the_page():
    anchors = {peers.anchor(line[4:].strip()) for line in PAGE.read_text().splitlines() if line.startswith("### ")}
    links = re.findall(r"\(peers\.md#([^)]+)\)", (ROOT / "docs" / "reference.md").read_text())
    assert links
    assert set(links) <= anchors
    # Every class of the page is linked from its reference entry.
    assert anchors <= set(links)


def _line(n, f):
    return [math.nan] * 3 + [f(i) for i in range(n - 3)]


# (name, ours, theirs, kind, start, first rows that differ, bound)
CASES = [
    ("equal", _line(100, lambda i: 10.0 + i), _line(100, lambda i: 10.0 + i), "agrees", 3, 0, "exact"),
    ("rounding", _line(100, lambda i: 10.0 + i), _line(100, lambda i: (10.0 + i) * (1 + 3e-13)),
     "agrees", 3, 0, "< 1e-12"),
    # A seed 1.0 apart that halves every row. The later half is exact (2^-k is lost in 50 + 2^-k), so the head
    # runs while the error 2^-k / 50 stays above 1e-15: k = 0 ... 44, 45 rows; then 2^-45 / 50 < 1e-15.
    ("seed", _line(100, lambda i: 50.0 + 2.0 ** -i), _line(100, lambda i: 50.0), "seed", 3, 45, "< 1e-15"),
    ("offset", _line(100, lambda i: 50.0 + 1.0), _line(100, lambda i: 50.0), "differs", 3, None, None),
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
    assert peers.compare(ours, theirs)[0] == "differs"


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
