"""Alternative bars and labels."""
TITLE = "Alternative bars and labels"
_BUILT = "; update answers the list of bars the input completed, batch one Matrix row per completed bar"
ENTRIES = {
    "ThreeLineBreak": dict(
        summary="Three-line break direction: +1.0 or -1.0, the direction of the last line formed, a close "
                "continuing it when it goes beyond the newest stored close and turning it only when it goes the "
                "other way beyond the lowest or highest of the last `lines` stored closes (the first close and "
                "those that formed lines).",
        outputs=None,
        aliases=("three line break", "3LB"),
    ),
    "RenkoBars": dict(
        summary="Renko bricks of `box_size`: a brick continues one box beyond the last brick in its direction, a "
                "reversal takes two" + _BUILT + "; a close the decimals put on a brick's line reaches it (0.3 reaches "
                "0.2 + 0.1).",
        outputs=("open", "close", "direction"),
        aliases=("renko", "renko chart"),
    ),
    "KagiBars": dict(
        summary="Kagi segments: a line extends while closes make new extremes in its direction and ends when a "
                "close retraces `reversal` from the extreme" + _BUILT + "; a retrace the decimals make exactly "
                "`reversal` reaches it.",
        outputs=("start", "end", "direction"),
        aliases=("kagi", "kagi chart"),
    ),
    "PointAndFigureBars": dict(
        summary="Point-and-figure columns: closes snapped to a `box_size` grid extend the current column of X's "
                "or O's, which ends on a move of `reversal` boxes against it" + _BUILT + ".",
        outputs=("direction", "high", "low"),
        aliases=("point and figure", "P&F", "PnF"),
    ),
    "RangeBars": dict(
        summary="Range bars: a bar completes each time the close moves `range` from the last bar's close in "
                "either direction" + _BUILT + "; a close the decimals put on a bar's line reaches it.",
        outputs=("open", "close", "direction"),
        aliases=("range bars", "range chart"),
    ),
    "TickBars": dict(
        summary="Tick bars: a bar of open, high, low, close and summed volume after every `ticks` inputs"
                + _BUILT + ".",
        outputs=("open", "high", "low", "close", "volume"),
        aliases=("tick bars", "tick chart"),
    ),
    "VolumeBars": dict(
        summary="Volume bars: a bar completes with the input that brings the volume summed since the bar opened to "
                "at least `volume_per_bar`, that whole input included and no excess carried into the next bar"
                + _BUILT + ".",
        outputs=("open", "high", "low", "close", "volume"),
        aliases=("volume bars", "volume chart"),
    ),
    "DollarBars": dict(
        summary="Dollar bars: a bar completes with the input that brings the traded value summed since the bar "
                "opened (the sum of close * volume of its inputs) to at least `dollar_per_bar`, that whole input "
                "included and no excess carried into the next bar" + _BUILT + ".",
        outputs=("open", "high", "low", "close", "volume", "dollar"),
        aliases=("dollar bars", "value bars"),
    ),
    "ImbalanceBars": dict(
        summary="Tick-imbalance bars: a bar completes when the sum of tick-rule signs of the closes since it "
                "opened reaches `threshold` in absolute value" + _BUILT + ".",
        outputs=("open", "high", "low", "close", "imbalance", "direction"),
        aliases=("imbalance bars", "tick imbalance bars"),
    ),
    "RunBars": dict(
        summary="Tick-run bars: a bar completes when a run of inputs in one tick direction reaches `run_length`"
                + _BUILT + ".",
        outputs=("open", "high", "low", "close", "length", "direction"),
        aliases=("run bars", "tick run bars"),
    ),
    "ThreeLineBreakBars": dict(
        summary="Three-line break lines: a new line each time a close goes beyond the last line's close in the "
                "current direction, reversing only beyond the lowest or highest open or close of the last "
                "`lines` lines" + _BUILT + ".",
        outputs=("open", "close", "direction"),
        aliases=("three line break chart",),
    ),
    "TrendLabel": dict(
        summary="Trend label: the sign of the least-squares slope of the last `period` prices (+1.0 rising, -1.0 "
                "falling, 0.0 flat).",
        outputs=None,
        aliases=("trend label", "slope sign"),
    ),
    "RegimeLabel": dict(
        summary="Volatility regime label: the sample standard deviation of the last `vol_period` log returns (0.0 "
                "for equal returns) against the quartiles of its last `lookback` values: -1.0 below the lower "
                "quartile, +1.0 above the upper, 0.0 between.",
        outputs=None,
        aliases=("volatility regime", "regime label"),
    ),
}
