"""The tree shows the families: one name per family across the class headers
(core/indicators/<family>/), the bindings (classes/<family>.cpp) and the tests
(tests/test_<family>.py)."""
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
    missing = [f for f in FAMILIES if not (ROOT / "tests" / f"test_{f}.py").exists()]
    assert missing == []


def test_a_binding_includes_class_headers_of_its_own_family_only():
    include = re.compile(r'^#include "core/indicators/([a-z_]+)/', re.M)
    strays = [(f, fam) for f in FAMILIES for fam in include.findall((CLASSES / f"{f}.cpp").read_text()) if fam != f]
    assert strays == []
