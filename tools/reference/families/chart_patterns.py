"""Chart and harmonic patterns."""
TITLE = "Chart and harmonic patterns"
_SWING = "on the swing pivots of a 5% zigzag, scored on the bar that confirms the newest pivot"
_SIGN_FROM_D = "+1.0 when D is a swing low, -1.0 when a swing high"


def _xabcd(name: str, *windows: str) -> str:
    """The sentence of an XABCD pattern from its ratio windows, bounds included."""
    return (f"{name} harmonic pattern on the last five swing pivots X, A, B, C, D, every ratio within its bounds "
            f"({', '.join(windows)}); {_SIGN_FROM_D}.")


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
        summary=("Triple top (-1.0) or triple bottom (+1.0): three swing highs or three swing lows, the first and "
                 "the second equal within 3% and the second and the third within 3% (so the outer two may differ by "
                 "nearly 6%), " + _SWING + "."),
        outputs=None,
        aliases=("triple top", "triple bottom"),
    ),
    "HeadAndShoulders": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Head and shoulders (-1.0) or its inverse (+1.0): a head strictly beyond two shoulders equal within "
                 "3%, with the two neckline pivots between them equal within 3%, " + _SWING + "."),
        outputs=None,
        aliases=("head and shoulders", "inverse head and shoulders", "H&S"),
    ),
    "Triangle": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Triangle on the last two swing highs and lows of a 5% zigzag, a pair flat when equal within 3% and "
                 "rising or falling when the later one is more than 3% beyond the earlier: +1.0 ascending (flat highs, "
                 "rising lows), -1.0 descending (falling highs, flat lows), and for a symmetric triangle (falling "
                 "highs, rising lows, neither pair flat) the sign opposite to the kind of the newest pivot."),
        outputs=None,
        aliases=("ascending triangle", "descending triangle", "symmetric triangle"),
    ),
    "Wedge": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Wedge on the last two swing highs and lows of a 5% zigzag: -1.0 for a rising wedge (highs and lows "
                 "both rising, the lows by more), +1.0 for a falling wedge (highs and lows both falling, the highs by "
                 "more), else 0.0."),
        outputs=None,
        aliases=("rising wedge", "falling wedge"),
    ),
    "FlagPennant": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Flag or pennant on the last three swing pivots of a 5% zigzag, scored on the bar that confirms "
                "the newest: a pole between the oldest two followed by a counter-move to the newest shorter than "
                "half the pole; +1.0 after an upward pole (bull flag), -1.0 after a downward pole (bear flag), else "
                "0.0.",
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
        summary=("Cup and handle: a left rim, a cup bottom, a right rim equal to the left rim within 3% and a handle "
                 "that pulls back to strictly between the right rim and the bottom; +1.0 for a cup, -1.0 for an "
                 "inverted cup."),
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
        summary=_xabcd("Gartley", "AB 0.55 to 0.7 of XA", "BC 0.382 to 0.886 of AB", "CD 1.13 to 1.618 of BC",
                   "AD 0.74 to 0.84 of XA"),
        outputs=None,
        aliases=(),
    ),
    "Butterfly": dict(
        warmup=_PIVOTS_WARMUP,
        summary=_xabcd("Butterfly", "AB 0.74 to 0.84 of XA", "BC 0.382 to 0.886 of AB", "CD 1.618 to 2.618 of BC",
                   "AD 1.27 to 1.618 of XA"),
        outputs=None,
        aliases=(),
    ),
    "Bat": dict(
        warmup=_PIVOTS_WARMUP,
        summary=_xabcd("Bat", "AB 0.382 to 0.5 of XA", "BC 0.382 to 0.886 of AB", "CD 1.618 to 2.618 of BC",
                   "AD 0.84 to 0.93 of XA"),
        outputs=None,
        aliases=(),
    ),
    "Crab": dict(
        warmup=_PIVOTS_WARMUP,
        summary=_xabcd("Crab", "AB 0.382 to 0.618 of XA", "BC 0.382 to 0.886 of AB", "CD 2.24 to 3.618 of BC",
                   "AD 1.55 to 1.65 of XA"),
        outputs=None,
        aliases=(),
    ),
    "Shark": dict(
        warmup=_PIVOTS_WARMUP,
        summary=_xabcd("Shark", "AB 1.13 to 1.618 of XA", "BC 1.618 to 2.24 of AB", "CD 0.382 to 0.886 of BC",
                   "AD 0.886 to 1.13 of XA"),
        outputs=None,
        aliases=(),
    ),
    "Cypher": dict(
        warmup=_PIVOTS_WARMUP,
        summary=_xabcd("Cypher", "AB 0.382 to 0.618 of XA", "XC 1.272 to 1.414 of XA", "CD 0.74 to 0.83 of XC"),
        outputs=None,
        aliases=(),
    ),
    "ThreeDrives": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Three drives pattern on the last seven swing pivots: three drives in one direction, each 1.13 to "
                 "1.75 times the leg before it (the lead-in leg, then each correction), drive 2 within 20% of drive 1 "
                 "and drive 3 of drive 2, correction 1 within 30% of the lead-in leg and correction 2 of correction 1; "
                 "+1.0 when the last drive ends at a swing low, -1.0 at a swing high."),
        outputs=None,
        aliases=("three drives",),
    ),
}
