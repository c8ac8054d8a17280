"""Why candlestick patterns part, on the rows where the signs differ: reasons
common to every pattern (PATTERN_COMMON), those of one pattern
(PATTERN_REASONS), and, tried last, our pattern's rule where the two rules
part on the candles themselves (PATTERN_RULES).
"""
from __future__ import annotations

import functools
import math

from peer_compare import _np
from peer_inputs import candles
from peer_reasons import Case, Reason, one_price, previous, window_any


HISTORY = 40                     # candles of history before a pattern's own that ta-lib is fed with them


@functools.lru_cache(maxsize=None)
def reach(cls) -> int:
    """The candles our pattern reads: as many as a fresh object takes before its first answer."""
    import brenzo
    np = _np()
    cols = candles()
    o, h, lo, c = (np.asarray(cols[k][:20], dtype=float) for k in ("open", "high", "low", "close"))
    return int(np.argmax(np.isfinite(np.asarray(getattr(brenzo, cls)().batch(o, h, lo, c), dtype=float)))) + 1


def pattern_on(cls, funcs, o, h, lo, c):
    """(ours, ta-lib's) sign on the last of the candles given, each fed them alone."""
    import brenzo
    import talib
    np = _np()
    ours = float(getattr(brenzo, cls)().batch(o, h, lo, c)[-1])
    theirs = sum(float(getattr(talib, f)(o, h, lo, c)[-1]) for f in funcs)
    return float(np.sign(ours)) if math.isfinite(ours) else 0.0, float(np.sign(theirs))


def other_histories(o, h, lo, c, level):
    """The candles before a pattern's own, changed: their bodies and shadows scaled about their closes (to nothing,
    a tenth, half, twice, ten times), or the whole stretch moved 5 % up or down."""
    for f in (0.0, 0.1, 0.5, 2.0, 10.0):
        yield tuple(c + f * (x - c) for x in (o, h, lo)) + (c,)
    for f in (0.95, 1.05):
        yield o * f, h * f, lo * f, c * f


def reads_history(c: Case):
    """Rows where ours, fed only the candles it reads, answers as it does, and ta-lib's answer changes when only
    the candles before them change (see other_histories)."""
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    w = reach(c.row.cls)
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    for r in np.flatnonzero(c.todo):
        first = r - w + 1
        if first - HISTORY < 0:
            continue
        mine, _ = pattern_on(c.row.cls, c.row.func, o[first:r + 1], h[first:r + 1], lo[first:r + 1], cl[first:r + 1])
        if mine != c.ours()[r]:
            continue
        past = slice(first - HISTORY, first)
        _, real = pattern_on(c.row.cls, c.row.func, o[past.start:r + 1], h[past.start:r + 1], lo[past.start:r + 1],
                             cl[past.start:r + 1])
        if real != c.theirs()[r]:
            continue
        for po, ph, pl, pc in other_histories(o[past], h[past], lo[past], cl[past], o[first]):
            _, other = pattern_on(c.row.cls, c.row.func, np.concatenate([po, o[first:r + 1]]),
                                  np.concatenate([ph, h[first:r + 1]]), np.concatenate([pl, lo[first:r + 1]]),
                                  np.concatenate([pc, cl[first:r + 1]]))
            if other != real:
                out[r] = True
                break
    return out


def reads_one_price(c: Case):
    """Rows where one of the candles ours reads is a one-price bar and ours answers 0 while ta-lib signals."""
    return window_any(one_price(c), reach(c.row.cls)) & (c.ours() == 0) & (c.theirs() != 0)


PATTERN_COMMON = [
    Reason("a one-price bar (open = high = low = close) among the candles ours reads: ours answers 0, every rule "
           "needs a range, and ta-lib signals", reads_one_price),
    Reason("ours reads only the pattern's own candles (fed them alone it answers the same) and measures bodies and "
           "shadows by fixed fractions of their ranges; ta-lib's answer on these rows changes when only the candles "
           "before them change", reads_history),
]


def _shape(c: Case):
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    rng = h - lo
    return o, h, lo, cl, rng, _np().abs(cl - o), h - _np().maximum(o, cl), _np().minimum(o, cl) - lo


def line_rule(longer):
    """Long or short line: the range against the mean of the five ranges before, the body at least half the range;
    +1 white, -1 otherwise."""
    def rule(c):
        np = _np()
        o, h, lo, cl, rng, body, _, _ = _shape(c)
        mean = np.full(c.n, np.nan)
        mean[5:] = np.lib.stride_tricks.sliding_window_view(rng, 5)[:-1].sum(axis=1) / 5.0
        kind = (rng > mean) if longer else (rng < mean)
        return np.where(kind & (body >= rng * 0.5), np.where(cl > o, 1.0, -1.0), 0.0)
    return rule


