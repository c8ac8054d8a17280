"""Result arrays, Matrix, candle arguments and float reprs."""
import inspect
import math
import sys
from array import array
from collections import namedtuple

import numpy as np
import pytest

import brenzo
from brenzo import ATR, EMA, BollingerBands, Matrix, PercentB
from signatures import signature

NOTES = sys.version_info >= (3, 11)


@pytest.fixture
def m3x4():
    # BollingerBands(2) over 1, 2, 3: rows (upper, middle, lower, stddev).
    return BollingerBands(2, 2.0).batch([1.0, 2.0, 3.0])


def test_matrix_shape_len_rows_and_elements(m3x4):
    m = m3x4
    assert type(m) is Matrix
    assert m.shape == (3, 4) and all(type(v) is int for v in m.shape)
    assert len(m) == 3
    assert repr(m) == "Matrix(shape=(3, 4))"
    row = m[1]
    assert isinstance(row, array) and row.typecode == "d"
    assert list(row) == [2.5, 1.5, 0.5, 0.5]
    assert m[1, 1] == 1.5 and m[-1, -1] == 0.5 and m[2, 0] == 3.5
    assert list(m[-1]) == list(m[2])
    assert list(m[True]) == list(m[1])
    assert all(math.isnan(v) for v in m[0]) and math.isnan(m[0, 3])
    row[0] = 99.0
    assert m[1, 0] == 2.5


def test_matrix_iteration_and_tolist(m3x4):
    rows = list(m3x4)
    assert len(rows) == 3 and all(isinstance(r, array) for r in rows)
    listed = m3x4.tolist()
    assert listed[1:] == [[2.5, 1.5, 0.5, 0.5], [3.5, 2.5, 1.5, 0.5]]
    assert all(math.isnan(v) for v in listed[0])


def test_matrix_rows_into_one_buffer_give_the_table(m3x4):
    # The routes to numpy without a Python float per cell: each row is an
    # array('d') of the row's values, so joined rows are the row-major block.
    expected = [[math.nan] * 4, [2.5, 1.5, 0.5, 0.5], [3.5, 2.5, 1.5, 0.5]]
    flat = array("d")
    for row in m3x4:
        flat.extend(row)
    for table in (np.frombuffer(flat).reshape(m3x4.shape), np.frombuffer(b"".join(m3x4)).reshape(m3x4.shape)):
        assert table.shape == (3, 4)
        np.testing.assert_array_equal(table, np.array(expected))
    it = iter(m3x4)
    assert [list(next(it)) for _ in range(2)][1] == expected[1]
    assert list(next(it)) == expected[2]
    with pytest.raises(StopIteration):
        next(it)
    assert b"".join(BollingerBands(2).batch([])) == b""


@pytest.mark.parametrize("key", [3, -4, (3, 0), (0, 4), (-4, 0), (0, -5)])
def test_matrix_index_out_of_range(m3x4, key):
    with pytest.raises(IndexError) as info:
        m3x4[key]
    assert str(info.value) == "index out of range"


@pytest.mark.parametrize("key, exc", [(1.5, TypeError), ("a", TypeError), ((0, 1, 2), TypeError),
                                      ((0, "a"), TypeError), ((2**70, 0), TypeError), (2**70, OverflowError)])
def test_matrix_bad_keys(m3x4, key, exc):
    with pytest.raises(exc):
        m3x4[key]


def test_empty_matrix():
    m = BollingerBands(2).batch([])
    assert m.shape == (0, 4) and len(m) == 0 and m.tolist() == []
    assert repr(m) == "Matrix(shape=(0, 4))"


Row = namedtuple("Row", "open high low close volume timestamp")


