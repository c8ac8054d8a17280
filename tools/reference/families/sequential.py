"""Sequential counts."""
TITLE = "Sequential counts"
ENTRIES = {
    "DemarkPivots": dict(
        summary="DeMark pivots: from the bar just completed, DeMark's X value (a weighted sum of high, low and "
                "close whose weights depend on close against open) gives a pivot with one resistance and one "
                "support level for the next bar.",
        outputs=("pp", "r1", "s1"),
        aliases=("demark pivot points", "DeMark pivots"),
    ),
    "TDSetup": dict(
        summary="TD setup count: the number of consecutive bars, up to `target`, closing below (+, a buy setup) "
                "or above (-, a sell setup) the close `lookback` bars earlier, as one signed number.",
        outputs=None,
        aliases=("TD Sequential setup", "TD setup", "demark 9"),
    ),
    "TDSequential": dict(
        summary="TD Sequential: the signed setup count, the signed countdown that a completed setup starts (the "
                "bars closing at or below the low (buy) or at or above the high (sell) `countdown_lookback` bars "
                "earlier, up to `countdown_target`, the final one only on a bar whose low (buy) is at or below, or "
                "whose high (sell) at or above, the close of the bar that brought the count to `countdown_target` - "
                "5) and the phase's direction.",
        outputs=("setup", "countdown", "direction"),
        aliases=("TD Sequential", "demark sequential", "9-13"),
    ),
    "TDDeMarker": dict(
        summary="TD DeMarker: over the last `period` bars, the share of the summed high expansions (DeMax) in the "
                "sum of high and low expansions (DeMax plus DeMin), between 0 and 1, and 0.5 when neither expanded.",
        outputs=None,
        aliases=("DeMarker", "DEM", "demark oscillator"),
    ),
    "TDREI": dict(
        summary="TD range expansion index: over `period` bars, the high and low changes against two bars earlier "
                "that pass the overlap tests with the bars five to eight back, in percent of the total absolute "
                "change, clamped to [-100, 100].",
        outputs=None,
        aliases=("REI", "range expansion index"),
    ),
    "TDPressure": dict(
        summary="TD pressure: the average over `period` bars of the body-to-range share of each bar times its "
                "volume, relative to the average volume, in percent between -100 and +100.",
        outputs=None,
        aliases=("TD pressure ratio", "demark pressure"),
    ),
    "TDCombo": dict(
        summary="TD Combo: the signed countdown of the setup-countdown engine with a stricter countdown bar (also "
                "closing strictly beyond the previous close with a low at or below, or a high at or above, the "
                "previous one) and no qualifier on the final count.",
        outputs=None,
        aliases=("TD Combo", "demark combo"),
    ),
    "TDDWave": dict(
        summary="TD D-Wave: the current wave number, in the cycle 1 to 8, of the alternating swing highs and lows, "
                "the first swing being wave 1 and a swing of the same kind as the one before extending it rather "
                "than starting a wave, a swing high (low) being a bar whose high is strictly above (low strictly "
                "below) those of the `strength` bars on each side, and a bar that is both being neither.",
        outputs=None,
        aliases=("TD D-Wave", "demark wave count"),
    ),
    "TDMovingAverage": dict(
        summary="TD moving averages: simple moving averages of the median price (high + low) / 2 over "
                "`period_st1` (ST1) and `period_st2` (ST2) bars.",
        outputs=("st1", "st2"),
        aliases=("TD moving average", "ST1", "ST2"),
    ),
    "TDCountdown": dict(
        summary="TD countdown alone: the signed countdown of the TD Sequential setup-countdown engine (positive "
                "for a buy countdown, negative for a sell countdown).",
        outputs=None,
        aliases=("TD countdown", "demark 13"),
    ),
    "TDLines": dict(
        warmup="the candles stored before a setup can count, plus one (`lookback` + 1); the first value waits for a "
               "setup that reaches `target`",
        summary="TDST setup lines: the resistance at the highest high of the last buy setup that reached `target` "
                "and the support at the lowest low of the last sell setup that reached it (NaN while unset).",
        outputs=("resistance", "support"),
        aliases=("TDST", "TD setup trend", "TD lines"),
    ),
    "TDRangeProjection": dict(
        summary="TD range projection: the projected high and low of the next bar from DeMark's X value of the "
                "bar just completed.",
        outputs=("projected_high", "projected_low"),
        aliases=("demark range projection", "TD range projection"),
    ),
    "TDDifferential": dict(
        summary="TD differential: +1.0 after two lower closes while buying pressure rises and selling pressure "
                "falls, -1.0 after two higher closes with the opposite pressures, else 0.0.",
        outputs=None,
        aliases=("TD differential",),
    ),
    "TDOpen": dict(
        summary="TD Open: +1.0 when a bar opens below the previous low and trades back above it, -1.0 when it "
                "opens above the previous high and trades back below it, else 0.0.",
        outputs=None,
        aliases=("TD open",),
    ),
    "TDRiskLevel": dict(
        warmup="the candles stored before a setup can count, plus one (`lookback` + 1); the first value waits for a "
               "setup that reaches `target`",
        summary="TD risk levels: the lowest low of the last completed buy setup minus that bar's true range "
                "(buy risk) and the highest high of the last completed sell setup plus that bar's true range "
                "(sell risk), NaN while unset; a setup runs on past `target`, and each of its bars sets the level "
                "again from its running extreme (of tied extremes the earlier bar's, with its true range).",
        outputs=("buy_risk", "sell_risk"),
        aliases=("TD risk level", "demark stop"),
    ),
    "TDCamouflage": dict(
        summary="TD Camouflage: +1.0 when a white bar closes below the previous close with a low below the "
                "previous low, -1.0 when a black bar closes above the previous close with a high above the "
                "previous high, else 0.0.",
        outputs=None,
        aliases=("TD camouflage",),
    ),
    "TDClop": dict(
        summary="TD CLOP: +1.0 when a bar opens below and closes above both the previous open and close, -1.0 "
                "for the reverse, else 0.0.",
        outputs=None,
        aliases=("TD CLOP",),
    ),
    "TDClopwin": dict(
        summary="TD CLOPWIN: when a bar opens and closes inside the previous bar's body or at its ends, +1.0 if it "
                "closes at or above its open and -1.0 if below; else 0.0.",
        outputs=None,
        aliases=("TD CLOPWIN",),
    ),
    "TDPropulsion": dict(
        summary="TD Propulsion: +1.0 when a bar opens at or above the previous close and closes above the "
                "previous high, -1.0 when it opens at or below the previous close and closes below the previous "
                "low, else 0.0.",
        outputs=None,
        aliases=("TD propulsion",),
    ),
    "TDTrap": dict(
        summary="TD Trap: after a bar strictly inside the one before it (a shared high or low is not inside), +1.0 "
                "when the current bar closes above that inside bar's high, -1.0 when it closes below its low, else "
                "0.0.",
        outputs=None,
        aliases=("TD trap",),
    ),
}
