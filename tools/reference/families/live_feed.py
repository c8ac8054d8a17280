"""Live exchange feed and REST history."""
TITLE = "Live exchange feed and REST history"
ENTRIES = {
    "BinanceFeed": dict(
        summary="Live Binance kline feed: a WebSocket subscription to the kline streams of `symbols` at one "
                "`interval`, polled with `next`, which answers the next kline event (or None on time-out) and "
                "reconnects on its own when the connection drops.",
        outputs=("symbol", "open", "high", "low", "close", "volume", "open_time", "is_closed"),
        aliases=("binance websocket", "kline stream", "live candles"),
        takes="next(timeout_ms=1000.0) polls for one kline event; close() ends the stream",
    ),
    "fetch_binance_klines": dict(
        summary="Fetches up to `limit` (1 to 1000) historical klines of one symbol and interval from Binance's "
                "REST endpoint, optionally bounded by `start_ms` and `end_ms`, as a list of candles.",
        outputs=("open", "high", "low", "close", "volume", "timestamp"),
        aliases=("binance klines", "REST history", "download candles"),
    ),
}
