"""Market breadth."""
TITLE = "Market breadth"
_CS = ("one cross-section per tick: per-member sequences change, volume, new_high and new_low (members advance "
       "when change > 0, decline when < 0); batch takes one such sequence per tick for each field")
ENTRIES = {
    "AdvanceDecline": dict(
        summary="Advance-decline line: the running total of advancers minus decliners over the ticks.",
        outputs=None,
        aliases=("AD line", "advance decline line", "ADL breadth"),
        takes=_CS,
    ),
    "AdvanceDeclineRatio": dict(
        summary="Advance-decline ratio: the number of advancers over the number of decliners, no decliners "
                "counting as 1.",
        outputs=None,
        aliases=("AD ratio",),
        takes=_CS,
    ),
    "AdVolumeLine": dict(
        summary="Advance-decline volume line: the running total of advancing volume minus declining volume.",
        outputs=None,
        aliases=("AD volume line", "up down volume line"),
        takes=_CS,
    ),
    "McClellanOscillator": dict(
        summary="McClellan oscillator: the fast (0.1 weight) minus the slow (0.05 weight) exponential average, "
                "both seeded with the first tick's value, of the net advance ratio (A - D) / (A + D) * 1000 (0 "
                "when A + D is 0).",
        outputs=None,
        aliases=("mcclellan", "MCO"),
        takes=_CS,
    ),
    "McClellanSummationIndex": dict(
        summary="McClellan summation index: the running total of the McClellan oscillator.",
        outputs=None,
        aliases=("summation index", "MSI"),
        takes=_CS,
    ),
    "Trin": dict(
        summary="Arms index (TRIN): (advancers / decliners) divided by (advancing volume / declining volume), "
                "no decliners counting as 1 and an empty volume total as 1.0 (a total below 1.0, as in a coin's units, "
                "enters as it is).",
        outputs=None,
        aliases=("TRIN", "arms index", "short-term trading index"),
        takes=_CS,
    ),
    "BreadthThrust": dict(
        summary="Breadth thrust: the exponential average over `period` ticks of the advancing share advancers / "
                "(advancers + decliners) (0 when there are neither).",
        outputs=None,
        aliases=("zweig breadth thrust", "breadth thrust"),
        takes=_CS,
    ),
    "NewHighsNewLows": dict(
        summary="New highs minus new lows: the number of members flagged at a new high minus those at a new low.",
        outputs=None,
        aliases=("NH-NL", "net new highs"),
        takes=_CS,
    ),
    "HighLowIndex": dict(
        summary="High-low index: the mean over the last `period` ticks of the record-high percentage new highs * "
                "100 / (new highs + new lows) (0 when there are neither).",
        outputs=None,
        aliases=("record high percent", "high low index"),
        takes=_CS,
    ),
    "PercentAboveMa": dict(
        summary="Percent above moving average: the share of members flagged `above_ma`, in percent.",
        outputs=None,
        aliases=("percent above 200 day", "breadth percent above MA"),
        takes=_CS + "; also above_ma, one flag per member",
    ),
    "UpDownVolumeRatio": dict(
        summary="Up/down volume ratio: the advancing volume over the declining volume, an empty declining volume "
                "counting as 1.0 (a total below 1.0 enters as it is).",
        outputs=None,
        aliases=("up down volume", "UVOL/DVOL"),
        takes=_CS,
    ),
    "BullishPercentIndex": dict(
        summary="Bullish percent index: the share of members flagged `on_buy_signal`, in percent.",
        outputs=None,
        aliases=("BPI", "bullish percent"),
        takes=_CS + "; also on_buy_signal, one flag per member",
    ),
    "CumulativeVolumeIndex": dict(
        summary="Cumulative volume index: the running total of advancing volume minus declining volume (the "
                "same figure as the advance-decline volume line).",
        outputs=None,
        aliases=("CVI", "cumulative volume index"),
        takes=_CS,
    ),
    "AbsoluteBreadthIndex": dict(
        summary="Absolute breadth index: the absolute difference between advancers and decliners.",
        outputs=None,
        aliases=("ABI", "absolute breadth"),
        takes=_CS,
    ),
    "TickIndex": dict(
        summary="Tick index: advancers minus decliners on the current tick.",
        outputs=None,
        aliases=("TICK", "NYSE tick"),
        takes=_CS,
    ),
}
