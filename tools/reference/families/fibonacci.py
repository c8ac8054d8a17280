"""Fibonacci tools."""
TITLE = "Fibonacci tools"
_ZZ = "of a 5% zigzag"


def _pivots_warmup(k: int) -> str:
    """The warm-up words of a tool that answers once its zigzag holds `k` pivots."""
    return f"the {k} swing pivots the tool needs, not inputs; the zigzag confirms them later"


_LEG_WARMUP = _pivots_warmup(2)
ENTRIES = {
    "FibRetracement": dict(
        warmup=_LEG_WARMUP,
        summary="Fibonacci retracement of the last swing leg " + _ZZ + ": the 0, 0.236, 0.382, 0.5, 0.618, 0.786 "
                "and 1 retracement levels measured back from the newer pivot.",
        outputs=("level_0", "level_236", "level_382", "level_500", "level_618", "level_786", "level_1000"),
        aliases=("fib retracement", "fibonacci retracement", "fibs"),
    ),
    "FibExtension": dict(
        warmup=_LEG_WARMUP,
        summary="Fibonacci extension of the last swing leg " + _ZZ + ": the 1.272, 1.414, 1.618, 2.0 and 2.618 "
                "extension levels.",
        outputs=("level_1272", "level_1414", "level_1618", "level_2000", "level_2618"),
        aliases=("fib extension", "fibonacci extension"),
    ),
    "FibProjection": dict(
        warmup=_pivots_warmup(3),
        summary="Fibonacci projection: the first of the last two swing legs " + _ZZ + " projected from the newest "
                "pivot at 0.618, 1, 1.618 and 2.618 of its length.",
        outputs=("level_618", "level_1000", "level_1618", "level_2618"),
        aliases=("fib projection", "fibonacci projection", "measured move"),
    ),
    "AutoFib": dict(
        warmup=_LEG_WARMUP,
        summary="Auto Fibonacci: the seven retracement levels (0 to 1) of the largest of up to five recent swing "
                "legs " + _ZZ + ".",
        outputs=("level_0", "level_236", "level_382", "level_500", "level_618", "level_786", "level_1000"),
        aliases=("auto fib", "auto fibonacci retracement"),
    ),
    "GoldenPocket": dict(
        warmup=_LEG_WARMUP,
        summary="Golden pocket: the band between the 0.618 and 0.65 retracements of the last swing leg " + _ZZ
                + ", with its middle.",
        outputs=("low", "mid", "high"),
        aliases=("golden pocket", "golden zone"),
    ),
    "FibConfluence": dict(
        warmup=_pivots_warmup(3),
        summary="Fibonacci confluence: among the 0.382, 0.5 and 0.618 retracements of the legs between the last "
                "three to six swing pivots " + _ZZ + ", the level whose 3% neighbourhood holds the most levels (a "
                "level lies in another's when they are at most 3% of the larger of the two apart, bound "
                "included), the one listed last winning a tie (legs oldest first, each leg's 0.382, 0.5 and 0.618 in "
                "that order): the neighbourhood's mean price and its number of levels.",
        outputs=("price", "strength"),
        aliases=("fib confluence", "fibonacci cluster"),
    ),
    "FibFan": dict(
        warmup=_LEG_WARMUP,
        summary="Fibonacci fan: the three fan lines at the current bar from the older of the last two swing "
                "pivots " + _ZZ + " through the 0.382, 0.5 and 0.618 retracements at the newer one.",
        outputs=("fan_382", "fan_500", "fan_618"),
        aliases=("fib fan", "fibonacci fan", "speed resistance lines"),
    ),
    "FibArcs": dict(
        warmup=_LEG_WARMUP,
        summary="Fibonacci arcs: the three arcs at the current bar around the newer of the last two swing pivots "
                + _ZZ + " at the 0.382, 0.5 and 0.618 retracements, bending back toward that pivot as bars pass.",
        outputs=("arc_382", "arc_500", "arc_618"),
        aliases=("fib arcs", "fibonacci arcs"),
    ),
    "FibChannel": dict(
        warmup=_pivots_warmup(3),
        summary="Fibonacci channel: at the current bar, the base line through the first and third of the last "
                "three swing pivots " + _ZZ + " and its parallels at 0.618, 1 and 1.618 times the middle pivot's distance "
                "from it.",
        outputs=("base", "level_618", "level_1000", "level_1618"),
        aliases=("fib channel", "fibonacci channel"),
    ),
    "FibTimeZones": dict(
        warmup="2 swing pivots, though one suffices for this tool; not inputs; the zigzag confirms them later",
        summary="Fibonacci time zones: 1.0 when the number of bars since the last swing pivot " + _ZZ + " is a "
                "Fibonacci number (else 0.0), and the bars left to the next one.",
        outputs=("on_zone", "bars_to_next"),
        aliases=("fib time zones", "fibonacci time"),
    ),
}
