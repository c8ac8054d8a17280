"""The column reader: every route, the collector pause, and hostile inputs."""
import gc
import math
import sys
from array import array

import numpy as np
import pytest

import brenzo._brenzo as m
from brenzo import SMA

NOTES = sys.version_info >= (3, 11)


def sma1(col):
    """SMA(1) answers every finite input itself: the column as the reader saw it."""
    return list(SMA(1).batch(col))


class ArraySub(array):
    pass


@pytest.mark.parametrize(
    "make, expected",
    [
        (lambda: [1.0, 2, True], [1.0, 2.0, 1.0]),
        (lambda: (1.5, 2.5), [1.5, 2.5]),
        (lambda: [], []),
        (lambda: range(3), [0.0, 1.0, 2.0]),
        (lambda: bytes([1, 255]), [1.0, 255.0]),
        (lambda: bytearray([7]), [7.0]),
        (lambda: array("d", [1.0, 2.0]), [1.0, 2.0]),
        (lambda: array("f", [0.5, 0.25]), [0.5, 0.25]),
        (lambda: array("i", [-3, 4]), [-3.0, 4.0]),
        (lambda: array("Q", [2**64 - 1]), [float(2**64 - 1)]),
        (lambda: ArraySub("d", [1.0, 2.0]), [1.0, 2.0]),
        (lambda: np.array([1.0, 2.0]), [1.0, 2.0]),
        (lambda: np.array([1, 2], dtype=np.int64), [1.0, 2.0]),
        (lambda: np.array([True, False]), [1.0, 0.0]),
        (lambda: np.array([1.5, 2.5], dtype=">f8"), [1.5, 2.5]),
        (lambda: np.arange(6.0)[::2], [0.0, 2.0, 4.0]),
        (lambda: memoryview(array("d", [3.0])), [3.0]),
    ],
)
def test_small_column_routes(make, expected):
    assert sma1(make()) == expected


def test_int64_values_round_to_nearest():
    big = 2**62 + 1
    assert sma1(np.array([big], dtype=np.int64)) == [float(big)]


@pytest.mark.parametrize("n", [8191, 8192, 10000])
@pytest.mark.parametrize(
    "make",
    [
        lambda n: array("d", range(n)),
        lambda n: np.arange(float(n)),
        lambda n: np.arange(2.0 * n)[::2] / 2.0 * 2.0,
        lambda n: np.arange(n, dtype=np.int64),
        lambda n: ArraySub("d", range(n)),
        lambda n: np.arange(float(n)).astype(">f8"),
    ],
)
def test_large_column_routes(make, n):
    col = make(n)
    out = SMA(1).batch(col)
    assert len(out) == n
    assert list(out) == [float(v) for v in np.asarray(col, dtype=float)]


def test_batch_restores_collector():
    assert gc.isenabled()
    SMA(3).batch(array("d", range(10000)))
    assert gc.isenabled()
    gc.disable()
    try:
        SMA(3).batch(array("d", range(10000)))
        assert not gc.isenabled()
    finally:
        gc.enable()


def test_collector_restored_when_batch_raises():
    class Bad:
        def __float__(self):
            raise ZeroDivisionError("boom")

    col = np.array([Bad()] * 9000, dtype=object)
    with pytest.raises(BaseException):
        SMA(1).batch(col)
    assert gc.isenabled()


@pytest.mark.parametrize(
    "obj, text",
    [
        ((x for x in [1.0]), "'generator' object is not an instance of 'Sequence'"),
        ({1: 2.0}, "'dict' object is not an instance of 'Sequence'"),
        (None, "'None' is not an instance of 'Sequence'"),
        (3.0, "'float' object is not an instance of 'Sequence'"),
    ],
)
def test_non_sequences_refused(obj, text):
    s = SMA(2)
    with pytest.raises(TypeError) as info:
        s.batch(obj)
    assert str(info.value) == text
    if NOTES:
        assert info.value.__notes__ == ["while processing 'prices'"]


def test_str_and_bad_items_refused_without_touching_state():
    s = SMA(2)
    s.update(1.0)
    with pytest.raises(TypeError):
        s.batch("1.0")
    with pytest.raises(TypeError):
        s.batch([1.0, "x"])
    assert s.update(3.0) == 2.0


def test_fake_numpy_class_is_read_as_a_sequence():
    # A Python class dressed up as numpy's ndarray with a bogus address must
    # not make the reader touch that memory.
    class ndarray:
        __module__ = "numpy"
        __qualname__ = "ndarray"

        @property
        def __array_interface__(self):
            return {"typestr": "<f8", "shape": (10000,), "strides": None, "data": (8, False), "version": 3}

        def __len__(self):
            return 10000

        def __getitem__(self, i):
            if i >= 10000:
                raise IndexError
            return 2.0

    assert list(SMA(1).batch(ndarray())) == [2.0] * 10000


def test_result_is_a_fresh_array():
    col = array("d", [1.0, 2.0])
    out = SMA(1).batch(col)
    assert isinstance(out, array) and out.typecode == "d"
    out[0] = 99.0
    assert col[0] == 1.0


def test_negative_zero_survives_into_result():
    from brenzo import EMA

    out = EMA(1).batch([-0.0])
    assert math.copysign(1.0, out[0]) == -1.0
