"""Constructor parameters at their limits.

Integer parameters far above the window limit: every class either refuses
them (ValueError, or the conversion's OverflowError) or builds an object that
updates in bounded memory. Each construction runs in a child process under an
address-space cap, so a parameter that sizes a buffer without being checked
shows as MemoryError (or as a killed child) instead of exhausting the machine.
The parameters that size a buffer give the window-limit text, in each class's
order of checks; a non-finite number parameter is refused as well.
"""
from __future__ import annotations

import inspect
import json
import math
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import brenzo
from signatures import signature
from harness import MAX_PERIOD, MAX_PERIOD_TEXT, invalid_parameter, invalid_period, refusal_tests

ROOT = Path(__file__).resolve().parent.parent
PROBE_DIR = ROOT / "tools" / "reference"
SIZES = (2**24 + 1, 2**31)
ADDRESS_CAP = 3 << 29  # 1.5 GiB
UPDATES = 24
CHILDREN = 6
CHILD_SECONDS = 240

# The child: builds each (class, parameter, value) with the other parameters at
# their defaults, feeds a few valid updates, and reports one line per case.
CHILD = r"""
import json, resource, sys
resource.setrlimit(resource.RLIMIT_AS, (CAP, resource.RLIM_INFINITY))
sys.path.insert(0, PROBE_DIR)
import brenzo, probe, signatures
probe.signature_of = signatures.signature

def arguments(cls, kinds, name, value):
    args, required = [], 0
    for j, p in enumerate(probe.signature_of(cls).parameters.values()):
        if p.name == name:
            args.append(value)
        elif p.default is p.empty:
            args.append(probe._required_value(kinds[j] or "float", p.name, required))
            required += 1
        else:
            args.append(p.default)
    return args

def run(cls_name, name, value):
    cls = getattr(brenzo, cls_name)
    kinds = probe.constructor_kinds(cls)
    try:
        obj = cls(*arguments(cls, kinds, name, value))
    except (ValueError, OverflowError) as exc:
        return "refused", type(exc).__name__ + ": " + str(exc)
    except MemoryError:
        return "memory", "MemoryError at construction"
    try:
        data = probe.inputs_for(cls, obj, UPDATES)
        for args in (data.updates if data is not None else []):
            obj.update(*args)
    except MemoryError:
        return "memory", "MemoryError in update"
    return "built", ""

for line in sys.stdin:
    cls_name, name, value = json.loads(line)
    outcome, detail = run(cls_name, name, value)
    print(json.dumps([cls_name, name, value, outcome, detail]), flush=True)
"""


def _classes() -> list:
    sys.path.insert(0, str(PROBE_DIR))
    import probe  # noqa: PLC0415 - the reference probe reads each class's parameters

    probe.signature_of = signature
    out = []
    for name in brenzo.__all__:
        cls = getattr(brenzo, name)
        if not inspect.isclass(cls) or name in probe.NETWORK or signature(cls) is None:
            continue
        params = list(signature(cls).parameters.values())
        kinds = probe.constructor_kinds(cls)
        out.extend((name, p.name) for p, k in zip(params, kinds) if k == "int")
    return out


CASES = [(cls, param, size) for cls, param in _classes() for size in SIZES]


def _run_shard(cases: list) -> list:
    code = (CHILD.replace("CAP", str(ADDRESS_CAP)).replace("PROBE_DIR", repr(str(PROBE_DIR)))
            .replace("UPDATES", str(UPDATES)))
    done = subprocess.run([sys.executable, "-c", code], input="".join(json.dumps(c) + "\n" for c in cases),
                          capture_output=True, text=True, timeout=CHILD_SECONDS, cwd=str(ROOT / "tests"))
    rows = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("[")]
    answered = {(r[0], r[1], r[2]) for r in rows}
    # A case the child never answered: the child ended (a signal, an abort) on it.
    lost = [c for c in cases if tuple(c) not in answered]
    if lost:
        rows.append([*lost[0], "killed", f"child ended with status {done.returncode}: {done.stderr[-400:]}"])
        rows.extend(_run_shard(lost[1:]) if len(lost) > 1 else [])
    return rows


@pytest.fixture(scope="module")
def outcomes() -> dict:
    shards = [CASES[i::CHILDREN] for i in range(CHILDREN)]
    with ThreadPoolExecutor(CHILDREN) as pool:
        rows = [r for shard in pool.map(_run_shard, shards) for r in shard]
    return {(r[0], r[1], r[2]): (r[3], r[4]) for r in rows}


def test_the_sweep_covers_the_window_parameters_of_the_classes():
    # A few parameters known to size a buffer; the reading of the signatures
    # must find them, or the sweep would pass by testing nothing.
    swept = {(c, p) for c, p, _ in CASES}
    for case in [("SMA", "period"), ("KAMA", "er_period"), ("ConnorsRSI", "period_rank"),
                 ("TII", "dev_period"), ("StochRSI", "stoch_period"), ("UltimateOscillator", "short"),
                 ("VolumeProfile", "bin_count"), ("AUTOCORRPGRAM", "max_period")]:
        assert case in swept


def test_no_parameter_exhausts_memory(outcomes):
    failed = sorted(f"{c}({p}={v}): {detail}" for (c, p, v), (outcome, detail) in outcomes.items()
                    if outcome in ("memory", "killed"))
    assert failed == []
    assert set(outcomes) == set(CASES)


ABOVE = MAX_PERIOD + 1
B = brenzo

