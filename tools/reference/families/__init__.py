"""The families of the reference, in order; each module of this package holds
TITLE and ENTRIES for one family (see generate.py). `results` is the result
class Matrix, which belongs to no indicator family."""


# What update takes, for every class whose update takes one candle.
CANDLE = "a candle: 6-tuple (open, high, low, close, volume, timestamp) or dict"


def candle_reads(fields: str) -> str:
    """The `takes` text of a class whose update takes a candle and reads `fields`."""
    return CANDLE + "; reads " + fields


FAMILIES = [
    "moving_averages",
    "oscillators",
    "momentum",
    "trend",
    "volatility",
    "bands",
    "volume",
    "stops",
    "statistics",
    "cycles",
    "candlestick",
    "chart_patterns",
    "sequential",
    "pairs",
    "risk",
    "microstructure",
    "derivatives",
    "breadth",
    "price_transforms",
    "bars",
    "sessions",
    "profiles",
    "fibonacci",
    "pivots",
    "data_input",
    "live_feed",
    "results",
]
