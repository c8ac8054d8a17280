"""Market data input."""
TITLE = "Market data input"
_CANDLE = ("open", "high", "low", "close", "volume", "timestamp")
ENTRIES = {
    "TickAggregator": dict(
        summary="Tick aggregator: rolls trade ticks up into candles of a fixed `bucket` size; each tick that "
                "falls into a later bucket closes the open candle and returns it, with flat placeholder candles "
                "for empty buckets when `gap_fill` is on.",
        outputs=_CANDLE,
        aliases=("tick to OHLCV", "trade aggregation", "bar builder"),
        answers={"push": "the candles the tick closed: none while the open candle continues, with gap_fill one "
                         "flat candle of zero volume more for each empty bucket between"},
    ),
    "Resampler": dict(
        summary="Resampler: merges candles of a fine timeframe into candles of the coarser `timeframe`, returning "
                "each higher-timeframe candle once a candle of a later bucket arrives (flush returns the one "
                "still open).",
        outputs=_CANDLE,
        aliases=("resample", "timeframe conversion", "1m to 5m"),
        takes="one candle as six values (open, high, low, close, volume, timestamp); answers a list of completed "
              "candles, each a 6-tuple",
        answers={"flush": "the candle still open (flush ends it), or None when none is open"},
    ),
    "CandleReader": dict(
        summary="CSV candle reader: parses candle CSV text with the header timestamp,open,high,low,close,volume "
                "into validated candles, which `read` returns as a list.",
        outputs=_CANDLE,
        aliases=("read csv", "csv loader", "OHLCV csv"),
        answers={"read": "every candle of the text, in its order"},
    ),
}
