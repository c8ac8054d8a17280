"""Volume and money flow."""
from families import candle_reads

TITLE = "Volume and money flow"
ENTRIES = {
    "OBV": dict(
        summary="On-balance volume: a running line that adds the volume on an up-close and subtracts it on a "
                "down-close.",
        outputs=None,
        aliases=("on balance volume", "on-balance volume"),
        takes=candle_reads("close and volume"),
    ),
    "MFI": dict(
        summary="Money flow index: 100 − 100 / (1 + P / N), P and N the sums over the last `period` bars of the "
                "raw money flow (typical price × volume) of the bars whose typical price rose and of those whose "
                "typical price fell (50 when both are 0, 100 when only N is), within 0 to 100 only while the "
                "typical prices are positive; two typical prices within the rounding bound of their sums (as "
                "prices equal as decimals give) count as unchanged.",
        outputs=None,
        aliases=("money flow index",),
        takes=candle_reads("high, low, close and volume"),
    ),
    "VWAP": dict(
        summary="Volume-weighted average price: Σ typical price × volume / Σ volume over every bar since "
                "construction or reset (no value while that volume is 0).",
        outputs=None,
        aliases=("volume weighted average price",),
        takes=candle_reads("high, low, close and volume"),
    ),
    "RollingVWAP": dict(
        summary="Rolling volume-weighted average price: Σ typical price × volume / Σ volume over the last "
                "`period` bars (no value while that volume is 0).",
        outputs=None,
        aliases=("rolling vwap", "moving vwap"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "ADL": dict(
        summary="Accumulation/distribution line: the running sum of the close location value times the volume "
                "(0 for a bar without range).",
        outputs=None,
        aliases=("AD", "A/D", "accumulation distribution", "chaikin ad line"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "VolumePriceTrend": dict(
        summary="Volume-price trend: a running line that adds the volume weighted by the relative change of the "
                "close.",
        outputs=None,
        aliases=("PVT", "VPT", "price volume trend"),
        takes=candle_reads("close and volume"),
    ),
    "ChaikinMoneyFlow": dict(
        summary="Chaikin money flow: the sum of money-flow volume over the last `period` bars divided by their "
                "volume sum (0 when that sum is 0).",
        outputs=None,
        aliases=("CMF", "chaikin money flow"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "ChaikinOscillator": dict(
        summary="Chaikin oscillator: the fast minus the slow exponential average of the "
                "accumulation/distribution line.",
        outputs=None,
        aliases=("ADOSC", "chaikin oscillator", "chaikin ad oscillator"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "ForceIndex": dict(
        summary="Force index: the close-to-close change times the volume, smoothed by an exponential average "
                "over `period`.",
        outputs=None,
        aliases=("EFI", "FI", "elder force index", "force index"),
        takes=candle_reads("close and volume"),
    ),
    "KVO": dict(
        summary="Klinger volume oscillator: the fast minus the slow exponential average of the signed volume "
                "force; a high + low + close within the rounding bound of the bar before's (as prices equal as "
                "decimals give) keeps the trend.",
        outputs=None,
        aliases=("klinger", "klinger volume oscillator", "klinger oscillator"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "VolumeOscillator": dict(
        summary="Volume oscillator: the short minus the long simple mean of volume, in percent of the long mean (0 "
                "when the long window has no volume, −100 while only the short one has none).",
        outputs=None,
        aliases=("PVO", "volume oscillator"),
        takes=candle_reads("volume"),
    ),
    "NVI": dict(
        summary="Negative volume index: compounds the close's relative change into an index, from `baseline`, "
                "only on bars whose volume fell.",
        outputs=None,
        aliases=("negative volume index",),
        takes=candle_reads("close and volume"),
    ),
    "PVI": dict(
        summary="Positive volume index: compounds the close's relative change into an index, from `baseline`, "
                "only on bars whose volume rose.",
        outputs=None,
        aliases=("positive volume index",),
        takes=candle_reads("close and volume"),
    ),
    "AdOscillator": dict(
        summary="Williams accumulation/distribution oscillator: the Williams A/D line minus the simple mean of "
                "its last 13 values.",
        outputs=None,
        aliases=("williams ad oscillator",),
        takes=candle_reads("high, low and close"),
    ),
    "AnchoredVWAP": dict(
        summary="Anchored volume-weighted average price over the bars since the anchor, which `set_anchor` "
                "moves to the next bar.",
        outputs=None,
        aliases=("anchored vwap", "AVWAP"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "DemandIndex": dict(
        summary="Demand index: smoothed buying against selling pressure from price moves and relative volume, "
                "between −100 and 100.",
        outputs=None,
        aliases=("demand index", "sibbet"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "TSV": dict(
        summary="Time segmented volume: the sum over the last `period` candles of volume × (close − previous "
                "close) (0.0 over a window without close changes or without volume).",
        outputs=None,
        aliases=("time segmented volume",),
        takes=candle_reads("close and volume"),
    ),
    "VZO": dict(
        summary="Volume zone oscillator: the exponentially averaged volume signed by the close's direction, in "
                "percent of the averaged volume (0 while no bar has had volume; bars without volume leave the "
                "ratio as it was).",
        outputs=None,
        aliases=("volume zone oscillator",),
        takes=candle_reads("close and volume"),
    ),
    "MarketFacilitationIndex": dict(
        summary="Market facilitation index: the bar's range per unit of volume, (high − low) / volume (no value "
                "for a bar without volume).",
        outputs=None,
        aliases=("BW MFI", "market facilitation index"),
        takes=candle_reads("high, low and volume"),
    ),
    "EaseOfMovement": dict(
        summary="Ease of movement: the simple mean over `period` candles of the midpoint move per box ratio "
                "(volume / `divisor`) / (high − low), a bar without volume counting 0.",
        outputs=None,
        aliases=("EOM", "EMV", "ease of movement"),
        takes=candle_reads("high, low and volume"),
    ),
    "Equivolume": dict(
        summary="Equivolume bar shape: the bar's height (high − low) and its width, its volume over the simple "
                "mean of the volume of the last `period` bars (0 when that mean is 0).",
        outputs=("height", "width"),
        aliases=("arms",),
        takes=candle_reads("high, low and volume"),
    ),
    "CandleVolume": dict(
        summary="Candle-volume bar shape: the candle body (close − open) and its width, its volume over the "
                "simple mean of the volume of the last `period` bars (0 when that mean is 0).",
        outputs=("body", "width"),
        aliases=("candle volume",),
        takes=candle_reads("open, close and volume"),
    ),
    "Wad": dict(
        summary="Williams accumulation/distribution: a running sum of the close's distance above the true low "
                "on an up-close and below the true high on a down-close.",
        outputs=None,
        aliases=("williams ad", "williams accumulation distribution"),
        takes=candle_reads("high, low and close"),
    ),
    "TwiggsMoneyFlow": dict(
        summary="Twiggs money flow: the Wilder-smoothed volume-weighted close location in the true range over the "
                "Wilder-smoothed volume, over `period` (0 when that volume is 0; with `period` above 1, bars "
                "without volume leave the ratio as it was).",
        outputs=None,
        aliases=("TMF", "twiggs"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "TradeVolumeIndex": dict(
        summary="Trade volume index: a running line adding the volume times a direction that changes only when "
                "the close moves by more than `min_tick`.",
        outputs=None,
        aliases=("TVI", "trade volume index"),
        takes=candle_reads("close and volume"),
    ),
    "IntradayIntensity": dict(
        summary="Intraday intensity: the close location value times the volume of the current bar alone (0 for "
                "a bar without range).",
        outputs=None,
        aliases=("II", "intraday intensity"),
        takes=candle_reads("high, low, close and volume"),
    ),
    "BetterVolume": dict(
        summary="Better volume: codes each candle 4 (climax and churn), ±3 (climax, up or down), 2 (high-volume "
                "churn), 1 (low volume) or 0 against the last `period` bars.",
        outputs=None,
        aliases=("better volume",),
        takes=candle_reads("open, high, low, close and volume"),
    ),
    "VolumeWeightedMacd": dict(
        summary="Volume-weighted MACD: the fast minus the slow volume-weighted moving average of the close, its "
                "exponential signal line, and their difference.",
        outputs=("macd", "signal", "histogram"),
        aliases=("VWMACD", "volume weighted macd"),
        takes=candle_reads("close and volume"),
    ),
}
