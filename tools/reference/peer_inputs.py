"""The seeded inputs of the peers page: a random walk, a rough input with what
the walk lacks, a thin market on a price grid, a coin quoted in small units;
each a dict of columns (open, high, low, close, volume as floats, timestamp in
ms), and the derived columns some rows are fed (data_columns).
"""
from __future__ import annotations

import functools
import math
import random


ROWS = 2500
SEED = 20240611
START_MS = 1_704_067_200_000  # 2024-01-01 00:00 UTC
HOUR_MS = 3_600_000


def candles():
    """A seeded random walk of hourly candles: columns open, high, low, close,
    volume (floats) and timestamp (ms). Python's own generator, whose stream
    does not change across versions."""
    return {k: list(v) for k, v in _walk().items()}


@functools.lru_cache(maxsize=None)
def _walk():
    rng = random.Random(SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    close = 100.0
    for i in range(ROWS):
        open_ = close * (1.0 + rng.gauss(0.0, 0.002))
        close = open_ * math.exp(rng.gauss(0.0, 0.01))
        high = max(open_, close) * (1.0 + abs(rng.gauss(0.0, 0.004)))
        low = min(open_, close) * (1.0 - abs(rng.gauss(0.0, 0.004)))
        # Round to cents, as a feed does: equal prices (doji, equal lows) then occur.
        open_, high, low, close = (round(v, 2) for v in (open_, high, low, close))
        high, low = max(high, open_, close), min(low, open_, close)
        _append(cols, i, open_, high, low, close, round(1000.0 * math.exp(rng.gauss(0.0, 0.5)), 3))
    return cols


def _append(cols, i, open_, high, low, close, volume):
    for k, v in zip(("open", "high", "low", "close", "volume"), (open_, high, low, close, volume)):
        cols[k].append(v)
    cols["timestamp"].append(START_MS + i * HOUR_MS)


ROUGH_SEED = 20240612


def rough_candles():
    """What the walk lacks, seeded the same way and in cents: stretches of one
    kind after another, drawn in turn:

    - walk: the walk's own bars, 20 to 80 of them;
    - halt: one-price bars (open = high = low = close) at the last close, 20 to
      60 of them, half the halts without volume;
    - pin: the close held while the bars keep a range, 15 to 40 bars;
    - gap: one bar that opens 3 % to 8 % away from the last close, either way;
    - trend: a geometric climb or fall of 0.3 % to 0.8 % a bar with a little
      noise, 100 to 250 bars.

    Besides, one bar in twenty-five trades no volume."""
    rng = random.Random(ROUGH_SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    close, i = 100.0, 0

    def bar(open_, high, low, close_, quiet=False):
        nonlocal i
        open_, high, low, close_ = (round(v, 2) for v in (open_, high, low, close_))
        high, low = max(high, open_, close_), min(low, open_, close_)
        volume = 0.0 if quiet or rng.random() < 0.04 else round(1000.0 * math.exp(rng.gauss(0.0, 0.5)), 3)
        _append(cols, i, open_, high, low, close_, volume)
        i += 1
        return close_

    while i < ROWS:
        kind = rng.choice(("walk", "walk", "halt", "pin", "gap", "trend"))
        if kind == "walk":
            for _ in range(rng.randint(20, 80)):
                open_ = close * (1.0 + rng.gauss(0.0, 0.002))
                c = open_ * math.exp(rng.gauss(0.0, 0.01))
                close = bar(open_, max(open_, c) * (1.0 + abs(rng.gauss(0.0, 0.004))),
                            min(open_, c) * (1.0 - abs(rng.gauss(0.0, 0.004))), c)
        elif kind == "halt":
            quiet = rng.random() < 0.5
            for _ in range(rng.randint(20, 60)):
                close = bar(close, close, close, close, quiet)
        elif kind == "pin":
            for _ in range(rng.randint(15, 40)):
                close = bar(close, close * (1.0 + abs(rng.gauss(0.0, 0.004))),
                            close * (1.0 - abs(rng.gauss(0.0, 0.004))), close)
        elif kind == "gap":
            open_ = close * (1.0 + rng.choice((-1.0, 1.0)) * rng.uniform(0.03, 0.08))
            c = open_ * math.exp(rng.gauss(0.0, 0.01))
            close = bar(open_, max(open_, c) * 1.002, min(open_, c) * 0.998, c)
        else:
            step = rng.choice((-1.0, 1.0)) * rng.uniform(0.003, 0.008)
            for _ in range(rng.randint(100, 250)):
                open_ = close
                c = close * math.exp(step + rng.gauss(0.0, 0.001))
                close = bar(open_, max(open_, c) * 1.001, min(open_, c) * 0.999, c)
        if i >= ROWS:
            break
    return {k: v[:ROWS] for k, v in cols.items()}


THIN_SEED = 20240613
TICK = 0.05
MINUTE_MS = 60_000


def thin_candles():
    """What a thin market gives: minute bars on a price grid of 0.05 (near
    40.00), drawn in stretches of one kind after another:

    - quiet: 3 to 30 minutes without a trade, each a one-price bar at the last
      close without volume;
    - trading: 5 to 40 minutes of bars that open a tick from the last close
      (or at it) and move a few ticks, one in five of them a single trade (a
      one-price bar with volume).

    About a third of the bars have no volume. Volumes are round lots."""
    rng = random.Random(THIN_SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    last, i = 800, 0  # prices in ticks

    def bar(o, h, lo, c, volume):
        nonlocal i
        for k, v in zip(("open", "high", "low", "close"), (o, h, lo, c)):
            cols[k].append(round(v * TICK, 2))
        cols["volume"].append(float(volume))
        cols["timestamp"].append(START_MS + i * MINUTE_MS)
        i += 1

    while i < ROWS:
        if i > 0 and rng.random() < 0.38:
            for _ in range(rng.randint(3, 30)):
                bar(last, last, last, last, 0)
        else:
            for _ in range(rng.randint(5, 40)):
                o = last + rng.choice((-1, 0, 0, 1))
                volume = 100 * rng.randint(1, 20)
                if rng.random() < 0.2:
                    bar(o, o, o, o, volume)
                    last = o
                    continue
                c = o + rng.randint(-3, 3)
                bar(o, max(o, c) + rng.randint(0, 2), min(o, c) - rng.randint(0, 2), c, volume)
                last = c
    return {k: v[:ROWS] for k, v in cols.items()}


def data_columns(cols=None):
    cols = candles() if cols is None else cols
    cols["median"] = [(h + lo) / 2.0 for h, lo in zip(cols["high"], cols["low"])]
    prev = [cols["close"][0]] + cols["close"][:-1]
    cols["change"] = [100.0 * (c / p - 1.0) for c, p in zip(cols["close"], prev)]
    for k in ("high", "low"):
        col = cols[k]
        cols[f"{k}_return"] = [float("nan")] + [c / p - 1.0 for c, p in zip(col[1:], col[:-1])]
    return cols


BURN_IN = 1000


def burned_in(data: dict) -> dict:
    """The input after BURN_IN bars of the walk, scaled to end where the input opens: long enough that where
    each side started is forgotten when the input begins."""
    walk = candles()
    f = data["open"][0] / walk["close"][BURN_IN - 1]
    cols = {k: [v * f for v in walk[k][:BURN_IN]] + list(data[k]) for k in ("open", "high", "low", "close")}
    cols["volume"] = walk["volume"][:BURN_IN] + list(data["volume"])
    step = data["timestamp"][1] - data["timestamp"][0]
    cols["timestamp"] = [data["timestamp"][0] - (BURN_IN - i) * step for i in range(BURN_IN)] + list(data["timestamp"])
    return data_columns(cols)


COIN_SEED = 20240614
COIN_TICK = 1e-8


def coin_candles():
    """What a coin quoted in small units gives: hourly bars near 2.5e-5 on a
    tick of 1e-8 (prices are whole ticks, written as the decimal they are),
    volumes near 1e11 in whole units. Each hour, drawn in turn:

    - one in ten a one-price bar at the last close (or a tick from it);
    - the others bars that open a tick from the last close (or at it), close
      about 1 % away and reach a little beyond.

    Besides, one bar in five reports no volume, whatever its range."""
    rng = random.Random(COIN_SEED)
    cols = {k: [] for k in ("open", "high", "low", "close", "volume", "timestamp")}
    last = 2500  # prices in ticks
    for i in range(ROWS):
        o = max(1, last + rng.choice((-1, 0, 0, 1)))
        if rng.random() < 0.1:
            h = lo = c = o
        else:
            c = max(1, round(o * math.exp(rng.gauss(0.0, 0.01))))
            h = max(o, c) + round(abs(rng.gauss(0.0, 0.004)) * o)
            lo = max(1, min(o, c) - round(abs(rng.gauss(0.0, 0.004)) * o))
        volume = round(1e11 * math.exp(rng.gauss(0.0, 0.5)))
        last = c
        # A whole number of ticks over 1e8, correctly rounded: the double nearest the decimal price.
        _append(cols, i, *(v / 1e8 for v in (o, h, lo, c)), 0.0 if rng.random() < 0.2 else float(volume))
    return cols


def inputs() -> dict:
    return {"walk": data_columns(candles()), "rough": data_columns(rough_candles()),
            "thin": data_columns(thin_candles()), "coin": data_columns(coin_candles())}


INPUTS = ("walk", "rough", "thin", "coin")
ON = {"walk": "on the walk", "rough": "on the rough input", "thin": "on the thin market", "coin": "on the coin"}
OF = {"walk": "of the walk", "rough": "of the rough input", "thin": "of the thin market", "coin": "of the coin"}
NAMED = {"walk": "the walk", "rough": "the rough input", "thin": "the thin market", "coin": "the coin"}
