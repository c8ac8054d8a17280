"""The unit checks of the contract harness catch what they are for: plain
Python classes, one sound and one with each fault (a threshold in price
units, a rounding residue on a constant, a tie decided by rounding, a
running sum that keeps the walk's residue), run through `unit_tests`."""
import math

import numpy as np
import pytest
from harness import Case, unit_tests


class Fake:
    """A window of `period` inputs; `answer(window)` gives the value."""

    def __init__(self, answer, period=10):
        self.answer, self.period = answer, period

    def warmup_period(self):
        return self.period

    def batch(self, *cols):
        rows = list(zip(*(np.asarray(c, dtype=float).tolist() for c in cols)))
        return np.array([math.nan if i + 1 < self.period else self.answer(rows[i + 1 - self.period:i + 1])
                         for i in range(len(rows))])


class RunningVariance(Fake):
    """The population variance from running sums that are never rebuilt."""

    def batch(self, x):
        out, s, q, xs = [], 0.0, 0.0, np.asarray(x, dtype=float).tolist()
        for i, v in enumerate(xs):
            s, q = s + v, q + v * v
            if i >= self.period:
                s, q = s - xs[i - self.period], q - xs[i - self.period] * xs[i - self.period]
            n = self.period
            out.append(math.nan if i + 1 < n else max(q / n - (s / n) ** 2, 0.0))
        return np.array(out)


def last(w):
    return w[-1][0]


def change(w):
    return w[-1][0] - w[-2][0]


def moved(w):  # a threshold in price units
    return 1.0 if abs(w[-1][0] - w[-2][0]) > 0.02 else 0.0


def thirds(w):  # (x + x + x) / 3: a residue on a constant
    x = w[-1][0]
    return (x + x + x) / 3.0


def variance(w):  # two passes over the window: no residue of the walk
    xs = [r[0] for r in w]
    m = math.fsum(xs) / len(xs)
    return math.fsum((x - m) * (x - m) for x in xs) / len(xs)


def typical_up(w):  # the sign of a change of high + low + close
    (h0, l0, c0), (h1, l1, c1) = w[-2], w[-1]
    d = (h1 + l1 + c1) - (h0 + l0 + c0)
    return 1.0 if d > 0 else -1.0 if d < 0 else 0.0


HLC = ("high", "low", "close")
CASES = {
    "last": Case("last", lambda: Fake(last)),
    "change": Case("change", lambda: Fake(change)),
    "moved": Case("moved", lambda: Fake(moved)),
    "thirds": Case("thirds", lambda: Fake(thirds)),
    "variance": Case("variance", lambda: Fake(variance)),
    "running": Case("running", lambda: RunningVariance(None)),
    "typical": Case("typical", lambda: Fake(typical_up), kind="candle", columns=HLC),
}
TESTS = {t: f for t, f in unit_tests(list(CASES.values()), unit_dependent={}, remembers={}, absolute={}, settle={},
                                     pending={}).items()}


def outcome(test: str, case: Case) -> str:
    try:
        TESTS[test](case)
    except (AssertionError, pytest.fail.Exception):
        return "fails"
    return "passes"


# (test, case, outcome): each fault fails its check, the sound classes pass.
EXPECTED = [
    ("test_scaled_by_powers_of_two", "last", "passes"),
    ("test_scaled_by_powers_of_two", "change", "passes"),
    ("test_scaled_by_powers_of_two", "variance", "passes"),
    ("test_scaled_by_powers_of_two", "moved", "fails"),
    ("test_grid_walk_times_3_and_5", "change", "passes"),
    ("test_grid_walk_times_3_and_5", "moved", "fails"),
    ("test_alternation_after_a_walk", "variance", "passes"),
    ("test_alternation_after_a_walk", "running", "fails"),
    ("test_constant_input_exact", "last", "passes"),
    ("test_constant_input_exact", "change", "passes"),
    ("test_constant_input_exact", "thirds", "fails"),
    ("test_ties_on_a_price_grid", "change", "passes"),
    ("test_ties_on_a_price_grid", "typical", "fails"),
]


@pytest.mark.parametrize("test, name, expected", EXPECTED, ids=[f"{t[5:]}-{n}" for t, n, _ in EXPECTED])
def test_unit_checks_catch_their_faults(test, name, expected):
    assert outcome(test, CASES[name]) == expected


def test_listed_classes_are_skipped_with_their_reason():
    case = CASES["moved"]
    tests = unit_tests([case], unit_dependent={"Fake": "a move of 0.02 in price units"}, remembers={},
                       absolute={}, settle={}, pending={"grid_multiples": {"moved": "x3: a move decided apart"}})
    with pytest.raises(pytest.skip.Exception, match="unit-dependent: a move of 0.02 in price units"):
        tests["test_scaled_by_powers_of_two"](case)
    # pending skips only the test it names: the alternation still runs.
    tests = unit_tests([case], unit_dependent={}, remembers={}, absolute={}, settle={},
                       pending={"grid_multiples": {"moved": "x3: a move decided apart"}})
    with pytest.raises(pytest.skip.Exception, match="pending: x3: a move decided apart"):
        tests["test_grid_walk_times_3_and_5"](case)
    with pytest.raises(AssertionError):
        tests["test_scaled_by_powers_of_two"](case)


@pytest.mark.parametrize("pending, text", [
    ({"grid_multiple": {"moved": "x"}}, "unknown test"),
    ({"grid_multiples": {"nothing": "x"}}, "no case of this module"),
    ({"grid_multiples": {"moved": ""}}, "say what fails"),
])
def test_pending_names_known_tests_and_cases(pending, text):
    with pytest.raises(AssertionError, match=text):
        unit_tests([CASES["moved"]], unit_dependent={}, remembers={}, absolute={}, settle={}, pending=pending)
