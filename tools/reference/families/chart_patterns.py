"""Chart and harmonic patterns."""
TITLE = "Chart and harmonic patterns"
_SWING = "on the swing pivots of a 5% zigzag, scored on the bar that confirms the newest pivot"
# The equality of two pivot prices: relative to the larger, bound included.
_LEVEL = "(of the larger magnitude, bound included)"
_SIGN_FROM_D = "+1.0 when D is a swing low, -1.0 when a swing high"


def _xabcd(name: str, *windows: str) -> str:
    """The sentence of an XABCD pattern from its ratio windows, bounds included."""
    return (f"{name} harmonic pattern on the last five swing pivots X, A, B, C, D of a 5% zigzag, scored on the "
            f"bar that confirms D, every ratio within its window, bounds included ({', '.join(windows)}); "
            f"{_SIGN_FROM_D}, else 0.0.")


_PIVOTS_WARMUP = ("the swing pivots the pattern needs plus one: the least number of candles up to the first value, "
                  "which comes on the candle that confirms the last of those pivots")
ENTRIES = {
    "PivotReversal": dict(
        summary="Pivot reversal: +1.0 on the bar whose close rises above the latest pivot high from a previous "
                "close at or below it, -1.0 on the bar whose close falls below the latest pivot low from a previous "
                "close at or above it, else 0.0, pivots being highs (lows) strictly beyond the `left` bars before and "
                "the `right` bars after them.",
        outputs=None,
        aliases=("pivot reversal strategy", "swing high", "swing low"),
    ),
    "DoubleTopBottom": dict(
        warmup=_PIVOTS_WARMUP,
        summary="Double top (-1.0) or double bottom (+1.0) " + _SWING + ": two swing highs or two swing lows equal "
                "within 3% " + _LEVEL + ", else 0.0.",
        outputs=None,
        aliases=("double top", "double bottom"),
    ),
    "TripleTopBottom": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Triple top (-1.0) or triple bottom (+1.0) " + _SWING + ": three swing highs or three swing lows, "
                 "the first equal to the second and the second to the third, each within 3% " + _LEVEL + ", so that "
                 "the outer two may differ by nearly 6%, else 0.0."),
        outputs=None,
        aliases=("triple top", "triple bottom"),
    ),
    "HeadAndShoulders": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Head and shoulders (-1.0) or its inverse (+1.0) " + _SWING + ": a head strictly beyond two "
                 "shoulders equal to each other, the two neckline pivots between them equal to each other, each "
                 "pair within 3% " + _LEVEL + ", else 0.0."),
        outputs=None,
        aliases=("head and shoulders", "inverse head and shoulders", "H&S"),
    ),
    "Triangle": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Triangle on the last two swing highs and lows of a 5% zigzag, scored on the bar that confirms the "
                 "newest pivot, a pair flat when equal within 3% " + _LEVEL + ", and rising or falling when the later "
                 "one is more than 3% beyond the earlier: +1.0 ascending (flat highs, rising lows), -1.0 descending "
                 "(falling highs, flat lows), and for a symmetric triangle (falling highs, rising lows, neither pair "
                 "flat) the sign opposite to the kind of the newest pivot, else 0.0."),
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
        summary="Rectangle on the last two swing highs and lows of a 5% zigzag, scored on the bar that confirms the "
                "newest pivot: the two highs and the two lows each equal within 3% " + _LEVEL + ", answered with "
                "the sign opposite to the kind of the newest pivot (+1.0 at a swing low, -1.0 at a swing high), "
                "else 0.0.",
        outputs=None,
        aliases=("rectangle", "trading range", "box range"),
    ),
    "CupAndHandle": dict(
        warmup=_PIVOTS_WARMUP,
        summary=("Cup and handle on the last four swing pivots of a 5% zigzag, scored on the bar that confirms the "
                 "newest: a left rim, a cup bottom, a right rim equal to the left rim within 3% " + _LEVEL + " and a "
                 "handle that pulls back to strictly between the right rim and the bottom; +1.0 for a cup, -1.0 for "
                 "an inverted cup, else 0.0."),
        outputs=None,
        aliases=("cup and handle", "inverted cup and handle"),
    ),
    "Abcd": dict(
        warmup=_PIVOTS_WARMUP,
        summary="AB=CD pattern on the last four swing pivots A, B, C, D of a 5% zigzag, scored on the bar that "
                "confirms D: BC retraces 38.2% to 88.6% of AB and CD extends 113% to 261.8% of BC, bounds included, "
                "and CD matches AB within 10% of the longer, bound included; +1.0 when D is a swing low, -1.0 when a "
                "swing high, else 0.0.",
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
        summary=("Three drives pattern on the last seven swing pivots of a 5% zigzag, scored on the bar that "
                 "confirms the last: three drives in one direction, each 1.13 to 1.75 times the leg before it (the "
                 "lead-in leg, then each correction), drives 1 and 2 and drives 2 and 3 alike within 20% of the "
                 "longer, the lead-in leg and correction 1 and corrections 1 and 2 within 30% of the longer, every "
                 "bound included; +1.0 when the last drive ends at a swing low, -1.0 at a swing high, else 0.0."),
        outputs=None,
        aliases=("three drives",),
    ),
}
