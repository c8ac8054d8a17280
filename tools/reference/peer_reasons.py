"""Why rows part: a Reason is a sentence in our class's terms and the condition
that says so on a row, tested on a Case (the candles, both sides' columns and
their comparison); explain gives each parting row to the first reason that
holds on it. Here are the conditions reasons are made of, the reasons of the
rows (REASONS), and the references they test ours against.
"""
from __future__ import annotations

import dataclasses
import math

import peer_exact as exact
from peer_compare import TOLERANCE, _np, combine, compare, errors, order, spans_of
from peer_inputs import BURN_IN, burned_in
from peer_rows import FEED, Row, _our_output_names, our_columns, run_columns, talib_columns


class Case:
    """What a reason's test reads on one input: the candles, both sides'
    compared columns (ours as answered, the peer's once mapped) and their
    comparison. `todo` holds the parting rows no reason before has covered,
    so that a costly test may look at those rows only."""

    def __init__(self, row, data, columns, comparison, names):
        self.row, self.data, self.comparison, self.names = row, data, comparison, names
        self.n = comparison.rows
        self.a = [c[0] for c in columns]
        self.b = [c[1] for c in columns]
        self.todo = None
        self._cols, self._ours = {}, {}

    def col(self, name):
        if name not in self._cols:
            self._cols[name] = _np().asarray(self.data[name], dtype=float)
        return self._cols[name]

    def arg(self, name):
        """Our class's argument `name`: as the row gives it, else its default."""
        if name in self.row.ours:
            return self.row.ours[name]
        import inspect
        import brenzo
        return inspect.signature(getattr(brenzo, self.row.cls)).parameters[name].default

    def ours(self, name=None):
        return self.a[0 if name is None else self.names.index(name)]

    def theirs(self, name=None):
        return self.b[0 if name is None else self.names.index(name)]

    def of(self, cls, column=0, **args):
        """Another class of ours on this input (column by index or name)."""
        key = (cls, column, tuple(sorted(args.items())))
        if key not in self._ours:
            cols, _ = our_columns(cls, args, self.data, {})
            names = list(_our_output_names(cls) or ["value"])
            self._ours[key] = cols[column if isinstance(column, int) else names.index(column)]
        return self._ours[key]


@dataclasses.dataclass
class Reason:
    """Why rows part, in the terms of our class's definition, and the
    condition that says so on a row: `test` answers, for a Case, the rows
    where the condition holds (a bool per row). With `spans`, the test is
    read on the first row of each span and covers the whole span: a cause
    that parts the lines there and whose effect lasts until they meet; with
    `spans="from"` it covers each span from its first row where the test
    holds to its end. `text` may be a function of [(Case, covered rows)] per
    input, for a sentence that gives what the covered rows show. A reason
    that is a `fault` of ours says where and why ours is off, but explains
    nothing: its rows count as not explained, and once ours is mended it
    covers no row and leaves the page."""
    text: object
    test: object
    spans: object = False        # True: from each span's first row; "from": from its first row where the test holds
    fault: bool = False          # a fault of ours: its rows are not explained


@dataclasses.dataclass
class Why:
    parting: object                # bool per row: the rows that part
    covered: list                  # per reason: the parting rows it covers (the first reason that holds wins)
    left: object                   # the parting rows no reason covers
    faults: object = None          # the parting rows a fault of ours covers

    @property
    def unexplained(self):
        """The parting rows that nothing explains: those no reason covers, and those of a fault of ours."""
        return self.left if self.faults is None else self.left | self.faults


def explain(case: Case, reasons) -> Why:
    np = _np()
    comparison = case.comparison
    parting = comparison.err >= TOLERANCE
    left = parting.copy()
    covered = []
    for reason in reasons:
        if not left.any():
            covered.append(np.zeros(case.n, dtype=bool))
            continue
        case.todo = left.copy()
        holds = np.asarray(reason.test(case), dtype=bool)
        if reason.spans:
            whole = np.zeros(case.n, dtype=bool)
            for s in comparison.spans:
                if reason.spans == "from":
                    at = np.flatnonzero(holds[s.first:s.last + 1])
                    if len(at):
                        whole[s.first + int(at[0]):s.last + 1] = True
                elif holds[s.first]:
                    whole[s.first:s.last + 1] = True
            holds = whole
        covered.append(left & holds)
        left &= ~holds
    case.todo = None
    faults = np.zeros(case.n, dtype=bool)
    for reason, rows in zip(reasons, covered):
        if reason.fault:
            faults |= rows
    return Why(parting, covered, left, faults)


# The conditions reasons are made of: arrays of a bool per row.


def window_all(mask, n):
    """True where the last `n` rows (this one included) all hold."""
    np = _np()
    n = int(n)
    fails = np.concatenate([[0], np.cumsum(~np.asarray(mask, dtype=bool))])
    out = np.zeros(len(mask), dtype=bool)
    if n <= len(mask):
        out[n - 1:] = fails[n:] == fails[:-n]
    return out


def window_any(mask, n):
    """True where any of the last `n` rows (this one included) holds."""
    np = _np()
    n = int(n)
    hits = np.concatenate([[0], np.cumsum(np.asarray(mask, dtype=bool))])
    out = np.zeros(len(mask), dtype=bool)
    out[:n - 1] = hits[1:n] > 0
    out[n - 1:] = hits[n:] > hits[:-n]
    return out


def window_max(x, n):
    np = _np()
    n = int(n)
    out = np.full(len(x), np.nan)
    if n <= len(x):
        out[n - 1:] = np.lib.stride_tricks.sliding_window_view(x, n).max(axis=1)
    return out


def window_min(x, n):
    return -window_max(-_np().asarray(x), n)


def previous(x, fill=math.nan):
    np = _np()
    return np.concatenate([[fill], np.asarray(x, dtype=float)[:-1]])


def one_price(c: Case):
    """open = high = low = close."""
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return (o == h) & (h == lo) & (lo == cl)


def flat_range(c: Case, n):
    """The last `n` bars' highest high equals their lowest low."""
    return window_max(c.col("high"), n) == window_min(c.col("low"), n)


def no_volume(c: Case, n):
    return window_all(c.col("volume") == 0.0, n)


def near(x, value, tol=0.0):
    np = _np()
    with np.errstate(invalid="ignore"):
        return np.abs(np.asarray(x) - value) <= tol


def from_the_start(c: Case, ticked=False):
    """The rows of a start difference: parting rows where the two sides, fed
    the same input after a burn-in of the walk (both starts long forgotten),
    agree; taken from the first stretch of parting rows (joined by the gap
    rule alone) and from the stretches after it, in order, up to the first
    one where fewer than half of its parting rows agree so (a stretch with a
    cause of its own). With `ticked`, that input is in whole ticks of the
    input's grid (nothing to round in the moves either)."""
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    err = c.comparison.err
    groups = spans_of(err, c.comparison.start, jumps=False)
    if not groups:
        return out
    fed = burned_in(c.data)
    if ticked:
        tick = grid_of(c.data)
        if tick is None:
            return out
        fed = in_whole_ticks(fed, tick)
    columns, _, _, _ = run_columns(c.row, fed)
    later = combine([compare(o[3][BURN_IN:], o[4][BURN_IN:]) for o in columns])
    for k, g in enumerate(groups):
        parting = err[g.first:g.last + 1] >= TOLERANCE
        agree = parting & (later.err[g.first:g.last + 1] < TOLERANCE)
        if k and 2 * agree.sum() < parting.sum():
            break
        out[g.first:g.last + 1] = agree
    return out


