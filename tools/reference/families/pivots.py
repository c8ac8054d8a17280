"""Pivot levels."""
TITLE = "Pivot levels"
ENTRIES = {
    "ClassicPivots": dict(
        summary="Classic floor pivots of the bar: pp = (high + low + close) / 3 with three resistance and three "
                "support levels from it and the bar's range.",
        outputs=("pp", "r1", "r2", "r3", "s1", "s2", "s3"),
        aliases=("pivot points", "floor pivots", "PIVOT"),
    ),
    "FibonacciPivots": dict(
        summary="Fibonacci pivots of the bar: the classic pivot pp with resistances and supports at 0.382, 0.618 "
                "and 1 times the bar's range from it.",
        outputs=("pp", "r1", "r2", "r3", "s1", "s2", "s3"),
        aliases=("fibonacci pivot points", "fib pivots"),
    ),
    "Camarilla": dict(
        summary="Camarilla pivots of the bar: four resistance and four support levels at fixed fractions of the "
                "range (times 1.1) around the close, with the pivot.",
        outputs=("pp", "r1", "r2", "r3", "r4", "s1", "s2", "s3", "s4"),
        aliases=("camarilla pivot points",),
    ),
    "WoodiePivots": dict(
        summary="Woodie pivots of the bar: a close-weighted pivot (high + low + 2 * close) / 4 with two "
                "resistance and two support levels.",
        outputs=("pp", "r1", "r2", "s1", "s2"),
        aliases=("woodie pivot points", "woodie"),
    ),
    "CentralPivotRange": dict(
        summary="Central pivot range of the bar: the pivot (high + low + close) / 3 and the top and bottom "
                "central levels, the larger and the smaller of (high + low) / 2 and 2 * pivot - (high + low) / 2.",
        outputs=("pivot", "tc", "bc"),
        aliases=("CPR", "central pivot range"),
    ),
    "MurreyMathLines": dict(
        summary="Murrey math lines: nine levels dividing the range from the lowest low to the highest high of "
                "the last `period` bars into eighths, top first.",
        outputs=("mm8_8", "mm7_8", "mm6_8", "mm5_8", "mm4_8", "mm3_8", "mm2_8", "mm1_8", "mm0_8"),
        aliases=("murrey math", "MML"),
    ),
    "VolumeWeightedSr": dict(
        summary="Volume-weighted support and resistance: the volume-weighted mean of the lows and of the highs "
                "of the last `period` bars (plain means when the window has no volume).",
        outputs=("support", "resistance"),
        aliases=("volume weighted support resistance", "VWSR"),
    ),
}
