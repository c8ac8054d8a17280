"""Chart and harmonic patterns."""
TITLE = "Chart and harmonic patterns"
_SWING = "on the swing pivots of a 5% zigzag, scored on the bar that confirms the newest pivot"
_PIVOTS_WARMUP = ("the swing pivots the pattern needs plus one: the least number of candles up to the first value, "
                  "which comes on the candle that confirms the last of those pivots")
ENTRIES = {
    "PivotReversal": dict(
        summary="Pivot reversal: +1.0 on the bar whose close crosses above the latest pivot high, -1.0 on the bar "
                "whose close crosses below the latest pivot low, else 0.0, pivots being highs (lows) strictly "
                "beyond the `left` bars before and the `right` bars after them.",
        outputs=None,
        aliases=("pivot reversal strategy", "swing high", "swing low"),
    ),
    "DoubleTopBottom": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Double top (-1.0) or double bottom (+1.0): two swing highs or two swing lows equal within 3%, "
                + _SWING + ".",
        outputs=None,
        aliases=("double top", "double bottom"),
    ),
    "TripleTopBottom": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Triple top (-1.0) or triple bottom (+1.0): three swing highs or three swing lows equal within 3%, "
                + _SWING + ".",
        outputs=None,
        aliases=("triple top", "triple bottom"),
    ),
    "HeadAndShoulders": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Head and shoulders (-1.0) or its inverse (+1.0): a head beyond two shoulders equal within 3%, "
                "with an even neckline, " + _SWING + ".",
        outputs=None,
        aliases=("head and shoulders", "inverse head and shoulders", "H&S"),
    ),
    "Triangle": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Triangle on the last two swing highs and lows of a 5% zigzag: +1.0 ascending (flat highs, rising "
                "lows), -1.0 descending (falling highs, flat lows), and for a symmetric triangle the sign "
                "opposite to the kind of the newest pivot.",
        outputs=None,
        aliases=("ascending triangle", "descending triangle", "symmetric triangle"),
    ),
    "Wedge": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Wedge on the last two swing highs and lows of a 5% zigzag: -1.0 for a rising wedge (lows rising "
                "faster than highs), +1.0 for a falling wedge (highs falling faster than lows), else 0.0.",
        outputs=None,
        aliases=("rising wedge", "falling wedge"),
    ),
    "FlagPennant": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Flag or pennant: a pole between two swing pivots followed by a counter-move shorter than half "
                "the pole; +1.0 after an upward pole (bull flag), -1.0 after a downward pole (bear flag).",
        outputs=None,
        aliases=("bull flag", "bear flag", "pennant", "flag"),
    ),
    "RectangleRange": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Rectangle: the last two swing highs and the last two swing lows each flat within 3%, answered "
                "with the sign opposite to the kind of the newest pivot (+1.0 at a swing low, -1.0 at a swing "
                "high).",
        outputs=None,
        aliases=("rectangle", "trading range", "box range"),
    ),
    "CupAndHandle": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Cup and handle: a left rim, a cup bottom, a right rim level with the left rim and a handle that "
                "pulls back without reaching the bottom; +1.0 for a cup, -1.0 for an inverted cup.",
        outputs=None,
        aliases=("cup and handle", "inverted cup and handle"),
    ),
    "Abcd": dict(
        warmup=_PIVOTS_WARMUP,
        summary="AB=CD pattern on the last four swing pivots: BC retraces 38.2% to 88.6% of AB, CD extends 113% to "
                "261.8% of BC and matches AB within 10%; +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=("AB=CD", "ABCD"),
    ),
    "Gartley": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Gartley harmonic pattern on the last five swing pivots X, A, B, C, D (AB 0.55 to 0.7 of XA, AD 0.74 "
                "to 0.84 of XA); +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "Butterfly": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Butterfly harmonic pattern on the last five swing pivots X, A, B, C, D (AB 0.74 to 0.84 of XA, AD "
                "1.27 to 1.618 of XA); +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "Bat": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Bat harmonic pattern on the last five swing pivots X, A, B, C, D (AB 0.382 to 0.5 of XA, AD 0.84 "
                "to 0.93 of XA); +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "Crab": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Crab harmonic pattern on the last five swing pivots X, A, B, C, D (AB 0.382 to 0.618 of XA, AD "
                "1.55 to 1.65 of XA); +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "Shark": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Shark harmonic pattern on the last five swing pivots X, A, B, C, D (AB 1.13 to 1.618 of XA, AD "
                "0.886 to 1.13 of XA); +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "Cypher": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Cypher harmonic pattern on the last five swing pivots X, A, B, C, D, with legs of its own "
                "proportions; +1.0 when D is a swing low, -1.0 when a swing high.",
        outputs=None,
        aliases=(),
    ),
    "ThreeDrives": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Three drives pattern on the last seven swing pivots: three drives in one direction with "
                "Fibonacci-proportioned corrections; +1.0 when the last drive ends at a swing low, -1.0 at a "
                "swing high.",
        outputs=None,
        aliases=("three drives",),
    ),
}