def seed(text):
    return Reason(text + f" (fed the same input after {BURN_IN:,} bars of the walk, the two agree on these rows)",
                  from_the_start)


SEED_EMA = seed("the seed: ours seeds each exponential average with the mean of its own first `period` inputs")
SEED_ATR = seed("the seed: ours seeds the Wilder average with the mean of the first `period` true ranges, the first "
                "bar's (no previous close) being its high − low")
SEED_DM = seed("the seed: ours seeds the Wilder smoothing with the plain sums of the movements and true ranges of "
               "the first `period` bars after the first one (the first bar's range never enters)")
# The price grids of the inputs: cents (the walk, the rough input), the thin
# market's 0.05 and the coin's 1e-8.
GRIDS = (0.05, 0.01, 1e-8)


def grid_of(data):
    """The coarsest grid on which every price of the input is a whole number of ticks, or None."""
    prices = [v for k in ("open", "high", "low", "close") for v in data[k]]
    for tick in GRIDS:
        if all(abs(v / tick - round(v / tick)) <= 1e-6 for v in prices):
            return tick
    return None


def in_whole_ticks(data, tick):
    """The input with its prices counted in ticks: whole numbers, exact in binary, so that two moves equal as
    decimals are equal as doubles too."""
    from peer_inputs import data_columns
    cols = {k: [float(round(v / tick)) for v in data[k]] for k in ("open", "high", "low", "close")}
    cols.update({k: list(data[k]) for k in ("volume", "timestamp")})
    return data_columns(cols)


def dm_ties(in_price_units=False):
    """Rows where ours agrees with the peer fed the prices in whole ticks (its price-unit outputs counted back in
    prices): the peer decides the directional movements on doubles, where moves equal as decimals round apart,
    and whole ticks leave it nothing to round."""
    def test(c):
        np = _np()
        tick = grid_of(c.data)
        if tick is None:
            return np.zeros(c.n, dtype=bool)
        columns, _, _, _ = run_columns(c.row, in_whole_ticks(c.data, tick))
        unit = tick if in_price_units else 1.0
        return combine([compare(a, o[4] * unit) for a, o in zip(c.a, columns)]).err < TOLERANCE
    return test


DM_TIES_TEXT = ("directional-movement ties: ours takes the up move (high − previous high) and the down move "
                "(previous low − low) as the decimals the prices write, so that two moves equal as decimals are a "
                "tie and neither side moves; the peer compares them as doubles, where such moves round apart by a "
                "few units in the last place, and the Wilder sums carry the difference on (the peer fed the prices "
                "in whole ticks, exact in binary, agrees with ours on these rows)")
DM_TIES = Reason(DM_TIES_TEXT, dm_ties())
DM_TIES_PRICE = Reason(DM_TIES_TEXT, dm_ties(in_price_units=True))
DM_SEED_AND_TIES = Reason(
    "the seed and the ties together: on these rows both part the lines, so that neither the input after the "
    "burn-in nor the prices in whole ticks alone bring the two sides together (fed the prices in whole ticks "
    f"after {BURN_IN:,} bars of the walk, the two agree on these rows)",
    lambda c: from_the_start(c, ticked=True))


SEED_HT = seed("the start of the Hilbert-transform recursions: ours runs them from the first input with zeroed "
               "history; the peer starts otherwise")


def held(c: Case, n):
    """The close unchanged over the last `n` bars (n − 1 changes of 0): a halt or a held close."""
    cl = c.col("close")
    return window_all(cl == previous(cl), n - 1)


def peer_column(c: Case, func, column=0):
    """A ta-lib function of the close on this input (column by index or name)."""
    key = ("ta-lib", func, column)
    if key not in c._ours:
        cols, names, _ = talib_columns(func, {}, c.data)
        c._ours[key] = cols[column if isinstance(column, int) else names.index(column)]
    return c._ours[key]


HT_RESIDUE_ROWS = 20


def ht_residues(c: Case):
    """Rows where a Hilbert component (HT_PHASOR's in-phase or quadrature
    line) is a rounding residue that the two sides round apart: within 1e-12
    of the price on both sides, and not equal."""
    np = _np()
    bound = 1e-12 * np.abs(c.col("close"))
    out = np.zeros(c.n, dtype=bool)
    for name in ("inphase", "quadrature"):
        ours, theirs = c.of("HT_PHASOR", name), peer_column(c, "HT_PHASOR", name)
        with np.errstate(invalid="ignore"):
            out |= (np.abs(ours) <= bound) & (np.abs(theirs) <= bound) & (ours != theirs)
    return out


def ht_parts(c: Case):
    """Rows where ours and ta-lib's dominant cycle (HT_DCPERIOD) or its phase (HT_DCPHASE) part, and a reason of
    that class's row explains it: a parting that nothing explains there (a fault of ours) explains nothing here
    either."""
    out = _np().zeros(c.n, dtype=bool)
    for cls, func in (("HilbertDominantCycle", "HT_DCPERIOD"), ("HT_DCPHASE", "HT_DCPHASE")):
        ours, theirs = c.of(cls), peer_column(c, func)
        row = Row(cls, "ta-lib", (func,), {}, {})
        case = Case(row, c.data, [(ours, theirs)], compare(ours, theirs), ["value"])
        why = explain(case, REASONS[(cls, "ta-lib")])
        out |= why.parting & ~why.unexplained
    return out


HT_FLAT = Reason("inside a halt or a held close (the close unchanged for at least the last 4 bars): over a constant "
                 "price the sums of the transform are rounding residues, and the period and the phase are ratios of "
                 "them", lambda c: held(c, 4), spans=True)
HT_AFTER = Reason(f"within {HT_RESIDUE_ROWS} bars after a bar where a Hilbert component is a rounding residue "
                  "(within 1e-12 of the price) that the two sides round apart: the period that scales the "
                  "components, and the phase, are ratios of those residues", 
                  lambda c: window_any(ht_residues(c), HT_RESIDUE_ROWS + 1), spans=True)
# The trend mode holds the bars since the sines last crossed against half the smoothed period (at most 25): a
# crossing one bar apart still decides 25 bars on.
HT_DECIDES_BARS = 25
HT_DECIDES = Reason("the trend mode decides on the dominant cycle's period and phase of the last bars, and on these "
                    f"rows or within the {HT_DECIDES_BARS} bars before them (the bars since the sine and the lead "
                    "sine crossed are held against half the smoothed period, at most 25) ours and ta-lib's "
                    "(HT_DCPERIOD or HT_DCPHASE) part, for a reason given on their rows",
                    lambda c: window_any(ht_parts(c), HT_DECIDES_BARS + 1))
HT = [SEED_HT, HT_FLAT, HT_AFTER]


def phase_branch(c: Case):
    """Rows where ours's phase is 360 / the smoothed period plus a multiple of 180 (the definition's 0 or 180
    degrees, for a cosine sum within 1e-5 of the mean smoothed price of 0) and ta-lib's, apart from it, lies within
    1 degree of it or of it ± 180: ta-lib took the arctangent of the ratio of the sums there."""
    np = _np()
    ours, sp, theirs = c.of("HT_DCPHASE"), c.of("HilbertDominantCycle"), peer_column(c, "HT_DCPHASE")
    with np.errstate(invalid="ignore", divide="ignore"):
        r = np.mod(ours - 360.0 / sp, 180.0)
        branch = np.minimum(r, 180.0 - r) <= 1e-9
        d = np.mod(theirs - ours, 180.0)
        near = np.minimum(d, 180.0 - d) < 1.0
    return branch & near & (np.abs(theirs - ours) > 1e-9)