@pytest.mark.parametrize(
    "candle",
    [
        (1.0, 2.0, 0.5, 1.5, 100.0, 7),
        (1, 2, 0.5, 1, 0, 0),
        Row(1.0, 2.0, 0.5, 1.5, 100.0, 7),
        {"open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5, "volume": 100.0},
        {"open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5, "volume": 1.0, "timestamp": np.int64(5), "x": "y"},
    ],
)
def test_candle_forms_accepted(candle):
    assert ATR(1).update(candle) == pytest.approx(1.5)


CANDLE_TYPE_TEXT = "candle must be a 6-tuple (open, high, low, close, volume, timestamp) or a dict"


@pytest.mark.parametrize(
    "candle",
    [
        [1.0, 2.0, 0.5, 1.5, 100.0, 7],
        (1.0, 2.0, 0.5, 1.5, 100.0),
        (1.0, 2.0, 0.5, 1.5, 100.0, 7, 8),
        (1.0, "2", 0.5, 1.5, 100.0, 7),
        (1.0, 2.0, 0.5, 1.5, 100.0, 1.7e12),
        None,
        1.0,
    ],
)
def test_candle_type_refusals(candle):
    with pytest.raises(TypeError) as info:
        ATR(1).update(candle)
    assert str(info.value) == CANDLE_TYPE_TEXT
    assert not getattr(info.value, "__notes__", None)


@pytest.mark.parametrize(
    "candle, exc, text",
    [
        ({"high": 2.0, "low": 0.5, "volume": 1.0}, ValueError, "candle missing key 'open'"),
        ({"open": 1.0, "high": 2.0, "low": 0.5, "volume": 1.0}, ValueError, "candle missing key 'close'"),
        ({"timestamp": 1.5, "high": 2.0}, TypeError, None),
        ({"timestamp": None, "open": 1.0}, TypeError, None),
        ((math.nan, 2.0, 0.5, 1.5, 1.0, 0), ValueError, "invalid candle: open, high, low, close must all be finite"),
        ((1.0, 2.0, 0.5, 1.5, math.inf, 0), ValueError, "invalid candle: volume must be finite"),
        ((1.0, 0.5, 2.0, 1.5, -1.0, 0), ValueError, "invalid candle: volume must be non-negative"),
        ((1.0, 1.0, 2.0, 1.5, 1.0, 0), ValueError, "invalid candle: high must be >= low"),
        ((3.0, 2.0, 0.5, 1.5, 1.0, 0), ValueError, "invalid candle: high must be >= open and >= close"),
        ((1.0, 2.0, 0.5, 0.4, 1.0, 0), ValueError, "invalid candle: low must be <= open and <= close"),
    ],
)
def test_candle_value_refusals_leave_state(candle, exc, text):
    atr = ATR(2)
    atr.update((1.0, 2.0, 0.5, 1.5, 1.0, 0))
    with pytest.raises(exc) as info:
        atr.update(candle)
    if text:
        assert str(info.value) == text
    assert atr.update((1.0, 2.0, 0.5, 1.5, 1.0, 0)) == pytest.approx(1.5)


def test_candle_timestamp_extremes_and_negative_zero_volume():
    for ts in (-1, 0, 2**63 - 1, -(2**63)):
        assert ATR(1).update((1.0, 1.0, 1.0, 1.0, -0.0, ts)) == 0.0


@pytest.mark.parametrize(
    "value, text",
    [(2.0, "2"), (0.5, "0.5"), (0.1, "0.1"), (1e-7, "0.0000001"), (1e300, "1" + "0" * 300), (2.5e-5, "0.000025"),
     (123.456, "123.456"), (1.7976931348623157e308, "17976931348623157" + "0" * 292), (5e-324, "0." + "0" * 323 + "5")],
)
def test_float_reprs(value, text):
    assert repr(PercentB(20, value)) == f"PercentB(period=20, multiplier={text})"


def test_array_views_retaken_after_another_column_runs_python_code():
    # Converting the items of one column resizes another, large array('d')
    # column that is read in place; the batch must see its final contents.
    n = 9000
    high = array("d", [2.0] * n)
    low = array("d", [1.0] * n)

    class Close:
        calls = 0

        def __float__(self):
            Close.calls += 1
            if Close.calls == 1:
                high.extend([2.0] * 50000)  # moves the buffer
                del high[n:]
            return 1.5

    out = ATR(1).batch(high, low, np.array([Close() for _ in range(n)], dtype=object))
    assert len(out) == n and all(v == 1.0 for v in out)


def test_unequal_columns_refused():
    with pytest.raises(ValueError) as info:
        ATR(3).batch([1.0, 2.0], [0.5], [1.0, 1.5])
    assert "must be equal length" in str(info.value)


def _required_count(cls):
    # Where the interpreter shows no class signature (3.9), the stubs tell.
    return len([p for p in signature(cls).parameters.values() if p.default is inspect.Parameter.empty])


def _candle_classes():
    """Every class whose update takes one candle, built with its defaults (a
    required window gets 14)."""
    made = []
    for name in brenzo.__all__:
        cls = getattr(brenzo, name)
        if getattr(getattr(cls, "update", None), "__text_signature__", None) != "($self, candle)":
            continue
        made.append((name, lambda cls=cls, k=_required_count(cls): cls(*[14] * k)))
    return made


CANDLE_CLASSES = _candle_classes()
GOOD = (100.0, 101.0, 99.5, 100.5, 10.0, 0)


class Hostile:
    """A number whose conversions raise the exception it was given."""

    def __init__(self, exc):
        self.exc = exc

    def __float__(self):
        raise self.exc

    def __index__(self):
        raise self.exc


def _with(candle, field, value):
    if isinstance(candle, dict):
        return {**candle, field: value}
    row = list(candle)
    row[("open", "high", "low", "close", "volume", "timestamp").index(field)] = value
    return tuple(row)


GOOD_DICT = dict(zip(("open", "high", "low", "close", "volume", "timestamp"), GOOD))


@pytest.mark.parametrize("make_exc", [KeyboardInterrupt, MemoryError, lambda: ValueError("own"),
                                      lambda: TypeError("own"), lambda: ZeroDivisionError()],
                         ids=["KeyboardInterrupt", "MemoryError", "ValueError", "TypeError", "ZeroDivisionError"])
@pytest.mark.parametrize("form, field", [("tuple", "low"), ("tuple", "open"), ("tuple", "volume"),
                                         ("tuple", "timestamp"), ("dict", "close"), ("dict", "timestamp")])
def test_candle_field_exception_passes_through_every_candle_class(make_exc, form, field):
    # The exception a caller's own number raises is the exception update
    # raises: the very object, for every candle class; the object stays as it
    # was.
    assert len(CANDLE_CLASSES) > 200
    base = GOOD if form == "tuple" else GOOD_DICT
    wrong = []
    for name, make in CANDLE_CLASSES:
        exc = make_exc()
        obj = make()
        try:
            obj.update(_with(base, field, Hostile(exc)))
        except BaseException as got:  # noqa: B036 - the point is what comes out
            if got is not exc:
                wrong.append((name, repr(got)))
        else:
            wrong.append((name, "no error"))
        if repr(obj.update(GOOD)) != repr(make().update(GOOD)):
            wrong.append((name, "state changed"))
    assert wrong == []


@pytest.mark.parametrize("field, value", [("low", "99"), ("low", None), ("timestamp", 1.7e12), ("timestamp", "0"),
                                          ("timestamp", 2**64), ("close", 10**400), ("volume", [1.0])])
def test_candle_tuple_that_does_not_convert_is_refused_by_every_candle_class(field, value):
    wrong = []
    for name, make in CANDLE_CLASSES:
        try:
            make().update(_with(GOOD, field, value))
        except TypeError as e:
            if str(e) != CANDLE_TYPE_TEXT:
                wrong.append((name, str(e)))
        except BaseException as e:  # noqa: B036
            wrong.append((name, repr(e)))
        else:
            wrong.append((name, "no error"))
    assert wrong == []
