"""Cycle and filter indicators: the Hilbert-transform family and MAMA against
TA-Lib (batch, batch_fast where offered, update per call), then the rest of
the family on its own.

TA-Lib's HT_TRENDLINE is set beside our InstantaneousTrendline, the nearest
class by name. They are different filters: HT_TRENDLINE is the trendline
inside the Hilbert trend mode (the mean of the inputs over one rounded
dominant cycle, then a 4-3-2-1 weighted average), InstantaneousTrendline a
two-pole recursion with the factor 2 / (period + 1). That row compares cost
only."""
from common import N, best_of, data, per_element, try_import

import brenzo

talib = try_import("talib")

STREAM_N = 300_000
# AUTOCORRPGRAM does a few thousand multiply-adds per input; a shorter column keeps the run short.
SHORT_N = 100_000


def _update_row(report, label, make, xs):
    def ours():
        up = make().update
        for x in xs:
            up(x)

    report.row(f"{label} update", per_element(best_of(ours, 3), len(xs)), unit="ns/call")


def run(report):
    d = data()
    close, close_list = d["close"], d["close_list"]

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
        t = per_element(best_of(lambda: make().batch(close)), N)
        report.row(f"{name} batch", t, "ta-lib", ta_t, target=1 if ta_t else None)
        if fast:
            f = per_element(best_of(lambda: make().batch_fast(close)), N)
            report.row(f"{name} batch_fast", f, "ta-lib", ta_t, target=1 if ta_t else None)
        _update_row(report, name, make, close_list[:STREAM_N])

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
        report.row(f"{name} batch", per_element(best_of(lambda: make().batch(close), 3), N))
    short = close[:SHORT_N]
    report.row("AUTOCORRPGRAM(10,48) batch", per_element(best_of(lambda: brenzo.AUTOCORRPGRAM().batch(short), 3),
                                                         SHORT_N))