HT_BRANCH = Reason("a cosine sum of the phase (the smoothed prices against the cosines of one period) within 1e-5 of "
                   "the mean smoothed price of zero: ours takes the definition's 0 or 180 degrees there, by the sign "
                   "of the sine sum, and 180 more where the cosine sum is negative, so that its phase is "
                   "360 / the smoothed period plus a multiple of 180 on these rows; ta-lib takes the arctangent of "
                   "the ratio of the sums, near ±90 degrees, and lies within 1 degree of ours, or of ours ± 180 "
                   "where the cosine sum is negative", phase_branch)


# The chain's rounding gathers over its recursions: ours lies within this of the exact chain (relative, as the
# page's errors), a hundredth of the tolerance.
HT_OURS_EXACT = 1e-11


def ht_exact(sine=False):
    """Rows where ours is within HT_OURS_EXACT of the phase (or its sine) of the Hilbert chain at 50 digits, each
    input the rational its double is, and ta-lib is PEER_OFF or more off it, both measured as the page's errors."""
    def test(c):
        import hilbert_exact
        np = _np()
        out = np.zeros(c.n, dtype=bool)
        rows = set(int(r) for r in np.flatnonzero(c.todo))
        if not rows:
            return out
        a, b = c.ours(), c.theirs()
        both = np.isfinite(a) & np.isfinite(b)
        scale = float(np.mean(np.abs(b[both]))) if both.any() else 1.0
        for r, p in enumerate(hilbert_exact.phases(c.col("close"), rows)):
            if p is None or not (math.isfinite(a[r]) and math.isfinite(b[r])):
                continue
            x = float(p.degrees)
            if sine:
                x = math.sin(x * 0.017453292519943295)
            den = max(abs(x), abs(a[r]), abs(b[r]), scale)
            out[r] = abs(a[r] - x) / den <= HT_OURS_EXACT and abs(b[r] - x) / den >= PEER_OFF
        return out
    return test


HT_EXACT_TEXT = ("ta-lib's rounding: the Hilbert chain at 50 digits (each input the rational its double is, the "
                 "constants the decimals they are written as) gives ours's answer to within 1e-11 and ta-lib's "
                 "off it by 1e-9 or more")
HT_PHASE = HT + [HT_BRANCH, Reason(HT_EXACT_TEXT, ht_exact())]
HT_SINE = HT + [HT_BRANCH, Reason(HT_EXACT_TEXT, ht_exact(sine=True))]


def phase_held(c: Case):
    """Rows where ours's in-phase part (HT_PHASOR's) is exactly 0 and ta-lib's is not: over a halt ours takes the
    part within rounding of its terms as 0, ta-lib keeps the residue."""
    np = _np()
    ours, theirs = c.of("HT_PHASOR", "inphase"), peer_column(c, "HT_PHASOR", "inphase")
    return (ours == 0.0) & np.isfinite(theirs) & (theirs != 0.0)


MAMA_PHASE = Reason("after a halt the in-phase part of the transform is exactly 0 for ours (its terms cancel, and "
                    "ours takes a part within rounding of them as 0), and ours holds the phase of the bar before, so "
                    "the phase change is none and the factor is the fast limit; ta-lib keeps a rounding residue there "
                    "and takes the arctangent of the quadrature part over it, ±90° while the quadrature part is "
                    "still a real value, and the averages part until the lines meet (ours's in-phase part is 0 and "
                    "ta-lib's is not on the first row of each span)", phase_held, spans="from")


def is_(x, value, rel=0.0):
    """x equals `value` (within `rel` of its magnitude); NaN never does."""
    np = _np()
    x = np.asarray(x, dtype=float)
    with np.errstate(invalid="ignore"):
        return np.abs(x - value) <= rel * abs(value)


def same_as_before(x):
    """x equals its value on the row before: a side that holds its last answer."""
    np = _np()
    x = np.asarray(x, dtype=float)
    return x == previous(x)


def hlc_exact(c: Case):
    """high + low + close as written, exactly: three times the typical price."""
    return exact.written_sum(c.col("high"), c.col("low"), c.col("close"))


def equal_to_previous(values):
    """Each value equals the one before it (None never does)."""
    np = _np()
    out = np.zeros(len(values), dtype=bool)
    out[1:] = [a is not None and a == b for a, b in zip(values[1:], values[:-1])]
    return out


def equal_typical(c: Case, n):
    """The last `n` bars' typical prices are equal in exact arithmetic (of the prices as written)."""
    return window_all(equal_to_previous(hlc_exact(c)), n - 1)


def no_true_range(c: Case):
    """A bar whose high and low equal the close before it: a true range of 0."""
    h, lo, pc = c.col("high"), c.col("low"), previous(c.col("close"))
    return (h == lo) & (lo == pc)


def stopped(peer, at, exc):
    """The rows from where the peer raised: it answers nothing after it."""
    def test(c):
        out = ~_np().isfinite(c.theirs())
        out[:at] = False
        return out
    return Reason(f"{peer} raises {exc} on row {at} and answers nothing after it", test)


def stoch_flat(peer, value):
    def test(c):
        flat = flat_range(c, c.arg("k_period")) & is_(c.ours("k"), 50.0) & is_(c.theirs("k"), value)
        return window_any(flat, c.arg("d_period"))
    return Reason("a window without range (the last `k_period` bars' highest high equals their lowest low), where "
                  f"ours answers %K = 50.0, its rule for such a window, and {peer} {value:g}; %D averages the last "
                  "`d_period` %K values", test)


def willr_flat(peer, value=None):
    def test(c):
        out = flat_range(c, c.arg("period")) & is_(c.ours(), -50.0)
        return out & (same_as_before(c.theirs()) if value is None else is_(c.theirs(), value))
    said = "holds the answer of the bar before" if value is None else f"{value:g}"
    return Reason("a window without range (the last `period` bars' highest high equals their lowest low), where ours "
                  f"answers −50.0, its rule for such a window, and {peer} {said}", test)


def cci_exact(peer):
    return Reason("a window of equal typical prices (in exact arithmetic), where ours answers 0.0 and "
                  f"{peer} ±66.67 (±1 / 0.015), which the exact data do not give",
                  lambda c: equal_typical(c, c.arg("period")) & is_(c.ours(), 0.0)
                  & is_(_np().abs(c.theirs()), 1.0 / 0.015, 1e-9))


def stochrsi_flat(peer, value=None):
    def test(c):
        out = held(c, c.arg("stoch_period")) & is_(c.ours(), 50.0)
        return out & (is_(c.theirs(), value) if value is not None else ~is_(c.theirs(), 50.0))
    said = f"{value:g}" if value is not None else "other values"
    return Reason("a window of RSI values that only rounding parts (the close unchanged over the last `stoch_period` bars, where both "
                  "Wilder averages shrink by the same factor and the RSI holds its value to its last bits), where ours "
                  f"answers 50.0, its rule for a window without range, and {peer} {said}", test)


