"""Cycle and filter indicators."""
TITLE = "Cycle and filter indicators"
ENTRIES = {
    "HT_PHASOR": dict(
        summary="Hilbert transform phasor: the in-phase and quadrature components of the dominant cycle ((0.0, "
                "0.0) on a constant series or closes alternating between two prices: a kernel filter within the "
                "rounding bound of its terms is 0; every threshold of the Hilbert family is relative to the "
                "terms it tests, so the same prices in any unit answer alike).",
        outputs=("inphase", "quadrature"),
        aliases=("phasor", "hilbert transform"),
    ),
    "SuperSmoother": dict(
        summary="Ehlers' two-pole super-smoother low-pass filter over `period`, fed with the midpoint of the "
                "last two inputs.",
        outputs=None,
        aliases=("SSF", "super smoother"),
    ),
    "FisherTransform": dict(
        summary="Ehlers' Fisher transform of the input's smoothed position in the range of the last `period` "
                "inputs, plus half its previous value.",
        outputs=None,
        aliases=("fisher", "fisher transform"),
    ),
    "InverseFisherTransform": dict(
        summary="Inverse Fisher transform: the hyperbolic tangent of `scale` × input.",
        outputs=None,
        aliases=("IFT", "inverse fisher", "tanh"),
    ),
    "Decycler": dict(
        summary="Ehlers' simple decycler: the input minus its two-pole high-pass over `period`.",
        outputs=None,
        aliases=(),
    ),
    "DecyclerOscillator": dict(
        summary="Decycler oscillator: the decycler of length `fast` minus the decycler of length `slow`.",
        outputs=None,
        aliases=("decycler oscillator",),
    ),
    "RoofingFilter": dict(
        summary="Ehlers' roofing filter: a one-pole high-pass at `hp_period` followed by a super smoother at "
                "`lp_period`.",
        outputs=None,
        aliases=("roofing",),
    ),
    "CenterOfGravity": dict(
        summary="Ehlers' centre of gravity: the age-weighted balance point of the last `period` inputs, centred "
                "so a flat window gives 0.",
        outputs=None,
        aliases=("CG", "COG", "center of gravity", "centre of gravity"),
    ),
    "CyberneticCycle": dict(
        summary="Ehlers' cybernetic cycle: a two-pole high-pass recursion with alpha 2 / (`period` + 1) over a "
                "four-input smoothing of the prices.",
        outputs=None,
        aliases=("cyber cycle",),
    ),
    "InstantaneousTrendline": dict(
        summary="Ehlers' instantaneous trendline: a trendline recursion with factor 2 / (`period` + 1), started "
                "from a three-tap weighted average.",
        outputs=None,
        aliases=("HT_TRENDLINE", "itrend", "instantaneous trendline"),
    ),
    "EhlersStochastic": dict(
        summary="Ehlers' stochastic: the roofing-filtered price placed in the range of its last `period` values, "
                "scaled to [−1, 1] and averaged with the previous value (over a long halt, the exact filters' "
                "answer as they ring down).",
        outputs=None,
        aliases=("ehlers stochastic", "roofing stochastic"),
    ),
    "EmpiricalModeDecomposition": dict(
        summary="Empirical mode decomposition trend: the mean of a band-pass output tuned to `period` over the "
                "last 2 × `period` values; the `upper` and `lower` thresholds are getters.",
        outputs=None,
        aliases=("EMD", "empirical mode decomposition"),
    ),
    "HilbertDominantCycle": dict(
        summary="Hilbert transform dominant cycle: the smoothed dominant-cycle period in bars (a new period "
                "where Re and Im are above 2.2e-16 of the magnitude of their products, in any unit).",
        outputs=None,
        aliases=("HT_DCPERIOD", "dominant cycle period"),
    ),
    "HT_DCPHASE": dict(
        summary="Hilbert transform dominant-cycle phase, in degrees: the arctangent where the imaginary sum is "
                "above 1e-5 of the mean smoothed price (0.001 at a price of 100), and sums within their rounding "
                "bound count as 0 (180 + 360 / the smoothed period over a whole period of equal or alternating "
                "prices, so 240 on a constant series).",
        outputs=None,
        aliases=("dominant cycle phase",),
    ),
    "HT_TRENDMODE": dict(
        summary="Hilbert transform trend versus cycle mode: 1 while the series is trending, 0 while it is in a "
                "cycle.",
        outputs=None,
        aliases=("trend mode",),
    ),
    "AdaptiveCycle": dict(
        summary="Adaptive cycle length: half the Hilbert dominant-cycle period, rounded and held within 3 to "
                "25.",
        outputs=None,
        aliases=("adaptive period",),
    ),
    "SineWave": dict(
        summary="Hilbert sine wave: the sine of the dominant-cycle phase; the lead sine (phase + 45°) is the "
                "`lead` getter (−0.866, the sine of 240°, on a constant series).",
        outputs=None,
        aliases=("HT_SINE",),
    ),
    "MAMA": dict(
        summary="MESA adaptive moving average: an exponential average whose factor follows the phase change of the "
                "dominant cycle between `slow_limit` and `fast_limit` (`fast_limit` over equal prices), with its "
                "half-speed following line; the phase moves wherever the in-phase component is nonzero beyond "
                "rounding, in any unit.",
        outputs=("mama", "fama"),
        aliases=("MESA", "mesa adaptive moving average"),
    ),
    "FAMA": dict(
        summary="Following adaptive moving average: the line that follows MAMA with half its adaptive factor.",
        outputs=None,
        aliases=("following adaptive moving average",),
    ),
    "BANDPASS": dict(
        summary="Ehlers' two-pole band-pass filter tuned to the cycle length `period`, its width set by "
                "`bandwidth`.",
        outputs=None,
        aliases=("band pass filter",),
    ),
    "EVENBETTERSINE": dict(
        summary="Ehlers' even better sinewave: the mean of the last three super-smoothed high-pass values over "
                "their root mean square, in [−1, 1] (over a long halt, the exact filters' answer as they ring "
                "down; on closes alternating between two prices, the exact wave of the decaying high-pass sum, "
                "0.991859 with the defaults at every price).",
        outputs=None,
        aliases=("EBSW", "even better sinewave"),
    ),
    "AUTOCORRPGRAM": dict(
        summary="Ehlers' autocorrelation periodogram: the dominant cycle period in bars between `min_period` and "
                "`max_period` (over a long halt, the exact filters' answer as they ring down).",
        outputs=None,
        aliases=("autocorrelation periodogram", "dominant cycle"),
    ),
    "HIGHPASS": dict(
        summary="Ehlers' two-pole high-pass filter over `period`.",
        outputs=None,
        aliases=("high pass filter",),
    ),
    "REFLEX": dict(
        summary="Ehlers' reflex: how far the older super-smoothed values lie from the line joining the oldest and "
                "the newest, over their recent root mean square (0.0 over equal prices; in a halt after motion once "
                "the smoothed price has settled exactly on the halt's, about 3 to 4 × `period` bars in).",
        outputs=None,
        aliases=(),
    ),
    "TRENDFLEX": dict(
        summary="Ehlers' trendflex: how far the newest super-smoothed value lies above the older ones, over their "
                "recent root mean square (0.0 over equal prices; in a halt after motion once the smoothed price has "
                "settled exactly on the halt's, about 3 to 4 × `period` bars in).",
        outputs=None,
        aliases=(),
    ),
    "CTI": dict(
        summary="Correlation trend indicator: the correlation of the last `period` values with their time "
                "index, from −1 to 1.",
        outputs=None,
        aliases=("correlation trend indicator",),
    ),
}
