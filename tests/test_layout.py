"""The tree shows the families: one name per family across the class headers
(core/indicators/<family>/), the bindings (classes/<family>.cpp) and the tests
(tests/test_<family>.py, or the package tests/<family>/ of test modules where
one module grew too long)."""
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CLASSES = ROOT / "bindings/python/src/classes"
INDICATORS = ROOT / "core/indicators"
# Families whose core lives in data/ (market-data input, the network layer).
DATA_FAMILIES = {"data_input", "live_feed"}
FAMILIES = sorted(p.stem for p in CLASSES.glob("*.cpp"))


def test_every_family_has_its_folder_binding_and_tests():
    assert FAMILIES, "no binding files found"
    folders = sorted(p.name for p in INDICATORS.iterdir() if p.is_dir())
    assert folders == sorted(set(FAMILIES) - DATA_FAMILIES)
    assert [p.name for p in INDICATORS.iterdir() if p.is_file()] == []
    missing = [f for f in FAMILIES if not has_tests(f)]
    assert missing == []


def has_tests(family: str) -> bool:
    """A test module of the family, or a package of them (with __init__.py,
    so that its module names need not differ from those elsewhere)."""
    package = ROOT / "tests" / family
    if (package / "__init__.py").exists() and any(package.glob("test_*.py")):
        return True
    return (ROOT / "tests" / f"test_{family}.py").exists()


def test_a_family_has_one_test_module_or_one_package():
    both = [f for f in FAMILIES if (ROOT / "tests" / f).is_dir() and (ROOT / "tests" / f"test_{f}.py").exists()]
    assert both == []


def test_a_binding_includes_class_headers_of_its_own_family_only():
    include = re.compile(r'^#include "core/indicators/([a-z_]+)/', re.M)
    strays = [(f, fam) for f in FAMILIES for fam in include.findall((CLASSES / f"{f}.cpp").read_text()) if fam != f]
    assert strays == []