STOCHRSI_NOISE = Reason("a window of RSI values that only rounding parts (the close unchanged over the last `stoch_period` bars), where "
                        "ours answers neither 50.0 nor the exact data's value: the RSI values it holds part by the "
                        "rounding of the two shrinking averages, and it answers the quotient of that noise",
                        lambda c: held(c, c.arg("stoch_period")) & ~is_(c.ours(), 50.0), fault=True)


def uo_exact(c: Case, flat_score):
    """The ultimate oscillator on the exact data: a window whose true ranges sum to 0 scores `flat_score`."""
    return exact.ultimate(c.col("high"), c.col("low"), c.col("close"),
                          ((c.arg("short"), 4), (c.arg("mid"), 2), (c.arg("long"), 1)), flat_score)


def uo_flat_window(c: Case):
    """One of the three windows has no true range."""
    return _np().logical_or.reduce([window_all(no_true_range(c), c.arg(k)) for k in ("short", "mid", "long")])


def uo_flat(peer, value):
    if value == "holds":
        theirs, said = peer_answers(peer, value)
    else:
        theirs = lambda c: near(c.theirs(), uo_exact(c, value), 1e-9 * 100.0)  # noqa: E731
        said = f"{peer} scores it {value:g} (within 1e-9 of the exact data's value so scored)"

    def test(c):
        return uo_flat_window(c) & near(c.ours(), uo_exact(c, 0.5), 1e-9 * 100.0) & theirs(c)
    return Reason("a window without true range (every bar's high and low at the close before it): ours scores it "
                  "0.5, its rule for such a window (within 1e-9 of the exact data's value so scored), and "
                  f"{said}", test)


def vwma_plain(peer, value=None):
    def test(c):
        n = c.arg("period")
        mean = exact.window_mean(c.col("close"), n)
        out = no_volume(c, n) & near(c.ours(), mean, 1e-11 * _np().abs(mean))
        return out & (~_np().isfinite(c.theirs()) if value is None else is_(c.theirs(), value))
    said = "nothing" if value is None else f"{value:g}"
    return Reason("a window without volume, where ours answers the plain mean of the window's closes, its rule for "
                  f"a volume sum of 0, and {peer} {said}", test)


def mfi_exact_tp(c: Case):
    """Typical prices equal to the bar before's in exact arithmetic (of the prices as written)."""
    return equal_to_previous(hlc_exact(c))


def mfi_computed_tp(c: Case):
    h, lo, cl = c.col("high"), c.col("low"), c.col("close")
    return ((h + lo) + cl) / 3.0


MFI_NO_FLOW = Reason("a window without money flow (every bar's typical price, in exact arithmetic, equal to the one "
                     "before it, or its volume 0), where ours answers 50.0, its rule for no flow, and ta-lib 0.0",
                     lambda c: window_all(mfi_exact_tp(c) | (c.col("volume") == 0.0), c.arg("period"))
                     & is_(c.ours(), 50.0) & is_(c.theirs(), 0.0))
def mfi_reference(c: Case, rises, falls):
    """The money flow index with the rises and falls of the typical price given (a bool per bar): 100 × the
    window's rising flow over its rising and falling flow, the flow ((high + low) + close) / 3 × volume; 50.0
    for a window without flow."""
    np = _np()
    n = c.arg("period")
    flow = mfi_computed_tp(c) * c.col("volume")
    up = np.convolve(np.where(rises, flow, 0.0), np.ones(n))[:c.n]
    down = np.convolve(np.where(falls, flow, 0.0), np.ones(n))[:c.n]
    with np.errstate(invalid="ignore", divide="ignore"):
        out = np.where(up + down == 0.0, 50.0, 100.0 * up / (up + down))
    out[:n] = np.nan
    return out


def mfi_rounds_apart(c: Case):
    """Rows where ours follows the money flow index whose rises and falls are told on the typical prices as
    computed, and not the one that tells them on the exact data (ties as written counting neither)."""
    tp = mfi_computed_tp(c)
    tie = mfi_exact_tp(c)
    computed = mfi_reference(c, tp > previous(tp), tp < previous(tp))
    exact_ties = mfi_reference(c, (tp > previous(tp)) & ~tie, (tp < previous(tp)) & ~tie)
    return (errors(c.ours(), computed)[1] < FOLLOWS) & (errors(c.ours(), exact_ties)[1] >= FOLLOWS)


MFI_ROUNDS_APART = Reason("typical prices that are equal in exact arithmetic and round apart as ours computes them, "
                          "((high + low) + close) / 3: ours counts a bar of the window as a rise or a fall (its flow "
                          "positive or negative) where the exact data have neither (ours follows a plain formula "
                          "that does so, and not the one that counts such a tie as neither, on these rows)",
                          mfi_rounds_apart, fault=True)

MARKETFI_QUIET = Reason("a bar without volume, where ours answers nothing (NaN in `batch`), its rule for it, and "
                        "ta-lib 0.0", lambda c: (c.col("volume") == 0.0) & ~_np().isfinite(c.ours())
                        & is_(c.theirs(), 0.0))


def rs_zero_terms(c: Case, n):
    """The last `n` bars' Rogers-Satchell terms are all exactly 0: each bar's high and low at its open or its close."""
    o, h, lo, cl = (c.col(k) for k in ("open", "high", "low", "close"))
    return window_all(((h == o) | (h == cl)) & ((lo == o) | (lo == cl)), n)


RS_WINDOW = ("a window whose terms are all exactly 0 (each bar's high and low at its open or its close, as on one-price "
             "bars)")
RS_HOLDS = Reason(RS_WINDOW + ", where ours answers 0.0 and talipp holds the answer of the bar before",
                  lambda c: rs_zero_terms(c, c.arg("period")) & is_(c.ours(), 0.0) & same_as_before(c.theirs()))


def unchanged_so_far(c: Case):
    """Every close so far equals the first."""
    cl = c.col("close")
    return _np().logical_and.accumulate(cl == cl[0])


RSI_UNCHANGED = Reason("no change yet (every close so far the same): both Wilder averages are 0, where ours answers "
                       "50.0, its rule for it, and talipp 100.0",
                       lambda c: unchanged_so_far(c) & is_(c.ours(), 50.0) & is_(c.theirs(), 100.0))

KAMA_HELD = Reason("from a bar where the close has not changed over the last `er_period` + 1 bars: the window's "
                   "volatility is 0, and ours takes an efficiency ratio of 0 there (the slowest constant); the "
                   "averages then stay apart until the difference dies out",
                   lambda c: held(c, c.arg("er_period") + 1), spans="from")

KVO_TIE = Reason("from a bar whose high + low + close equals the bar before's (in exact arithmetic or as computed): "
                 "ours keeps the stored trend and adds the bar's range to the cumulative range (its rule for an "
                 "unchanged high + low + close), and the lines part until the difference dies out",
                 lambda c: equal_to_previous(hlc_exact(c)) | (lambda t: t == previous(t))(
                     (c.col("high") + c.col("low")) + c.col("close")), spans="from")

VORTEX_FLAT = Reason("a window without true range (every bar's high and low at the close before it), where ours "
                     "answers (0.0, 0.0), its rule for a true-range sum of 0, and talipp nothing, from there on",
                     lambda c: _np().maximum.accumulate(window_all(no_true_range(c), c.arg("period"))
                                                        & is_(c.ours("plus"), 0.0))
                     & ~_np().isfinite(c.theirs("plus")))

