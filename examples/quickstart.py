"""Streaming and batch indicators over a generated random walk, then over
bundled candle data read from CSV and resampled."""
import random
from array import array
from pathlib import Path
from typing import Optional

import brenzo

random.seed(1)
prices = array("d")
p = 100.0
for _ in range(40):
    p += random.gauss(0.0, 1.0)
    prices.append(p)



def fmt(v: Optional[float]) -> str:
    return f"{v:9.3f}" if v is not None else f"{'-':>9}"


# Streaming: one value at a time; None while an indicator warms up.
sma, ema, wma, rsi = brenzo.SMA(10), brenzo.EMA(10), brenzo.WMA(10), brenzo.RSI(14)
print(f"{'i':>3} {'price':>9} {'SMA(10)':>9} {'EMA(10)':>9} {'WMA(10)':>9} {'RSI(14)':>9}")
for i, x in enumerate(prices):
    s, e, w, r = sma.update(x), ema.update(x), wma.update(x), rsi.update(x)
    if i >= 6 and i % 3 == 0:
        print(f"{i:3d} {x:9.3f} {fmt(s)} {fmt(e)} {fmt(w)} {fmt(r)}")

# Batch: whole columns at once, bit-identical to the streaming answers.
batch = brenzo.EMA(10).batch(prices)
assert batch[-1] == ema.value
print(f"batch EMA(10) last value {batch[-1]:.6f} equals the streaming one")

# Several outputs: a Matrix with one row per input (macd, signal, histogram),
# iterated row by row, each row an array('d').
macd = brenzo.MACD().batch(prices)
for i, row in enumerate(macd):
    if i >= len(prices) - 3:
        macd_line, signal, histogram = row
        print(f"MACD row {i}: {macd_line:8.4f} {signal:8.4f} {histogram:8.4f}")

# Candle data: the bundled one-minute candles (CSV text), resampled to five
# minutes (timestamps are epoch milliseconds), then ATR and RSI of the result.
csv_text = (Path(__file__).parent / "candles_1m.csv").read_text()
candles = brenzo.CandleReader(csv_text).read()  # [(open, high, low, close, volume, timestamp), ...]
to_5m = brenzo.Resampler(5 * 60_000)
bars = [bar for c in candles for bar in to_5m.update(*c)] + [to_5m.flush()]
_, high, low, close, _, stamps = zip(*bars)
atr, rsi_5m = brenzo.ATR(14).batch(high, low, close), brenzo.RSI(14).batch(close)
print(f"{len(candles)} one-minute candles -> {len(bars)} five-minute bars")
print(f"{'timestamp':>13} {'close':>9} {'ATR(14)':>9} {'RSI(14)':>9}")
for i in range(len(bars) - 5, len(bars)):
    print(f"{stamps[i]:13d} {close[i]:9.2f} {atr[i]:9.4f} {rsi_5m[i]:9.3f}")