# Parameters that size a buffer, one past the window limit.
globals().update(refusal_tests([
    (f"{name}({param}=MAX+1)", (lambda name=name, param=param, kw=kw: getattr(B, name)(**{param: ABOVE}, **kw)),
     ValueError, MAX_PERIOD_TEXT)
    for name, param, kw in [
        ("KAMA", "er_period", {}), ("ConnorsRSI", "period_rank", {}), ("TII", "dev_period", {}),
        ("StochRSI", "stoch_period", {}), ("UltimateOscillator", "short", {}), ("UltimateOscillator", "mid", {}),
        ("UltimateOscillator", "long", {}), ("RMI", "momentum", {"period": 14}), ("STC", "schaff_period", {}),
        ("AwesomeOscillatorHistogram", "sma_period", {}), ("MassIndex", "sum_period", {}),
        ("GarmanKlassVolatility", "period", {}), ("ParkinsonVolatility", "period", {}),
        ("RogersSatchellVolatility", "period", {}), ("VolatilityCone", "window", {}),
        ("VolatilityCone", "lookback", {}), ("VolatilityOfVolatility", "vol_window", {}),
        ("VolatilityOfVolatility", "vov_window", {}), ("Ichimoku", "senkou_b_period", {}),
        ("Ichimoku", "displacement", {}), ("PivotReversal", "left", {}), ("PivotReversal", "right", {}),
        ("TDSetup", "lookback", {}), ("TDLines", "lookback", {}), ("TDRiskLevel", "lookback", {}),
        ("TDCountdown", "setup_lookback", {}), ("TDCountdown", "countdown_lookback", {}),
        ("TDSequential", "setup_lookback", {}), ("TDSequential", "countdown_lookback", {}),
        ("TDCombo", "setup_lookback", {}), ("TDCombo", "countdown_lookback", {}),
        ("VolumeProfile", "bin_count", {}), ("VolumeProfile", "period", {}), ("TpoProfile", "bin_count", {}),
        ("ValueArea", "period", {}), ("CompositeProfile", "bin_count", {}), ("HighLowVolumeNodes", "period", {}),
        ("NakedPoc", "session_len", {}), ("NakedPoc", "bin_count", {}), ("SinglePrints", "bin_count", {}),
        ("AUTOCORRPGRAM", "max_period", {}), ("Autocorrelation", "period", {}), ("HurstExponent", "period", {}),
        ("SAMPLEENT", "period", {}), ("SHANNONENT", "period", {}), ("Cointegration", "period", {}),
        ("GrangerCausality", "period", {}), ("LeadLagCrossCorrelation", "max_lag", {}),
        ("VarianceRatio", "period", {}),
    ]
] + [
    # The window limit comes after the zero windows and the class's own window
    # rules, before the other numbers; texts the classes had for sizes that
    # would wrap are kept.
    ("KAMA zero slow first", lambda: B.KAMA(er_period=ABOVE, slow=0), ValueError, "period must be greater than zero"),
    ("KAMA fast < slow first", lambda: B.KAMA(er_period=ABOVE, fast=40, slow=30), ValueError,
     invalid_period("KAMA fast period must be strictly less than slow")),
    ("KAMA er_period that wraps", lambda: B.KAMA(er_period=2**64 - 1), ValueError,
     invalid_period("KAMA er_period is too large")),
    ("TII warm-up that wraps", lambda: B.TII(2, 2**64 - 1), ValueError,
     invalid_period("dev_period is too large for the warm-up length")),
    ("VolatilityCone minimum first", lambda: B.VolatilityCone(1, ABOVE), ValueError,
     invalid_period("volatility cone window and lookback must both be >= 2")),
    ("Ichimoku order first", lambda: B.Ichimoku(9, 26, 20, ABOVE), ValueError,
     invalid_period("Ichimoku periods must satisfy tenkan < kijun < senkou_b")),
    ("SAMPLEENT window before r_factor", lambda: B.SAMPLEENT(ABOVE, 2, math.nan), ValueError, MAX_PERIOD_TEXT),
    ("ValueArea window before pct", lambda: B.ValueArea(ABOVE, 50, math.nan), ValueError, MAX_PERIOD_TEXT),
    ("VolumeProfile zero bins first", lambda: B.VolumeProfile(ABOVE, 0), ValueError, "period must be greater than zero"),
    ("GrangerCausality period rule first", lambda: B.GrangerCausality(ABOVE, MAX_PERIOD), ValueError,
     invalid_period("granger causality needs period >= 3*lag + 2")),
    ("TDSetup zero target first", lambda: B.TDSetup(ABOVE, 0), ValueError, "period must be greater than zero"),
]))


@pytest.mark.parametrize("cls", [brenzo.NVI, brenzo.PVI], ids=["NVI", "PVI"])
@pytest.mark.parametrize("baseline", [math.nan, math.inf, -math.inf], ids=["nan", "inf", "-inf"])
def test_volume_index_refuses_a_non_finite_baseline(cls, baseline):
    with pytest.raises(ValueError) as refused:
        cls(baseline)
    assert str(refused.value) == invalid_parameter("baseline must be finite")
    with pytest.raises(ValueError):
        cls(baseline=baseline)


@pytest.mark.parametrize("cls", [brenzo.NVI, brenzo.PVI], ids=["NVI", "PVI"])
@pytest.mark.parametrize("baseline", [0.0, -250.5, 1e308], ids=["zero", "negative", "huge"])
def test_volume_index_keeps_any_finite_baseline(cls, baseline):
    # The first candle answers the baseline unchanged, and reset returns there.
    obj = cls(baseline)
    candle = (10.0, 11.0, 9.0, 10.5, 100.0, 0)
    assert obj.update(candle) == baseline
    obj.reset()
    assert obj.update(candle) == baseline