BOP_ONE_PRICE = Reason("a one-price bar (no range), where ours answers 0.0, its rule for it, and talipp holds the "
                       "answer of the bar before",
                       lambda c: one_price(c) & is_(c.ours(), 0.0) & same_as_before(c.theirs()))


def peer_answers(peer, value):
    """What the peer answers on the rows, as a test of its column and a clause: a value, "holds" (the answer of
    the bar before) or None (anything else)."""
    if value == "holds":
        return (lambda c: same_as_before(c.theirs())), f"{peer} holds the answer of the bar before"
    if value is None:
        return (lambda c: _np().ones(c.n, dtype=bool)), f"{peer} another value"
    return (lambda c: is_(c.theirs(), value)), f"{peer} {value:g}"


def chop_flat(value):
    theirs, said = peer_answers("talipp", value)
    return Reason("a window without range (the last `period` bars' highest high equals their lowest low), where ours "
                  f"answers 100.0, its rule for such a window, and {said}",
                  lambda c: flat_range(c, c.arg("period")) & is_(c.ours(), 100.0) & theirs(c))


# Exact values of ours on a row, from the window's values as the rationals they are (peer_exact); None where the
# exact value is not a number (a window of equal values).

def _window(c: Case, name, r):
    """The last `period` values of column `name` up to row r; None before the first full window."""
    n = c.arg("period")
    return None if r < n - 1 else c.col(name)[r - n + 1:r + 1]


def exact_pearson(c: Case, r):
    xs, ys = _window(c, "high", r), _window(c, "low", r)
    return None if xs is None else exact.correlation(xs, ys)


def exact_cti(c: Case, r):
    xs = _window(c, "close", r)
    return None if xs is None else exact.correlation(xs, [float(k) for k in range(len(xs))])


def exact_percent_b(c: Case, r):
    xs = _window(c, "close", r)
    return None if xs is None else exact.percent_b(xs, c.arg("multiplier"))


EXACT = {"PearsonCorrelation": exact_pearson, "CTI": exact_cti, "PercentB": exact_percent_b}
OURS_EXACT = 1e-13               # ours within this of the exact value (relative, as the page's errors) ...
PEER_OFF = TOLERANCE             # ... and the peer this far off or more: the peer's rounding parts them


def rounding_errors(c: Case, rows):
    """(ours, the peer's) error against the exact value on each of `rows`, measured as the page's errors."""
    np = _np()
    exact = EXACT[c.row.cls]
    a, b = c.ours(), c.theirs()
    both = np.isfinite(a) & np.isfinite(b)
    scale = float(np.mean(np.abs(b[both]))) if both.any() else 1.0
    out = []
    for r in rows:
        x = exact(c, int(r))
        if x is None or not (math.isfinite(a[r]) and math.isfinite(b[r])):
            out.append((math.inf, 0.0))
            continue
        den = max(abs(x), abs(a[r]), abs(b[r]), scale)
        out.append((abs(a[r] - x) / den, abs(b[r] - x) / den))
    return out


def peer_rounds(c: Case):
    np = _np()
    out = np.zeros(c.n, dtype=bool)
    rows = np.flatnonzero(c.todo)
    for r, (ours, theirs) in zip(rows, rounding_errors(c, rows)):
        out[r] = ours <= OURS_EXACT and theirs >= PEER_OFF
    return out


def peer_rounds_text(found) -> str:
    """`found`: (Case, covered rows) per input."""
    np = _np()
    errs = [e for c, covered in found for e in rounding_errors(c, np.flatnonzero(covered))]
    peer = found[0][0].row.peer
    return (f"{peer}'s rounding: ours is off the exact value (the window's sums in exact arithmetic) by "
            f"{order(max(e[0] for e in errs))}, {peer} by {PEER_OFF:g} or more, {order(max(e[1] for e in errs))}")


PEER_ROUNDS = Reason(peer_rounds_text, peer_rounds)


# Plain references of our definitions, for the rows where the definitions of the two sides part: a reason then
# says what ours computes, and holds where a plain formula of that agrees with ours. Each answers a column of
# the input's length, NaN where it makes no claim.

FOLLOWS = 1e-10                  # ours within this of the plain formula (as the page's errors)


def follows(text, reference, column=None, within=FOLLOWS):
    def test(c):
        expected = reference(c)
        _, err = errors(c.ours(column), expected)
        return _np().isfinite(expected) & (err < within)
    return Reason(text + f" (a plain formula of it agrees with ours, to {within:g}, on these rows)", test)


def prices(c: Case):
    """What our class is fed as `prices`."""
    return c.col(c.row.feed.get("prices", FEED["prices"]))


def ema_reference(x, n):
    """The exponential average of the system: the mean of the first n values (after any leading NaN), then
    alpha = 2 / (n + 1)."""
    np = _np()
    x = np.asarray(x, dtype=float)
    out = np.full(len(x), np.nan)
    first = int(np.argmax(np.isfinite(x))) if np.isfinite(x).any() else len(x)
    alpha, value = 2.0 / (n + 1.0), None
    for i in range(first + n - 1, len(x)):
        value = float(np.sum(x[first:first + n])) / n if value is None else alpha * x[i] + (1.0 - alpha) * value
        out[i] = value
    return out


def alma_reference(c: Case):
    np = _np()
    n, offset, sigma = c.arg("period"), c.arg("offset"), c.arg("sigma")
    m, w = (n - 1.0) * offset, n / sigma
    weights = np.exp(-((np.arange(n) - m) ** 2) / (2.0 * w * w))
    weights /= weights.sum()
    out = np.full(c.n, np.nan)
    out[n - 1:] = np.lib.stride_tricks.sliding_window_view(prices(c), n) @ weights
    return out


def cmo_reference(c: Case):
    return exact.cmo(prices(c), c.arg("period"))


def kurtosis_reference(c: Case):
    return exact.kurtosis(prices(c), c.arg("period"))


def percent_rank_reference(c: Case):
    np = _np()
    n = c.arg("period")
    x = prices(c)
    out = np.full(c.n, np.nan)
    win = np.lib.stride_tricks.sliding_window_view(x, n)
    newest = win[:, -1:]
    out[n - 1:] = 100.0 * ((win < newest).sum(axis=1) + 0.5 * (win == newest).sum(axis=1)) / n
    return out


def mcginley_reference(c: Case):
    np = _np()
    n = c.arg("period")
    x = prices(c)
    out = np.full(c.n, np.nan)
    md = None
    for i in range(c.n):
        if md is None:
            if i + 1 == n:
                md = float(np.sum(x[:n])) / n
                out[i] = md
            continue
        if x[i] > 0 and md > 0:
            r = x[i] / md
            md = md + (x[i] - md) / (r ** 4 * (n * 0.6))
        out[i] = md
    return out


def zlema_reference(c: Case):
    np = _np()
    n = c.arg("period")
    lag = (n - 1) // 2
    x = prices(c)
    out = np.full(c.n, np.nan)
    out[lag:] = ema_reference(2.0 * x[lag:] - x[:c.n - lag], n)
    return out


