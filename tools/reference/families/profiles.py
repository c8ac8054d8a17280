"""Volume and time profiles."""
TITLE = "Volume and time profiles"
_WIN = ("the last `period` candles cut into `bin_count` equal price bins between their lowest low and highest high "
        "(a price exactly on a bin edge in the bin above it)")
# The volume profile of the value-area classes, and how their value area grows.
_SPREAD = ("the last `period` candles, each candle's volume shared equally among the `bin_count` equal price bins "
           "(between the window's lowest low and highest high; a price exactly on a bin edge in the bin above it) "
           "that its low-to-high range touches")
_GROWN = ("grown from it one bin at a time toward the fuller neighbour (the upper one on a tie) until it holds at "
          "least `value_area_pct` of the window's volume")
# How equal bins are told, and how far apart they may be.
_BOUND = ("the bound follows the window's candle count, not the shares a bin holds: bins within a relative "
          "(`period` + 2) × 2^-53 of each other tie, so 1.0 and 1.0 + 50 ulp differ at `period` 2 and tie from "
          "`period` 48 on")
_TIES = ("bins within the rounding of their shares of each other (0.3 and 0.1 + 0.2) count as equal, the lower of "
         "equal fullest bins being the point of control; " + _BOUND)
ENTRIES = {
    "ValueArea": dict(
        summary="Value area of the volume profile of " + _SPREAD + ": the centre of the fullest bin (point of "
                "control) and the outer edges of the highest and lowest bins of the value area, " + _GROWN + "; "
                + _TIES + ".",
        outputs=("poc", "vah", "val"),
        aliases=("VAH", "VAL", "POC", "value area"),
    ),
    "VolumeProfile": dict(
        summary="Volume profile of " + _WIN + ": the price span and the volume per bin (batch: price_low, "
                "price_high and one column per bin).",
        outputs=("price_low", "price_high", "bin_{i}"),
        width="bin_count + 2",
        aliases=("VPVR", "volume by price", "volume profile"),
    ),
    "TpoProfile": dict(
        summary="Time-price-opportunity profile of " + _WIN + ": the price span and, per bin, the number of "
                "candles that touched it.",
        outputs=("price_low", "price_high", "count_{i}"),
        width="bin_count + 2",
        aliases=("TPO", "market profile"),
    ),
    "NakedPoc": dict(
        summary="Naked point of control: the point of control of each completed session of `session_len` "
                "candles stays on record until a later range touches it; answers the naked POC nearest the "
                "close, or the close when none remains.",
        outputs=None,
        aliases=("naked POC", "virgin POC", "nPOC"),
    ),
    "SinglePrints": dict(
        summary="Single prints: the number of the `bin_count` price bins of the last `period` candles that "
                "exactly one candle touched.",
        outputs=None,
        aliases=("single prints", "TPO singles"),
    ),
    "ProfileShape": dict(
        summary="Profile shape of the volume profile of " + _WIN + ": +1.0 when the point of control lies in "
                "the upper third of the bins (P shape), -1.0 in the lower third (b shape), 0.0 between.",
        outputs=None,
        aliases=("P profile", "b profile", "profile shape"),
    ),
    "HighLowVolumeNodes": dict(
        summary="High- and low-volume nodes of the volume profile of " + _WIN + ": the centre of the fullest bin "
                "and the centre of the least-filled bin that received any volume, the lowest of equal bins (bins "
                "within the rounding of their shares of each other counting as equal; " + _BOUND + ").",
        outputs=("hvn", "lvn"),
        aliases=("HVN", "LVN", "volume nodes"),
    ),
    "CompositeProfile": dict(
        summary="Composite profile of " + _SPREAD + ": the centres of the fullest bin (point of control) and of "
                "the highest and lowest bins of the value area, " + _GROWN + "; " + _TIES + ".",
        outputs=("poc", "vah", "val"),
        aliases=("composite volume profile",),
    ),
}