def long_legged_rule(c):
    np = _np()
    _, _, _, _, rng, body, upper, lower = _shape(c)
    return np.where((rng > 0) & (body <= rng * 0.1) & (upper >= rng * 0.3) & (lower >= rng * 0.3), 1.0, 0.0)


def high_wave_rule(c):
    np = _np()
    _, _, _, _, rng, _, upper, lower = _shape(c)
    bound = rng * 0.4
    return np.where((rng > 0) & (upper >= bound) & (lower >= bound), 1.0, 0.0)


def soldiers_rule(c):
    np = _np()
    o, _, _, cl, _, _, _, _ = _shape(c)
    o1, o2, c1, c2 = previous(previous(o)), previous(o), previous(previous(cl)), previous(cl)
    white = (c1 > o1) & (c2 > o2) & (cl > o)
    black = (c1 < o1) & (c2 < o2) & (cl < o)
    up = white & (c1 < c2) & (c2 < cl) & (o1 <= o2) & (o2 <= c1) & (o2 <= o) & (o <= c2)
    down = black & (c1 > c2) & (c2 > cl) & (c1 <= o2) & (o2 <= o1) & (c2 <= o) & (o <= o2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def _pair(c: Case):
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return previous(o), previous(h), previous(lo), previous(cl), o, h, lo, cl


def harami_rule(c):
    np = _np()
    o1, _, _, c1, o2, _, _, c2 = _pair(c)
    b1, b2 = np.abs(c1 - o1), np.abs(c2 - o2)
    ok = (c2 - o2 != 0) & (c1 - o1 != 0) & (b2 < b1)
    up = ok & (c2 <= o1) & (o2 >= c1) & (c2 > o2) & (o1 > c1)
    down = ok & (c2 < o2) & (o1 < c1) & (o2 <= c1) & (o1 <= c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def harami_cross_rule(c):
    np = _np()
    o1, h1, l1, c1, o2, h2, l2, c2 = _pair(c)
    r1, r2, b1, b2 = h1 - l1, h2 - l2, np.abs(c1 - o1), np.abs(c2 - o2)
    first_doji = (r1 > 0) & (r1 * 0.1 >= b1)
    second_doji = (r2 > 0) & (r2 * 0.1 >= b2)
    bottom, top = np.minimum(o1, c1), np.maximum(o1, c1)
    inside = (c2 >= bottom) & (o2 >= bottom) & (o2 <= top) & (c2 <= top)
    return np.where(~first_doji & second_doji & inside, np.where(o1 > c1, 1.0, -1.0), 0.0)


def homing_pigeon_rule(c):
    np = _np()
    o1, _, _, c1, o2, _, _, c2 = _pair(c)
    return np.where((o1 > c1) & (c2 >= c1) & (o2 > c2) & (o2 <= o1) & (o1 - c1 > o2 - c2), 1.0, 0.0)


def _three(c: Case):
    o, cl = c.col("open"), c.col("close")
    return previous(previous(o)), previous(previous(cl)), previous(o), previous(cl), o, cl


def three_inside_rule(c):
    np = _np()
    o1, c1, o2, c2, o3, c3 = _three(c)
    ok = (c1 - o1 != 0) & (c2 - o2 != 0) & (np.abs(c2 - o2) < np.abs(c1 - o1))
    up = ok & (c3 > o1) & (c3 > o3) & (o1 >= c2) & (o2 >= c1) & (o1 > c1) & (c2 > o2)
    down = ok & (c3 < o1) & (c3 < o3) & (c2 >= o1) & (c1 >= o2) & (c1 > o1) & (o2 > c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def three_outside_rule(c):
    np = _np()
    o1, c1, o2, c2, o3, c3 = _three(c)
    ok = (c1 - o1 != 0) & (np.abs(c1 - o1) < np.abs(c2 - o2))
    up = ok & (c3 > c2) & (c3 > o3) & (c2 >= o1) & (c1 >= o2) & (o1 > c1) & (c2 > o2)
    down = ok & (c3 < c2) & (c3 < o3) & (o1 >= c2) & (o2 >= c1) & (c1 > o1) & (o2 > c2)
    return np.where(up, 1.0, np.where(down, -1.0, 0.0))


def _bars(c: Case, k):
    """The last `k` bars at each row from the k-th on, oldest first: [(o, h, l, c), ...], each price the decimal its
    double is written as (the shortest repr, as exact fractions), since ours decides candle measures on the decimals
    where the doubles round apart (a body of 41.05 - 40.95 against half a range of 41.15 - 40.95)."""
    from fractions import Fraction
    np = _np()
    n = c.n
    cols = [np.array([Fraction(repr(float(x))) if math.isfinite(x) else Fraction(0) for x in c.col(name)],
                     dtype=object) for name in ("open", "high", "low", "close")]
    return [tuple(x[j:n - (k - 1 - j)] for x in cols) for j in range(k)]


def _padded(c: Case, k, up, down=None):
    """The signs of a rule computed from the k-th row on (up +1, down -1), 0 on the rows before."""
    np = _np()
    out = np.zeros(c.n)
    body = np.where(np.asarray(up, dtype=bool), 1.0, 0.0)
    if down is not None:
        body = np.where(np.asarray(down, dtype=bool), -1.0, body)
    out[k - 1:] = body
    return out


def _abs(x):
    return _np().array([abs(v) for v in x], dtype=object)


def _min(x, y):
    return _np().array([min(a, b) for a, b in zip(x, y)], dtype=object)


def _max(x, y):
    return _np().array([max(a, b) for a, b in zip(x, y)], dtype=object)


def three_line_strike_rule(c):
    (o1, _, _, c1), (o2, _, _, c2), (o3, _, _, c3), (o4, _, _, c4) = _bars(c, 4)
    up = ((c3 > c2) & (c2 > c1) & (o2 <= o3) & (o3 <= c2) & (o1 <= o2) & (o2 <= c1) & (c1 > o1) & (c2 > o2)
          & (c3 > o3) & (c4 < o1) & (c4 < o4) & (o4 > c3))
    down = ((c3 < c2) & (c2 < c1) & (c2 <= o3) & (o3 <= o2) & (c1 <= o2) & (o2 <= o1) & (c1 < o1) & (c2 < o2)
            & (c3 < o3) & (c4 > o1) & (c4 > o4) & (o4 < c3))
    return _padded(c, 4, up, down)


def on_neck_rule(c):
    (o1, h1, l1, c1), (o2, _, _, c2) = _bars(c, 2)
    r1 = h1 - l1
    ok = (r1 > 0) & (o1 > c1) & (o1 - c1 >= r1 / 2) & (c2 > o2) & (o2 < l1) & (_abs(c2 - l1) <= r1 / 20)
    return -_padded(c, 2, ok)


def tasuki_gap_rule(c):
    (o1, _, _, c1), (o2, _, _, c2), (o3, _, _, c3) = _bars(c, 3)
    up = (c1 > o1) & (c2 > o2) & (o2 > c1) & (c3 < o3) & (o3 > o2) & (o3 < c2) & (c3 > c1) & (c3 < o2)
    down = (c1 < o1) & (c2 < o2) & (o2 < c1) & (c3 > o3) & (o3 < o2) & (o3 > c2) & (c3 < c1) & (c3 > o2)
    return _padded(c, 3, up, down)


def ladder_bottom_rule(c):
    (o1, _, _, c1), (o2, _, _, c2), (o3, _, _, c3), (o4, h4, _, c4), (o5, _, _, c5) = _bars(c, 5)
    ok = ((o1 > c1) & (o2 > c2) & (o3 > c3) & (o1 > o2) & (o2 > o3) & (c1 > c2) & (c2 > c3) & (o4 > c4)
          & (h4 > o4) & (c5 > o5) & (o5 > o4) & (c5 > h4))
    return _padded(c, 5, ok)


def evening_doji_star_rule(c):
    (o1, h1, l1, c1), (o2, h2, l2, c2), (o3, _, _, c3) = _bars(c, 3)
    r1, r2 = h1 - l1, h2 - l2
    ok = ((r1 > 0) & (r2 > 0) & (c1 - o1 >= r1 / 2) & (_abs(c2 - o2) <= r2 / 10) & (_min(o2, c2) > _max(o3, c3))
          & (o3 > c3) & (_min(o2, c2) > c1) & (c3 < c1 - (c1 - o1) * 3 / 10))
    return -_padded(c, 3, ok)


def three_stars_in_south_rule(c):
    (o1, h1, l1, c1), (o2, h2, l2, c2), (o3, h3, l3, c3) = _bars(c, 3)
    allowance = _max(_abs(h3), _abs(l3)) / 1000
    ok = ((l3 > l2) & (h3 < h2) & (c3 - l3 <= allowance) & (o1 - c1 > o2 - c2) & (c2 > c1) & (l2 > l1) & (o2 >= c1)
          & (o1 >= o2) & (c1 - l1 >= o1 - c1) & (o3 > c3) & (o1 > c1) & (o2 > c2) & (h3 - o3 <= allowance))
    return _padded(c, 3, ok)


def rule_reason(text, rule):
    return Reason(text + "; ta-lib's rule answers otherwise (a plain formula of ours's rule gives ours's answer on "
                  "these rows)",
                  lambda c: rule(c) == c.ours())


PATTERN_REASONS = {
    "Engulfing": [Reason("the first candle has no body (open = close): it has no colour, and ours's rule needs a "
                         "black or a white first body",
                         lambda c: previous(c.col("open")) == previous(c.col("close")))],
}
# Where the two rules part on the candles themselves: ours's rule, as its definition gives it, tried last.
PATTERN_RULES = {
    "LongLine": rule_reason("another rule: ours scores a candle whose range exceeds the mean range of the five "
                            "before it and whose body is at least half its range", line_rule(True)),
    "ShortLine": rule_reason("another rule: ours scores a candle whose range is below the mean range of the five "
                             "before it and whose body is at least half its range", line_rule(False)),
    "LongLeggedDoji": rule_reason("another rule: ours scores a doji (a body of at most a tenth of the range) whose "
                                  "shadows are each at least 0.3 of its range", long_legged_rule),
    "HighWave": rule_reason("another rule: ours scores a candle whose shadows are each at least 0.4 of its range, "
                            "whatever its body", high_wave_rule),
    "Harami": rule_reason("another rule: ours asks for a shorter body of the other colour inside the first body, its "
                          "ends included", harami_rule),
    "HaramiCross": rule_reason("another rule: ours asks for a doji (a body of at most a tenth of the range) inside "
                               "the body of a bar that is no doji, its ends included", harami_cross_rule),
    "HomingPigeon": rule_reason("another rule: ours asks for a shorter black body inside the black body before it, "
                                "its ends included", homing_pigeon_rule),
    "ThreeInside": rule_reason("another rule: ours asks for a harami of bodies (a shorter body of the other colour "
                               "inside the first, its ends included) and a third bar of the second's colour closing "
                               "beyond the first bar's open", three_inside_rule),
    "ThreeOutside": rule_reason("another rule: ours asks for an engulfing of bodies (a longer body of the other "
                                "colour covering the first, its ends included) and a third bar of the second's colour "
                                "closing beyond the second bar's close", three_outside_rule),
    "ThreeLineStrike": rule_reason("another rule: ours asks for three bars of one colour with closes in step, "
                                   "each opening inside the body before it, its ends included, then a bar of the "
                                   "other colour opening beyond the third close and closing beyond the first open",
                                   three_line_strike_rule),
    "OnNeck": rule_reason("another rule: ours asks for a black first body of at least half its range and a white "
                          "bar opening below the first low and closing within 5 % of the first range of it",
                          on_neck_rule),
    "TasukiGap": rule_reason("another rule: ours asks for two bars of one colour with a gap between their bodies, "
                             "then a bar of the other colour opening strictly inside the second body and closing "
                             "strictly inside the gap", tasuki_gap_rule),
    "LadderBottom": rule_reason("another rule: ours asks for three black bars with opens and closes falling, a "
                                "black fourth bar with an upper shadow and a white fifth bar opening above the fourth "
                                "open and closing above the fourth high, no size of a body or a shadow tested",
                                ladder_bottom_rule),
    "EveningDojiStar": rule_reason("another rule: ours asks for a white first body of at least half its range, a "
                                   "doji (a body of at most a tenth of the range) whose body lies above the first "
                                   "close and a black third bar below the doji's body closing more than 0.3 of the "
                                   "first body below the first close", evening_doji_star_rule),
    "ThreeStarsInSouth": rule_reason("another rule: ours asks for a black bar with a lower shadow at least as long "
                                     "as its body, a shorter black body opening inside it with a higher close and "
                                     "low, and a black bar inside the second range whose shadows are each at most "
                                     "0.001 of its price", three_stars_in_south_rule),
    "ThreeSoldiersOrCrows": rule_reason("another rule: ours asks only for three bars of one colour with closes in "
                                        "step, each opening inside the body before it, its ends included",
                                        soldiers_rule),
}