def connors_reference(c: Case):
    import brenzo
    np = _np()
    x = prices(c)
    r1 = np.asarray(brenzo.RSI(c.arg("period_rsi")).batch(x), dtype=float)
    streak = np.zeros(c.n)
    for i in range(1, c.n):
        p = x[i - 1]
        streak[i] = max(streak[i - 1], 0.0) + 1.0 if x[i] > p else min(streak[i - 1], 0.0) - 1.0 if x[i] < p else 0.0
    r2 = np.full(c.n, np.nan)
    r2[1:] = np.asarray(brenzo.RSI(c.arg("period_streak")).batch(streak[1:]), dtype=float)
    k = c.arg("period_rank")
    ret = x[1:] / x[:-1] - 1.0
    rank = np.full(c.n, np.nan)
    win = np.lib.stride_tricks.sliding_window_view(ret, k)
    rank[k:] = 100.0 * (win < win[:, -1:]).sum(axis=1) / k
    return ((r1 + r2) + rank) / 3.0


def rvi_reference(c: Case):
    return exact.rvi(*(c.col(k) for k in ("open", "high", "low", "close")), c.arg("period"))


def frama_on_median(c: Case):
    np = _np()
    m = c.col("median")
    cols, _, _ = talib_columns("FRAMA", c.row.theirs, {"high": m, "low": m, "close": m, "open": m, "volume": m})
    return errors(c.ours(), cols[0])[1] < TOLERANCE


def flat_half(c: Case):
    """A half window of equal values, the newer or the older half of the last `period` values."""
    x = prices(c)
    half = c.arg("period") // 2
    newer = window_all(x == previous(x), half - 1)
    return newer | _shift(newer, half)


def _shift(mask, k):
    np = _np()
    out = np.zeros(len(mask), dtype=bool)
    out[k:] = mask[:-k]
    return out


FRAMA_FLAT_HALF = Reason("from a bar whose window has a half of equal values (that half without range): ours's rule "
                         "takes alpha = 0.01 there, the slowest, where ta-lib, fed the same values, moves otherwise; "
                         "the averages stay apart until the difference dies out", flat_half, spans="from")


def wavetrend_cancels(c: Case):
    """Rows of a halt (the typical price unchanged) where tp − esa, the channel's average esa recomputed here, has
    fallen below 1e-6 of the price."""
    np = _np()
    tp = (c.col("high") + c.col("low") + c.col("close")) / 3.0
    esa = ema_reference(tp, c.arg("channel_period"))
    with np.errstate(invalid="ignore"):
        return (tp == previous(tp)) & (np.abs(tp - esa) <= 1e-6 * np.abs(tp))


WAVETREND_CANCELS = Reason("from a bar of a halt where tp − esa (the typical price less its average) has fallen "
                           "below 1e-6 of the price: the subtraction cancels most of its digits, the channel index "
                           "is a ratio of what is left, and the lines part by its rounding until the difference dies "
                           "out", wavetrend_cancels, spans="from")


def fisher_clamped(c: Case):
    """Rows where our Fisher transform's smoothed value, recomputed here, lies beyond ±0.99."""
    np = _np()
    n = c.arg("period")
    x = prices(c)
    hi, lo = window_max(x, n), window_min(x, n)
    out = np.zeros(c.n, dtype=bool)
    m = 0.0
    for i in range(n - 1, c.n):
        v = 2.0 * (x[i] - lo[i]) / (hi[i] - lo[i]) - 1.0 if hi[i] > lo[i] else 0.0
        m = 0.33 * v + 0.67 * m
        out[i] = abs(m) > 0.99
        m = min(0.999, max(-0.999, m))
    return out


FISHER_CLAMP = Reason("from a bar where ours's smoothed value lies beyond ±0.99 (recomputed here): ours takes it as "
                      "it is, up to its clamp of ±0.999, where ta-lib answers otherwise, and the halving recursion "
                      "carries the difference until it dies out", fisher_clamped, spans="from")


def stc_reference(c: Case):
    """Two stochastic passes over `schaff_period` values of the MACD line (from our EMA, the same average),
    each smoothed towards its previous value by `factor`; a flat window's stochastic is 0.0; the answer clamped to
    [0, 100]."""
    np = _np()
    n, f = c.arg("schaff_period"), c.arg("factor")
    macd = c.of("EMA", period=c.arg("fast")) - c.of("EMA", period=c.arg("slow"))
    out = np.full(c.n, np.nan)
    win1, win2, k, d = [], [], None, None

    def stoch(v, w):
        hi, lo = max(w), min(w)
        return (v - lo) * 100.0 / (hi - lo) if hi > lo else 0.0

    for i in range(c.n):
        if not math.isfinite(macd[i]):
            continue
        win1 = (win1 + [macd[i]])[-n:]
        if len(win1) < n:
            continue
        s1 = stoch(macd[i], win1)
        k = s1 if k is None else (s1 - k) * f + k
        win2 = (win2 + [k])[-n:]
        if len(win2) < n:
            continue
        s2 = stoch(k, win2)
        d = s2 if d is None else (s2 - d) * f + d
        out[i] = min(100.0, max(0.0, d))
    return out


def ttm_reference(c: Case, column):
    """squeeze: 1.0 while the Bollinger band of `period` and `bb_mult` lies inside sma ± `kc_mult` × ATR, its ends
    included; momentum: the least-squares line's value at the newest bar through the window's closes less F, the
    mean of the sma and the midpoint of the window's highest high and lowest low."""
    np = _np()
    n = c.arg("period")
    bb = c.of("BollingerBands", "upper", period=n, multiplier=c.arg("bb_mult")), \
        c.of("BollingerBands", "lower", period=n, multiplier=c.arg("bb_mult"))
    sma = c.of("SMA", period=n)
    atr = c.of("ATR", period=n) * c.arg("kc_mult")
    if column == "squeeze":
        with np.errstate(invalid="ignore"):
            out = np.where((sma - atr <= bb[1]) & (bb[0] <= atr + sma), 1.0, 0.0)
        out[~np.isfinite(sma + atr + bb[0])] = np.nan
        return out
    cl = c.col("close")
    mid = (window_max(c.col("high"), n) + window_min(c.col("low"), n)) * 0.5
    f = (sma + mid) * 0.5
    out = np.full(c.n, np.nan)
    i = np.arange(n, dtype=float)
    for r in range(n - 1, c.n):
        if math.isfinite(f[r]):
            slope, intercept = np.polyfit(i, cl[r - n + 1:r + 1] - f[r], 1)
            out[r] = slope * (n - 1) + intercept
    return out


def ttm_follows(c: Case):
    out = None
    for column in ("squeeze", "momentum"):
        _, err = errors(c.ours(column), ttm_reference(c, column))
        ok = err < FOLLOWS * (1.0 if column == "squeeze" else 1e3)
        out = ok if out is None else out & ok
    return out


def adr_reference(c: Case):
    """The mean high − low range of up to `period` completed local days (the day in progress never in it)."""
    np = _np()
    day = (c.col("timestamp") + c.arg("utc_offset_minutes") * 60_000.0) // 86_400_000.0
    h, lo = c.col("high"), c.col("low")
    out = np.full(c.n, np.nan)
    ranges, hi_, lo_ = [], None, None
    for i in range(c.n):
        if i > 0 and day[i] != day[i - 1]:
            ranges = (ranges + [hi_ - lo_])[-c.arg("period"):]
            hi_, lo_ = h[i], lo[i]
        else:
            hi_ = h[i] if hi_ is None else max(hi_, h[i])
            lo_ = lo[i] if lo_ is None else min(lo_, lo[i])
        if ranges:
            out[i] = sum(ranges) / len(ranges)
    return out


