"""Module initialisation, registration and the type objects."""
import gc
import importlib
import inspect
import re
import sys
import weakref
from pathlib import Path

import pytest

import brenzo
import brenzo._brenzo as m
from brenzo import EMA, SMA, Matrix
from harness import class_signature

def project_version() -> str:
    """The version as the project metadata states it (the one place it is written)."""
    text = (Path(__file__).resolve().parent.parent / "pyproject.toml").read_text()
    return re.search(r'^version = "([^"]+)"', text, re.M).group(1)


VERSION = project_version()
ORDER_HEAD = ["Matrix", "SMA", "EMA", "WMA", "RSI", "MACD", "MACDFIX", "MACDEXT", "HT_PHASOR", "BollingerBands"]


def test_module_attributes():
    assert VERSION == "2.0.0"
    assert m.__version__ == VERSION and isinstance(m.__version__, str)
    assert m.__doc__ == ""
    assert brenzo.__version__ == VERSION
    assert m.__all__[0] == "__version__"
    assert len(m.__all__) == len(set(m.__all__))


def test_every_built_class_stands_once_in_the_registration_order():
    # Initialisation refuses a class registered twice or missing from the
    # order; importing proves the check passed, and the order has no repeats.
    names = m.__all__[1:]
    assert len(names) == len(set(names))
    assert all(getattr(m, n).__name__ == n for n in names)


def test_all_follows_registration_order():
    names = m.__all__[1:]
    built_head = [n for n in ORDER_HEAD if n in names]
    assert names[: len(built_head)] == built_head
    for name in names:
        cls = getattr(m, name)
        if name == "fetch_binance_klines":  # the module function, not a class
            continue
        assert isinstance(cls, type) and cls.__name__ == name


def test_star_import_binds_version():
    ns = {}
    exec("from brenzo._brenzo import *", ns)
    assert ns["__version__"] == VERSION
    assert ns["SMA"] is SMA


def test_reimport_reuses_type_objects():
    saved = sys.modules.pop("brenzo._brenzo")
    try:
        again = importlib.import_module("brenzo._brenzo")
        assert again is not saved
        assert again.SMA is saved.SMA and again.Matrix is saved.Matrix
        assert again.__all__ == saved.__all__
    finally:
        sys.modules["brenzo._brenzo"] = saved


def test_type_object_properties():
    e = EMA(3)
    assert type(e) is EMA
    assert EMA.__module__ == "brenzo._brenzo"
    assert EMA.__name__ == EMA.__qualname__ == "EMA"
    with pytest.raises(TypeError):
        type("Sub", (EMA,), {})
    with pytest.raises(AttributeError):
        e.foo = 1
    with pytest.raises(TypeError):
        weakref.ref(e)
    assert not gc.is_tracked(e)


def test_text_signatures():
    assert EMA.__text_signature__ == class_signature("(period)")
    assert str(inspect.signature(EMA(3).update)) == "(value)"
    assert EMA.update.__text_signature__ == "($self, value)"
    assert SMA.batch.__text_signature__ == "($self, prices)"
    assert SMA.batch_fast.__text_signature__ == "($self, prices)"
    assert SMA.reset.__text_signature__ == "($self)"


def test_matrix_cannot_be_created():
    with pytest.raises(TypeError) as info:
        Matrix()
    assert str(info.value) == "cannot create 'brenzo._brenzo.Matrix' instances"
    assert Matrix.__doc__.startswith("Row-major, two-dimensional result of 64-bit floats")
    assert Matrix.tolist.__doc__ == "Return the matrix as a list of row lists."
