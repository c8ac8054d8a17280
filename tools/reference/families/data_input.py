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
        takes="push(price, size, timestamp): one trade tick; answers a list of closed candles, each a 6-tuple",
    ),
    "Resampler": dict(
        summary="Resampler: merges candles of a fine timeframe into candles of the coarser `timeframe`, returning "
                "each higher-timeframe candle once a candle of a later bucket arrives (flush returns the one "
                "still open).",
        outputs=_CANDLE,
        aliases=("resample", "timeframe conversion", "1m to 5m"),
        takes="one candle as six values (open, high, low, close, volume, timestamp); answers a list of completed "
              "candles, each a 6-tuple",
    ),
    "CandleReader": dict(
        summary="CSV candle reader: parses candle CSV text with the header timestamp,open,high,low,close,volume "
                "into validated candles, which `read` returns as a list.",
        outputs=_CANDLE,
        aliases=("read csv", "csv loader", "OHLCV csv"),
        takes="the CSV text, once, at construction; read() answers a list of candles, each a 6-tuple",
    ),
}
