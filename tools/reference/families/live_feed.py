"""Live exchange feed and REST history."""
TITLE = "Live exchange feed and REST history"
_INTERVALS = ("interval: an integer code (not milliseconds, not text): 0 = 1s, 1 = 1m, 2 = 3m, 3 = 5m, 4 = 15m, "
              "5 = 30m, 6 = 1h, 7 = 2h, 8 = 4h, 9 = 6h, 10 = 8h, 11 = 12h, 12 = 1d, 13 = 3d, 14 = 1w, 15 = 1M; "
              "16 to 255 raise ValueError, a value outside 0 to 255 OverflowError, a text such as \"1m\" TypeError")
ENTRIES = {
    "BinanceFeed": dict(
        summary="Live Binance kline feed: a WebSocket subscription to the kline streams of `symbols` at one "
                "`interval`, polled with `next`, which answers the next kline event (or None on time-out) and "
                "reconnects on its own when the connection drops.",
        outputs=("symbol", "open", "high", "low", "close", "volume", "open_time", "is_closed"),
        aliases=("binance websocket", "kline stream", "live candles"),
        answers={"next": "or None on time-out; symbol in lower case, open_time the kline's open time (Unix "
                         "milliseconds, the field to compare for klines skipped or repeated across a reconnection), "
                         "is_closed True once the kline is final"},
        notes=("symbols: one text of comma-separated symbols, such as \"BTCUSDT,ETHUSDT\", each trimmed of white "
               "space, empty parts dropped; a list raises TypeError \"'list' object is not an instance of 'str'\", "
               "a text without a symbol ValueError \"at least one symbol is required\"",
               _INTERVALS,
               "next raises RuntimeError \"binance feed closed\" after `close` (and on every later call), and "
               "also for one call whose reconnection gave up or whose message failed to decode (a kline with high "
               "below low or NaN prices, text that is no JSON, an empty frame, JSON nested too deep): then the "
               "feed stays open and the next call reads on"),
    ),
    "fetch_binance_klines": dict(
        summary="Fetches up to `limit` (1 to 1000) historical klines of one symbol and interval from Binance's "
                "REST endpoint, optionally bounded by `start_ms` and `end_ms`, as a list of candles.",
        outputs=("open", "high", "low", "close", "volume", "timestamp"),
        aliases=("binance klines", "REST history", "download candles"),
        answers={"": "one per row of the answer, in its order; timestamp the kline's open time (Unix milliseconds)"},
        notes=(_INTERVALS,),
    ),
}