def adr_both(c: Case):
    bars = exact.window_mean(c.col("high"), c.arg("period"), less=c.col("low"))
    return (errors(c.ours(), adr_reference(c))[1] < FOLLOWS) & (errors(c.theirs(), bars)[1] < FOLLOWS)


def trendline_reference(c: Case):
    np = _np()
    a = 2.0 / (c.arg("period") + 1.0)
    x = prices(c)
    out = np.zeros(c.n)
    for i in range(c.n):
        if i >= 6:
            out[i] = ((a - a * a / 4.0) * x[i] + 0.5 * a * a * x[i - 1] - (a - 0.75 * a * a) * x[i - 2]
                      + 2.0 * (1.0 - a) * out[i - 1] - (1.0 - a) ** 2 * out[i - 2])
        else:
            out[i] = (x[i] + 2.0 * x[max(i - 1, 0)] + x[max(i - 2, 0)]) / 4.0
    return out


def kvo_reference(c: Case, computed=False):
    """Klinger's volume force, volume × |2 × (range / cumulative range − 1)| × trend × 100, the range accumulated
    while the trend of high + low + close holds; the oscillator the fast less the slow average of it. The trend
    moves where high + low + close rises or falls in exact arithmetic (of the prices as written), or with
    `computed` where the sums as computed, (high + low) + close, do."""
    np = _np()
    h, lo, cl, v = c.col("high"), c.col("low"), c.col("close"), c.col("volume")
    sums = ((h + lo) + cl).tolist() if computed else hlc_exact(c)
    force = np.full(c.n, np.nan)
    trend, cm = 0, 0.0
    for i in range(1, c.n):
        hlc, prev = sums[i], sums[i - 1]
        t = 1 if hlc > prev else -1 if hlc < prev else trend
        rng = h[i] - lo[i]
        cm = cm + rng if (t == trend and trend != 0) else (h[i - 1] - lo[i - 1]) + rng
        trend = t
        force[i] = 0.0 if cm == 0 else t * abs(2.0 * (rng / cm - 1.0)) * v[i] * 100.0
    out = np.full(c.n, np.nan)
    out[1:] = ema_reference(force[1:], c.arg("fast")) - ema_reference(force[1:], c.arg("slow"))
    return out


def kvo_rounds_apart(c: Case):
    """Rows where ours follows the volume force whose trend is told on the sums as computed, and not the one
    told on the exact data."""
    return ((errors(c.ours(), kvo_reference(c, computed=True))[1] < FOLLOWS)
            & (errors(c.ours(), kvo_reference(c))[1] >= FOLLOWS))


KVO_ROUNDS_APART = Reason("a high + low + close equal to the bar before's in exact arithmetic that rounds apart as "
                          "ours computes it, (high + low) + close, or apart in exact arithmetic and equal as "
                          "computed: ours moves or keeps the trend as rounding decides (it follows a plain formula "
                          "that does so, and not the one on the exact data, on these rows)", kvo_rounds_apart,
                          fault=True)


def in_step(offset):
    """The peer's line is ours moved by `offset`: the definitions differ by a constant."""
    def test(c):
        np = _np()
        _, err = errors(c.ours() - offset(c), c.theirs())
        return err < FOLLOWS
    return test


OBV_START = Reason("the start value: ours does not count the first bar's volume (the line starts at 0), the peer "
                   "starts at the first volume, and the lines then move in step (ours less that volume is the peer "
                   "on these rows)", in_step(lambda c: -c.col("volume")[0]))
COG_LEVEL = Reason("the level: ours is (`period` + 1) / 2 − Σ(k + 1)·x / Σx, centred on zero; ta-lib's line lies "
                   "(`period` + 1) / 2 lower (on these rows exactly so, to 1e-10)",
                   in_step(lambda c: (c.arg("period") + 1) / 2.0))


def keltner_middle(c: Case):
    """ta-lib's middle line is the exponential average of the typical price."""
    np = _np()
    tp = (c.col("high") + c.col("low") + c.col("close")) / 3.0
    _, mid = errors(ema_reference(tp, c.arg("ema_period")), c.theirs("middle"))
    return mid < FOLLOWS


KELTNER_MIDDLE = Reason("the middle line: ours centres the channel on the exponential average of the close; ta-lib's "
                        "middle line is that of the typical price (an exponential average of it agrees with ta-lib's "
                        "middle line, to 1e-10, on these rows)", keltner_middle)


SEED_KAMA = seed("the seed: ours starts the average from the oldest price of the first window (`er_period` inputs "
                 "back)")

