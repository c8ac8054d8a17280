"""Rate-of-change and moving-average oscillators."""
from families import candle_reads

TITLE = "Rate-of-change and moving-average oscillators"
ENTRIES = {
    "MACD": dict(
        summary="Moving-average convergence/divergence: the fast minus the slow exponential average of the "
                "input, its exponential signal line over `signal`, and their difference.",
        outputs=("macd", "signal", "histogram"),
        aliases=("moving average convergence divergence",),
    ),
    "MACDFIX": dict(
        summary="MACD with the fixed 12/26 smoothing constants (0.15 and 0.075) and a signal line over "
                "`signal`.",
        outputs=("macd", "signal", "histogram"),
        aliases=("macd fix",),
    ),
    "MACDEXT": dict(
        summary="MACD whose fast, slow and signal averages are each of a kind chosen by a numeric type code "
                "(simple, exponential, weighted, double or triple exponential, triangular).",
        outputs=("macd", "signal", "histogram"),
        aliases=("macd ext", "macd with controllable ma type"),
    ),
    "ElderRay": dict(
        summary="Elder ray: bull power (high minus an exponential average of the close over `period`) and bear "
                "power (low minus the same average).",
        outputs=("bull_power", "bear_power"),
        aliases=("ERI", "elder ray index", "bull power", "bear power"),
        takes=candle_reads("high, low and close"),
    ),
    "PGO": dict(
        summary="Pretty good oscillator: the distance of the close from its `period`-bar simple mean in units "
                "of an exponential average of the true range (the last value again while that average is 0).",
        outputs=None,
        aliases=("pretty good oscillator",),
        takes=candle_reads("high, low and close"),
    ),
    "KST": dict(
        summary="Know sure thing: the sum of four simple-averaged rates of change weighted 1, 2, 3 and 4 (0 for "
                "a rate of change from a zero base; one that overflows, from a tiny base, is left out of its "
                "average and that input answers None), and a simple moving average of that sum as its signal "
                "line.",
        outputs=("kst", "signal"),
        aliases=("know sure thing",),
    ),
    "ROC": dict(
        summary="Rate of change in percent: 100 × (x − x[`period`]) / x[`period`] (0 when x[`period`] is 0).",
        outputs=None,
        aliases=("rate of change",),
    ),
    "TRIX": dict(
        summary="TRIX: the one-bar rate of change, in percent, of a triple exponential average over `period` (0 "
                "from a base of 0).",
        outputs=None,
        aliases=("triple exponential average",),
    ),
    "AwesomeOscillator": dict(
        summary="Awesome oscillator: the fast minus the slow simple mean of the median price (high + low) / 2.",
        outputs=None,
        aliases=("AO", "awesome"),
        takes=candle_reads("high and low"),
    ),
    "MOM": dict(
        summary="Momentum: the plain difference x − x[`period`].",
        outputs=None,
        aliases=("momentum",),
    ),
    "TSI": dict(
        summary="True strength index: 100 × the one-bar momentum smoothed over `long` then `short` exponential "
                "averages, over the same double smoothing of its absolute value (0 when that is 0, exactly ±100 "
                "when the two are equal; over a long halt it follows the exact averages).",
        outputs=None,
        aliases=("true strength index",),
    ),
    "PMO": dict(
        summary="Price momentum oscillator: the one-bar rate of change in percent smoothed by a custom "
                "exponential average, multiplied by 10 and smoothed again.",
        outputs=None,
        aliases=("price momentum oscillator", "decisionpoint"),
    ),
    "PPO": dict(
        summary="Percentage price oscillator: the fast minus the slow exponential average, in percent of the "
                "slow one (0 when that is 0).",
        outputs=None,
        aliases=("percentage price oscillator",),
    ),
    "DPO": dict(
        summary="Detrended price oscillator: the input ⌊`period` / 2⌋ + 1 bars back minus the simple mean of "
                "the last `period` inputs.",
        outputs=None,
        aliases=("detrended price oscillator",),
    ),
    "Coppock": dict(
        summary="Coppock curve: the sum of a long and a short percent rate of change, smoothed by a weighted "
                "moving average over `wma_period`.",
        outputs=None,
        aliases=("coppock curve",),
    ),
    "WaveTrend": dict(
        summary="WaveTrend: a channel index of the typical price smoothed into wt1, and a simple mean of wt1 as "
                "wt2.",
        outputs=("wt1", "wt2"),
        aliases=("wave trend", "WT"),
        takes=candle_reads("high, low and close"),
    ),
    "AcceleratorOscillator": dict(
        summary="Accelerator oscillator: the awesome oscillator minus its own simple mean over `signal_period`.",
        outputs=None,
        aliases=("AC", "accelerator"),
        takes=candle_reads("high and low"),
    ),
    "BalanceOfPower": dict(
        summary="Balance of power: the candle body (close − open) over its range (high − low), 0 for a candle "
                "without range.",
        outputs=None,
        aliases=("BOP", "balance of power"),
        takes=candle_reads("open, high, low and close"),
    ),
    "APO": dict(
        summary="Absolute price oscillator: the fast minus the slow exponential average.",
        outputs=None,
        aliases=("absolute price oscillator",),
    ),
    "AwesomeOscillatorHistogram": dict(
        summary="Awesome oscillator change: the awesome oscillator minus its value `sma_period` bars earlier.",
        outputs=None,
        aliases=("AO histogram",),
        takes=candle_reads("high and low"),
    ),
    "CFO": dict(
        summary="Chande forecast oscillator: the distance, in percent of the value, of the newest value from "
                "the end point of a least-squares line over the last `period` values (the last value again for "
                "a value of 0).",
        outputs=None,
        aliases=("chande forecast oscillator",),
    ),
    "ZeroLagMACD": dict(
        summary="Zero-lag MACD: the fast minus the slow zero-lag exponential average, a zero-lag signal line "
                "over `signal`, and their difference.",
        outputs=("macd", "signal", "histogram"),
        aliases=("zero lag macd", "ZLMACD"),
    ),
    "ElderImpulse": dict(
        summary="Elder impulse system: +1 when both the exponential average and the MACD histogram rise, −1 when "
                "both fall, 0 otherwise (while the price holds still, each slope keeps its last sign).",
        outputs=None,
        aliases=("impulse", "elder impulse system"),
    ),
    "STC": dict(
        summary="Schaff trend cycle: the MACD line passed twice through a stochastic over `schaff_period` "
                "values, each pass smoothed by `factor`, held within 0 to 100.",
        outputs=None,
        aliases=("schaff trend cycle", "schaff"),
    ),
    "ROCP": dict(
        summary="Rate of change as a fraction: (x − x[`period`]) / x[`period`] (0 when x[`period`] is 0).",
        outputs=None,
        aliases=("rate of change percentage",),
    ),
    "ROCR": dict(
        summary="Rate of change ratio: x / x[`period`] (0 when x[`period`] is 0).",
        outputs=None,
        aliases=("rate of change ratio",),
    ),
    "ROCR100": dict(
        summary="Rate of change ratio times 100: 100 × x / x[`period`] (0 when x[`period`] is 0).",
        outputs=None,
        aliases=("rate of change ratio 100",),
    ),
    "DisparityIndex": dict(
        summary="Disparity index: the distance of the value from its `period`-bar simple mean, in percent of "
                "the mean (0 when the mean is 0).",
        outputs=None,
        aliases=("disparity", "BIAS"),
    ),
    "Qstick": dict(
        summary="Qstick: the simple mean of the candle body (close − open) over the last `period` candles.",
        outputs=None,
        aliases=("q stick",),
        takes=candle_reads("open and close"),
    ),
    "WAVE_PM": dict(
        summary="Whistler wave PM: the squared `length`-bar change q against the exponential average v over "
                "`length` of the squared changes, scored 1 − exp(−q / 2v) (0 when v is not positive), smoothed "
                "exponentially over `smoothing` and scaled to 0 to 100.",
        outputs=None,
        aliases=("wave pm", "whistler"),
    ),
    "TsfOscillator": dict(
        summary="Time-series-forecast oscillator: the distance, in percent of the value, of the newest value "
                "from the one-bar-ahead forecast of a least-squares line over the last `period` values (the "
                "last value again for a value of 0).",
        outputs=None,
        aliases=("tsf oscillator", "forecast oscillator"),
    ),
    "MacdHistogram": dict(
        summary="MACD histogram: the MACD line minus its signal line.",
        outputs=None,
        aliases=("macd histogram", "MACDHIST"),
    ),
    "PpoHistogram": dict(
        summary="PPO histogram: the percentage price oscillator minus its exponential signal line over "
                "`signal`.",
        outputs=None,
        aliases=("ppo histogram",),
    ),
    "ProjectionOscillator": dict(
        summary="Projection oscillator: the close's position between the projection bands of the last `period` "
                "bars, in percent (50 when the bands meet).",
        outputs=None,
        aliases=("projection oscillator", "PO"),
        takes=candle_reads("high, low and close"),
    ),
}
