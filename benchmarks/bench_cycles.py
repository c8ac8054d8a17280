"""Cycle and filter indicators: the Hilbert-transform family and MAMA against
TA-Lib (batch, batch_fast where offered, update per call), then the rest of
the family on its own.

TA-Lib's HT_TRENDLINE is set beside our InstantaneousTrendline, the nearest
class by name. They are different filters: HT_TRENDLINE is the trendline
inside the Hilbert trend mode (the mean of the inputs over one rounded
dominant cycle, then a 4-3-2-1 weighted average), InstantaneousTrendline a
two-pole recursion with the factor 2 / (period + 1). That row compares cost
only.

Each exact road is set beside the memory bound (the filters' recursions are
chains no floor loop models), batch_fast beside memory plus the allocation
(also over 1e5 rows, the data in cache), update beside the call floor."""
import floors
from common import N, N_CACHED, best_of, data, ns, per_call, per_element, try_import

import brenzo

talib = try_import("talib")

STREAM_N = 300_000
# AUTOCORRPGRAM does a few thousand multiply-adds per input; a shorter column keeps the run short.
SHORT_N = 100_000


def run(report):
    d = data()
    close, close_list = d["close"], d["close_list"]
    xs = close_list[:STREAM_N]
    call = floors.call(xs)
    small = close[:N_CACHED]

    # name, our factory, ta-lib call, has batch_fast
    peers = [
        ("HT_DCPERIOD/HilbertDominantCycle", brenzo.HilbertDominantCycle, "HT_DCPERIOD", True),
        ("HT_DCPHASE", brenzo.HT_DCPHASE, "HT_DCPHASE", True),
        ("HT_PHASOR", brenzo.HT_PHASOR, "HT_PHASOR", False),
        ("HT_SINE/SineWave", brenzo.SineWave, "HT_SINE", True),
        ("HT_TRENDMODE", brenzo.HT_TRENDMODE, "HT_TRENDMODE", True),
        ("HT_TRENDLINE/InstantaneousTrendline(20)", lambda: brenzo.InstantaneousTrendline(20), "HT_TRENDLINE", True),
        ("MAMA(0.5,0.05)", lambda: brenzo.MAMA(0.5, 0.05), "MAMA", False),
    ]
    for name, make, ta_name, fast in peers:
        ta_t = None
        if talib is not None:
            fn = getattr(talib, ta_name)
            ta_t = per_element(best_of(lambda: fn(close)), N)
        width = floors.width_of(make().batch(close[:1000]))
        t = per_element(best_of(lambda: make().batch(close)), N)
        report.row(f"{name} batch", t, road="batch", floor=floors.memory_floor([close], width, chain=True),
                   peer_name="ta-lib", peer=ta_t)
        if fast:
            f = per_element(best_of(lambda: make().batch_fast(close)), N)
            report.row(f"{name} batch_fast", f, road="batch_fast", floor=floors.memory_floor([close], width),
                       peer_name="ta-lib", peer=ta_t)
            ta_small = ns(lambda: fn(small), N_CACHED) if talib is not None else None
            f = ns(lambda: make().batch_fast(small), N_CACHED)
            report.row(f"{name} batch_fast 1e5", f, road="batch_fast", rows=N_CACHED,
                       floor=floors.memory_floor([small], width), peer_name="ta-lib", peer=ta_small)
        report.row(f"{name} update", per_call(make, xs), "ns/call", road="update", floor=call)

    # No peer computes these.
    alone = [
        ("AdaptiveCycle", brenzo.AdaptiveCycle),
        ("FAMA", brenzo.FAMA),
        ("HIGHPASS(48)", brenzo.HIGHPASS),
        ("RoofingFilter(10,48)", brenzo.RoofingFilter),
        ("SuperSmoother(10)", lambda: brenzo.SuperSmoother(10)),
        ("BANDPASS(20,0.3)", brenzo.BANDPASS),
        ("Decycler(20)", lambda: brenzo.Decycler(20)),
        ("DecyclerOscillator(10,30)", lambda: brenzo.DecyclerOscillator(10, 30)),
        ("EVENBETTERSINE(40,10)", brenzo.EVENBETTERSINE),
        ("EmpiricalModeDecomposition(20)", brenzo.EmpiricalModeDecomposition),
        ("FisherTransform(10)", lambda: brenzo.FisherTransform(10)),
        ("InverseFisherTransform", brenzo.InverseFisherTransform),
        ("CenterOfGravity(10)", lambda: brenzo.CenterOfGravity(10)),
        ("CyberneticCycle(10)", lambda: brenzo.CyberneticCycle(10)),
        ("EhlersStochastic(10)", lambda: brenzo.EhlersStochastic(10)),
        ("REFLEX(20)", brenzo.REFLEX),
        ("TRENDFLEX(20)", brenzo.TRENDFLEX),
        ("CTI(20)", brenzo.CTI),
    ]
    for name, make in alone:
        width = floors.width_of(make().batch(close[:1000]))
        report.row(f"{name} batch", per_element(best_of(lambda: make().batch(close), 3), N), road="batch",
                   floor=floors.memory_floor([close], width, chain=True))
    short = close[:SHORT_N]
    width = floors.width_of(brenzo.AUTOCORRPGRAM().batch(short[:1000]))
    report.row("AUTOCORRPGRAM(10,48) batch", per_element(best_of(lambda: brenzo.AUTOCORRPGRAM().batch(short), 3),
                                                         SHORT_N), road="batch",
               floor=floors.memory_floor([short], width, chain=True))
