from brenzo import EMA, SMA
from harness import Case, contract_tests

CASES = [
    Case("SMA(1)", lambda: SMA(1), fast_ulps=64),
    Case("SMA(14)", lambda: SMA(14), fast_ulps=64),
    Case("EMA(1)", lambda: EMA(1), fast_ulps=64),
    Case("EMA(14)", lambda: EMA(14), fast_ulps=64),
]

globals().update(contract_tests(CASES))
