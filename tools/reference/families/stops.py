"""Trailing stops and exits."""
from families import candle_reads

TITLE = "Trailing stops and exits"
ENTRIES = {
    "ChandelierExit": dict(
        summary="Chandelier exit: a long stop `multiplier` average true ranges below the highest high of the "
                "last `period` bars and a short stop the same distance above the lowest low.",
        outputs=("long_stop", "short_stop"),
        aliases=("chandelier", "chandelier exit"),
        takes=candle_reads("high, low and close"),
    ),
    "ChandeKrollStop": dict(
        summary="Chande-Kroll stop: preliminary stops `atr_multiplier` average true ranges from the "
                "`atr_period`-bar extremes, then the lowest and highest of them over `stop_period` bars.",
        outputs=("stop_long", "stop_short"),
        aliases=("CKSP", "chande kroll stop"),
        takes=candle_reads("high, low and close"),
    ),
    "AtrTrailingStop": dict(
        summary="ATR trailing stop: a stop line `multiplier` average true ranges from the close that only moves "
                "in the trade's favour and jumps to the other side when the close crosses it.",
        outputs=None,
        aliases=("atr trailing stop", "atr stop"),
        takes=candle_reads("high, low and close"),
    ),
    "HiLoActivator": dict(
        summary="Gann hi-lo activator: the previous bar's simple average of the lows over `period` while long, "
                "of the highs while short, turning long on a close above the previous high average and short on "
                "one below the previous low average.",
        outputs=None,
        aliases=("HILO", "gann hilo", "hi lo activator"),
        takes=candle_reads("high, low and close"),
    ),
    "VoltyStop": dict(
        summary="Volatility stop: a stop-and-reverse line `multiplier` average true ranges from the most "
                "favourable close of the current side.",
        outputs=None,
        aliases=("volatility stop", "volty"),
        takes=candle_reads("high, low and close"),
    ),
    "YoyoExit": dict(
        summary="Yo-yo exit: a long-only stop `multiplier` average true ranges below the close that only rises, "
                "freezes on exit and restarts on re-entry.",
        outputs=None,
        aliases=("yoyo", "yo-yo exit"),
        takes=candle_reads("high, low and close"),
    ),
    "DonchianStop": dict(
        summary="Donchian stop: the lowest low of the last `period` bars as the long stop and the highest high "
                "as the short stop.",
        outputs=("long_stop", "short_stop"),
        aliases=("donchian stop", "turtle stop"),
        takes=candle_reads("high and low"),
    ),
    "PercentageTrailingStop": dict(
        summary="Percentage trailing stop: a stop `percent` per cent behind the price that moves only in the "
                "side's favour and reverses the side when crossed.",
        outputs=None,
        aliases=("percent trailing stop",),
    ),
    "StepTrailingStop": dict(
        summary="Step trailing stop: a stop on the grid of multiples of `step_size`, long from the first "
                "price on: the grid line at or below the price minus the step (10.5 with step 1 gives 9.0), "
                "raised only; a price below it turns the side short, the stop then the grid line at or above "
                "the price plus the step, lowered only, until a price above it turns the side long again (the "
                "answer is the stop, without its side). A price on the stop as decimals (0.3 against 3 × 0.1) "
                "does not cross it.",
        outputs=None,
        aliases=("step stop",),
    ),
    "RenkoTrailingStop": dict(
        summary="Renko trailing stop: a stop one brick of `block_size` behind an anchor that follows the price "
                "in whole bricks, reversing the side when crossed. Bricks and crossings are counted as the "
                "decimals do: 0.3 is two bricks of 0.1 above 0.1, and a price on the stop as decimals does "
                "not cross it.",
        outputs=None,
        aliases=("renko stop",),
    ),
    "KaseDevStop": dict(
        summary="Kase dev-stop: a stop at the mean plus `dev` sample standard deviations (n − 1) of the last "
                "`period` two-bar "
                "ranges from the extreme, with the side (+1 long, −1 short); it starts long below the first "
                "value's high and moves only in the side's favour until a close beyond it turns the side.",
        outputs=("value", "direction"),
        aliases=("dev stop", "devstop"),
        takes=candle_reads("high, low and close"),
    ),
    "ElderSafeZone": dict(
        summary="Elder safe zone stop: while long the bar's low minus `coeff` times the mean depth by which "
                "lows broke below the previous low, while short the bar's high plus `coeff` times the mean "
                "height by which highs broke above the previous high, each mean taken over the bars of the last "
                "`period` that broke (0 when none did), ratcheting only in the trade's favour and flipping when "
                "the close crosses it, with the side (+1 long, −1 short).",
        outputs=("value", "direction"),
        aliases=("safezone", "safe zone", "elder"),
        takes=candle_reads("high, low and close"),
    ),
    "AtrRatchet": dict(
        summary="ATR ratchet: a stop placed `start_mult` average true ranges from the close on entering a side "
                "that moves `increment` average true ranges toward price each bar, so only in the side's favour, "
                "with the side (+1 long, −1 short; the first side is long; a close on the moved stop keeps the "
                "side).",
        outputs=("value", "direction"),
        aliases=("atr ratchet", "ratchet"),
        takes=candle_reads("high, low and close"),
    ),
    "Nrtr": dict(
        summary="Nick Rypock trailing reverse: a stop `pct` per cent from the most favourable close of the "
                "current side, with the side (+1 long, −1 short).",
        outputs=("value", "direction"),
        aliases=("nick rypock",),
        takes=candle_reads("close (the other fields are validated only)"),
    ),
    "ModifiedMaStop": dict(
        summary="Modified moving-average stop: a stop that follows the Wilder average of the closes over "
                "`period` only in the side's favour, with the side (+1 long, −1 short; the first side is short "
                "when the close of the first answer, the `period`-th, lies below the average, else long); a long "
                "side turns short when the stop lies above the close, a short side long when the close lies "
                "above the stop (an equal close turns nothing), the stop then starting again at the average.",
        outputs=("value", "direction"),
        aliases=("mma stop", "moving average stop"),
        takes=candle_reads("close (the other fields are validated only)"),
    ),
    "TimeBasedStop": dict(
        summary="Time-based stop: the progress toward an exit after `max_bars` bars, rising from 1/`max_bars` "
                "to 1.0.",
        outputs=None,
        aliases=("time stop", "bar count exit"),
        takes=candle_reads("nothing of it (every field is validated, none is used)"),
    ),
}
