"""Writes candles_1m.csv beside this file: 480 one-minute candles of a made-up
market (a seeded random walk), for the quickstart. Run it again to rebuild the
file; the output is the same on every run."""
import random
from pathlib import Path

START_MS = 1_704_153_600_000  # 2024-01-02 00:00 UTC
ROWS = 480


def main() -> None:
    rng = random.Random(20240102)
    lines = ["timestamp,open,high,low,close,volume"]
    close = 100.0
    for i in range(ROWS):
        open_ = close
        close = round(open_ * (1.0 + rng.gauss(0.0, 0.002)), 2)
        high = round(max(open_, close) + 0.01 + abs(rng.gauss(0.0, 0.08)), 2)
        low = round(min(open_, close) - 0.01 - abs(rng.gauss(0.0, 0.08)), 2)
        volume = round(rng.lognormvariate(3.0, 0.5), 3)
        lines.append(f"{START_MS + 60_000 * i},{open_:.2f},{high:.2f},{low:.2f},{close:.2f},{volume}")
    Path(__file__).with_name("candles_1m.csv").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
