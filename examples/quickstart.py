"""Streaming and batch indicators over a generated random walk."""
import random
from array import array

import brenzo

random.seed(1)
prices = array("d")
p = 100.0
for _ in range(40):
    p += random.gauss(0.0, 1.0)
    prices.append(p)

# Streaming: one value at a time; None while an indicator warms up.
sma, ema, wma, rsi = brenzo.SMA(10), brenzo.EMA(10), brenzo.WMA(10), brenzo.RSI(14)
print(f"{'i':>3} {'price':>9} {'SMA(10)':>9} {'EMA(10)':>9} {'WMA(10)':>9} {'RSI(14)':>9}")
for i, x in enumerate(prices):
    s, e, w, r = sma.update(x), ema.update(x), wma.update(x), rsi.update(x)
    if i >= 6 and i % 3 == 0:
        fmt = lambda v: f"{v:9.3f}" if v is not None else f"{'-':>9}"
        print(f"{i:3d} {x:9.3f} {fmt(s)} {fmt(e)} {fmt(w)} {fmt(r)}")

# Batch: whole columns at once, bit-identical to the streaming answers.
batch = brenzo.EMA(10).batch(prices)
assert batch[-1] == ema.value
print(f"batch EMA(10) last value {batch[-1]:.6f} equals the streaming one")
