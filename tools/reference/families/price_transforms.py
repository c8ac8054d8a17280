"""Price transforms, candle features and Heikin-Ashi."""
TITLE = "Price transforms, candle features and Heikin-Ashi"
ENTRIES = {
    "TypicalPrice": dict(
        summary="Typical price: (high + low + close) / 3.",
        outputs=None,
        aliases=("TYPPRICE", "HLC3", "typical price"),
    ),
    "MedianPrice": dict(
        summary="Median price: (high + low) / 2.",
        outputs=None,
        aliases=("MEDPRICE", "HL2", "median price"),
    ),
    "WeightedClose": dict(
        summary="Weighted close: (high + low + 2 * close) / 4.",
        outputs=None,
        aliases=("WCLPRICE", "HLCC4", "weighted close"),
    ),
    "HeikinAshi": dict(
        summary="Heikin-Ashi candles: ha_close the mean of the four prices, ha_open the midpoint of the previous "
                "ha_open and ha_close, ha_high and ha_low the extremes of high or low with those two.",
        outputs=("ha_open", "ha_high", "ha_low", "ha_close"),
        aliases=("heikin ashi", "HA"),
    ),
    "SmoothedHeikinAshi": dict(
        summary="Smoothed Heikin-Ashi candles: the Heikin-Ashi rule applied to open, high, low and close each "
                "first smoothed by an exponential average of `period`.",
        outputs=("ha_open", "ha_high", "ha_low", "ha_close"),
        aliases=("smoothed heikin ashi", "SHA"),
    ),
    "HeikinAshiOscillator": dict(
        summary="Heikin-Ashi oscillator: the exponential average over `period` of the Heikin-Ashi body "
                "ha_close - ha_open.",
        outputs=None,
        aliases=("HA oscillator", "heikin ashi oscillator"),
    ),
    "AVGPRICE": dict(
        summary="Average price: (open + high + low + close) / 4.",
        outputs=None,
        aliases=("OHLC4", "average price"),
    ),
    "CloseVsOpen": dict(
        summary="Close versus open: (close - open) / open, the candle's own return (0.0 when open is zero).",
        outputs=None,
        aliases=("bar return", "intrabar return"),
    ),
    "BodySizePct": dict(
        summary="Body size: |close - open| / (high - low), the body as a fraction of the range (0.0 for a flat "
                "candle).",
        outputs=None,
        aliases=("body percent", "body ratio"),
    ),
    "WickRatio": dict(
        summary="Wick ratio: (upper wick - lower wick) / (high - low), between -1 and +1 (0.0 for a flat "
                "candle).",
        outputs=None,
        aliases=("shadow ratio", "wick imbalance"),
    ),
    "HighLowRange": dict(
        summary="High-low range: (high - low) / close (0.0 when close is zero).",
        outputs=None,
        aliases=("range percent", "HL range"),
    ),
}