REASONS = {
    ("VIDYA", "ta-lib"): [seed("the seed: ours starts the average from the input itself, on the first input its "
                               "momentum oscillator answers (input `cmo_period` + 1)")],
    ("MACD", "ta-lib"): [seed("the seed: ours seeds each exponential average with the mean of its own first `period` "
                              "inputs; ta-lib's MACD starts otherwise")],
    ("MACDFIX", "ta-lib"): [seed("the seed: ours seeds each exponential average with the mean of its own first "
                                 "`period` inputs; ta-lib's MACDFIX starts otherwise")],
    ("ADX", "ta-lib"): [SEED_DM, DM_TIES, DM_SEED_AND_TIES], ("ADXR", "ta-lib"): [SEED_DM, DM_TIES, DM_SEED_AND_TIES],
    ("PLUS_DM", "ta-lib"): [SEED_DM, DM_TIES_PRICE, DM_SEED_AND_TIES],
    ("MINUS_DM", "ta-lib"): [SEED_DM, DM_TIES_PRICE, DM_SEED_AND_TIES],
    ("PLUS_DI", "ta-lib"): [SEED_DM, DM_TIES, DM_SEED_AND_TIES],
    ("MINUS_DI", "ta-lib"): [SEED_DM, DM_TIES, DM_SEED_AND_TIES],
    ("DX", "ta-lib"): [SEED_DM, DM_TIES, DM_SEED_AND_TIES],
    ("ADX", "talipp"): [seed("the seed of the average true range that divides the directional movement"), DM_TIES,
                        DM_SEED_AND_TIES],
    ("ATR", "ta-lib"): [SEED_ATR], ("NATR", "ta-lib"): [SEED_ATR], ("SuperTrend", "ta-lib"): [SEED_ATR],
    ("ChandeKrollStop", "ta-lib"): [SEED_ATR],
    ("SuperTrend", "talipp"): [seed("the start: ours begins long (direction +1, value = median price − `multiplier` "
                                    "× ATR on the first answer); talipp starts otherwise")],
    ("ChaikinOscillator", "ta-lib"): [seed("the seed: ours seeds the fast and the slow exponential average of the "
                                           "accumulation/distribution line with the mean of their first values")],
    ("KVO", "talipp"): [seed("the seed: ours seeds the fast and the slow average of the volume force with the mean "
                             "of their first values"), KVO_TIE],
    ("HT_PHASOR", "ta-lib"): HT, ("HilbertDominantCycle", "ta-lib"): HT,
    ("HT_DCPHASE", "ta-lib"): HT_PHASE, ("HT_TRENDMODE", "ta-lib"): HT + [HT_DECIDES], ("SineWave", "ta-lib"): HT_SINE,
    ("MAMA", "ta-lib"): [SEED_HT, MAMA_PHASE, HT_FLAT, HT_AFTER],
    ("Stochastic", "ta-lib"): [stoch_flat("ta-lib", 0.0)], ("Stochastic", "talipp"): [stoch_flat("talipp", 100.0)],
    ("WilliamsR", "ta-lib"): [willr_flat("ta-lib", 0.0)], ("WilliamsR", "talipp"): [willr_flat("talipp")],
    ("CCI", "ta-lib"): [cci_exact("ta-lib")], ("CCI", "talipp"): [cci_exact("talipp")],
    ("StochRSI", "ta-lib"): [stochrsi_flat("ta-lib", 0.0), STOCHRSI_NOISE],
    ("StochRSI", "talipp"): [stochrsi_flat("talipp", 100.0), stochrsi_flat("talipp"), STOCHRSI_NOISE],
    ("UltimateOscillator", "ta-lib"): [uo_flat("ta-lib", 0.0)],
    ("UltimateOscillator", "talipp"): [uo_flat("talipp", "holds")],
    ("VWMA", "ta-lib"): [vwma_plain("ta-lib")], ("VWMA", "talipp"): [vwma_plain("talipp")],
    ("MFI", "ta-lib"): [MFI_NO_FLOW, MFI_ROUNDS_APART],
    ("MarketFacilitationIndex", "ta-lib"): [MARKETFI_QUIET],
    ("RogersSatchellVolatility", "talipp"): [RS_HOLDS],
    ("KAMA", "ta-lib"): [SEED_KAMA, KAMA_HELD], ("KAMA", "talipp"): [SEED_KAMA, KAMA_HELD],
    ("Vortex", "talipp"): [VORTEX_FLAT],
    ("BalanceOfPower", "talipp"): [BOP_ONE_PRICE],
    ("ChoppinessIndex", "talipp"): [chop_flat(0.0), chop_flat("holds")],
    ("ALMA", "ta-lib"): [follows("weights: ours centres the Gaussian at `offset` × (`period` − 1) with a width of "
                                 "`period` / `sigma` and normalises the weights to sum 1", alma_reference)],
    ("CMO", "ta-lib"): [follows("smoothing: ours is Chande's plain sums of the gains and losses of the last `period` "
                                "changes, 100 × (gains − losses) / (gains + losses)", cmo_reference)],
    ("Kurtosis", "ta-lib"): [follows("the estimator: ours is the population excess kurtosis (fourth central moment "
                                     "over the squared variance, minus 3), with no small-sample correction",
                                     kurtosis_reference, within=1e-8)],
    ("RollingPercentileRank", "ta-lib"): [follows("ties and window: ours ranks the newest value among the last "
                                                  "`period` values, itself included, ties counted half",
                                                  percent_rank_reference)],
    ("McGinleyDynamic", "ta-lib"): [follows(MCGINLEY := "smoothing: ours moves by (x − md) / (0.6 × `period` × "
                                            "(x / md)⁴), McGinley's constant 0.6 included, seeded with the mean of "
                                            "the first `period` inputs", mcginley_reference)],
    ("McGinleyDynamic", "talipp"): [follows(MCGINLEY, mcginley_reference)],
    ("ZLEMA", "talipp"): [follows("lag and seed: ours de-lags by (`period` − 1) / 2 inputs rounded down (2x − the "
                                  "input that many before) and seeds the average with the mean of the first `period` "
                                  "de-lagged values", zlema_reference)],
    ("ConnorsRSI", "ta-lib"): [follows("the percent rank: ours counts the returns of the last `period_rank` returns "
                                       "that are strictly below the newest (the newest among them) and divides by "
                                       "`period_rank`", connors_reference)],
    ("RVI", "ta-lib"): [follows("another indicator under the same name: ours is the relative vigor index, the "
                                "window's sum of (close − open) over its sum of (high − low), both smoothed over four "
                                "bars; ta-lib's RVI is a relative volatility index, see RVIVolatility",
                                rvi_reference)],
    ("InstantaneousTrendline", "ta-lib"): [follows("another filter: ours is Ehlers' two-pole low-lag trendline with "
                                                   "alpha 2 / (`period` + 1), not the Hilbert-transform trendline",
                                                   trendline_reference)],
    ("KVO", "ta-lib"): [follows("the volume force: ours is Klinger's, volume × |2 × (range / cumulative range − 1)| "
                                "× trend × 100, the range accumulated while the trend of high + low + close holds",
                                kvo_reference), KVO_ROUNDS_APART],
    ("OBV", "ta-lib"): [OBV_START], ("OBV", "talipp"): [OBV_START],
    ("CenterOfGravity", "ta-lib"): [COG_LEVEL],
    ("Keltner", "ta-lib"): [KELTNER_MIDDLE],
    ("RSI", "talipp"): [RSI_UNCHANGED],
    ("WaveTrend", "ta-lib"): [WAVETREND_CANCELS],
    ("FisherTransform", "ta-lib"): [FISHER_CLAMP],
    ("STC", "talipp"): [follows("smoothing: ours smooths each stochastic pass towards its previous value by "
                                "`factor` (0.5); talipp smooths otherwise",
                                stc_reference)],
    ("TtmSqueeze", "talipp"): [
        Reason("the definitions: ours answers squeeze 1.0 while the Bollinger band lies inside the channel sma ± "
               "`kc_mult` × ATR (its ends included), and as momentum the least-squares line's value at the newest "
               "bar through the closes taken relative to the average of their mean and the midpoint of the range "
               "(plain formulas of both agree with ours, the momentum to 1e-7, on these rows)", ttm_follows)],
    ("PSAR", "talipp"): [
        seed("the start: on the second bar ours picks the side from the two bars' movement (short when the low fell "
             "further than the high rose) and sets the SAR at the first bar's extreme; talipp starts otherwise"),
        Reason("from a bar that touches the SAR exactly (its low at talipp's SAR, or its high): ours reverses there "
               "(a touch counts), talipp holds the side, and the lines stay apart until later reversals join them",
               lambda c: (c.col("low") == c.theirs()) | (c.col("high") == c.theirs()), spans="from")],
    ("AverageDailyRange", "ta-lib"): [
        Reason("another measure: ours is the mean high − low range of the last `period` completed local days, and "
               "ta-lib's the mean range of the last `period` bars (plain formulas of both agree with each side, to "
               "1e-10, on these rows)", adr_both)],
    ("ZigZag", "ta-lib"): [
        Reason("ours answers a pivot only on the bar that confirms it (a reversal of `threshold` from the leg's "
               "extreme on high and low) and nothing in between; ta-lib answers on every bar",
               lambda c: ~_np().isfinite(c.ours()) & _np().isfinite(c.theirs())),
        Reason("on the bar that confirms a pivot ours answers the pivot's price, the leg's extreme that ta-lib "
               "answered on the bar before; ta-lib answers another value there",
               lambda c: _np().isfinite(c.ours()) & (c.ours() == previous(c.theirs())))],
    ("STC", "ta-lib"): [seed("the seed: ours seeds the two averages of the MACD line with the plain mean of their "
                             "first inputs and takes the first stochastic of each pass unsmoothed")],
    ("FRAMA", "ta-lib"): [Reason("the fractal dimension: ours measures it on the one series it averages (the "
                                 "extremes of each half window of values); ta-lib reads high and low (ours fed their "
                                 "midpoint): ta-lib fed that midpoint as its high and its low agrees with ours on "
                                 "these rows", frama_on_median), FRAMA_FLAT_HALF],
}
