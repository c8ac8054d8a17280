"""Risk and performance ratios."""
TITLE = "Risk and performance ratios"
_RET = "one periodic return per step (a fraction: 0.01 is 1%)"
_LEVEL = "one level per step (a price or an equity value)"
_PAIR = "one pair of periodic returns per step: the asset's and the benchmark's"
ENTRIES = {
    "SharpeRatio": dict(
        summary="Rolling Sharpe ratio: (mean of the last `period` returns - `risk_free`) divided by their sample "
                "standard deviation, per period and not annualised (0.0 when that deviation is 0).",
        outputs=None,
        aliases=("sharpe", "sharpe ratio"),
        takes=_RET,
    ),
    "SortinoRatio": dict(
        summary="Rolling Sortino ratio: (mean of the last `period` returns - `mar`) divided by the downside "
                "deviation, the root mean squared shortfall below `mar` over the whole window (0.0 when no return "
                "is below `mar`).",
        outputs=None,
        aliases=("sortino", "sortino ratio"),
        takes=_RET,
    ),
    "CalmarRatio": dict(
        summary="Rolling Calmar ratio: the mean of the last `period` returns divided by the maximum drawdown of "
                "the equity curve they compound to from 1.0 (0.0 without a drawdown).",
        outputs=None,
        aliases=("calmar", "calmar ratio"),
        takes=_RET,
    ),
    "OmegaRatio": dict(
        summary="Rolling Omega ratio: over the last `period` returns, the sum of the gains above `threshold` "
                "divided by the sum of the shortfalls below it (+infinity without a shortfall, 1.0 when every "
                "return equals `threshold`).",
        outputs=None,
        aliases=("omega", "omega ratio"),
        takes=_RET,
    ),
    "MaxDrawdown": dict(
        summary="Rolling maximum drawdown: the largest fall from a positive peak to a later value within the "
                "last `period` levels, as a fraction of that peak (0.0 without one).",
        outputs=None,
        aliases=("MDD", "max drawdown", "maximum drawdown"),
        takes=_LEVEL,
    ),
    "AverageDrawdown": dict(
        summary="Average drawdown: the mean depth, each at its lowest point, of the drawdown episodes from a "
                "positive peak within the last `period` levels, the open one included (0.0 without one).",
        outputs=None,
        aliases=("average drawdown", "avg drawdown"),
        takes=_LEVEL,
    ),
    "DrawdownDuration": dict(
        summary="Drawdown duration: the number of consecutive values since construction that have stayed below "
                "the highest value seen so far (0 at a new high).",
        outputs=None,
        aliases=("time under water", "drawdown length"),
        takes=_LEVEL,
    ),
    "PainIndex": dict(
        summary="Pain index: the mean, over the last `period` levels, of each level's drawdown fraction below "
                "the window's running peak (0 under a peak that is not positive).",
        outputs=None,
        aliases=("pain index",),
        takes=_LEVEL,
    ),
    "ValueAtRisk": dict(
        summary="Historical value at risk: the loss at the (1 - `confidence`) quantile of the last `period` "
                "returns, linearly interpolated, as a positive number (0.0 when that quantile is not a loss).",
        outputs=None,
        aliases=("VaR", "value at risk", "historical VaR"),
        takes=_RET,
    ),
    "ConditionalValueAtRisk": dict(
        summary="Historical conditional value at risk (expected shortfall): the mean loss of the worst "
                "floor(n * (1 - `confidence`)) (at least one) of the last `period` returns, as a positive "
                "number (0.0 when that mean is not a loss).",
        outputs=None,
        aliases=("CVaR", "expected shortfall", "ES"),
        takes=_RET,
    ),
    "ProfitFactor": dict(
        summary="Profit factor: the sum of the gains over the sum of the loss magnitudes among the last "
                "`period` returns (+infinity without losses, 1.0 with neither gains nor losses).",
        outputs=None,
        aliases=("profit factor",),
        takes=_RET,
    ),
    "GainLossRatio": dict(
        summary="Gain/loss ratio: the mean gain over the mean loss magnitude among the last `period` returns "
                "(+infinity without losses, 1.0 with neither gains nor losses).",
        outputs=None,
        aliases=("payoff ratio", "win loss ratio"),
        takes=_RET,
    ),
    "RecoveryFactor": dict(
        summary="Recovery factor: the total return since the first value divided by the maximum drawdown from "
                "the running peak seen so far, counted only under a positive peak (0.0 before a drawdown, no "
                "value while the first value is 0).",
        outputs=None,
        aliases=("recovery factor",),
        takes=_LEVEL,
    ),
    "KellyCriterion": dict(
        summary="Kelly criterion: p - (1 - p) / b over the last `period` returns, p the share of them that are "
                "gains and b the mean gain over the mean loss magnitude (p without losses, -1.0 with losses but "
                "no gains).",
        outputs=None,
        aliases=("kelly", "kelly fraction"),
        takes=_RET,
    ),
    "TreynorRatio": dict(
        summary="Rolling Treynor ratio: the asset's mean excess return over `risk_free` per unit of its beta "
                "against the benchmark, over the last `period` pairs (0.0 for a flat benchmark or a beta of 0).",
        outputs=None,
        aliases=("treynor", "treynor ratio"),
        takes=_PAIR,
    ),
    "InformationRatio": dict(
        summary="Rolling information ratio: the mean active return (asset minus benchmark) over the last "
                "`period` pairs divided by its sample standard deviation (n − 1, the tracking error); a tracking "
                "error of zero, the same active return on every pair of the window, answers 0.0 whatever the "
                "mean.",
        outputs=None,
        aliases=("information ratio", "IR"),
        takes=_PAIR,
    ),
    "Alpha": dict(
        summary="Rolling Jensen's alpha: the asset's mean return minus the CAPM return risk_free + beta * "
                "(benchmark mean - risk_free), over the last `period` pairs (beta taken as 0 for a flat "
                "benchmark).",
        outputs=None,
        aliases=("jensen's alpha", "CAPM alpha"),
        takes=_PAIR,
    ),
    "WinRate": dict(
        summary="Win rate: the fraction of the last `period` returns that are strictly positive.",
        outputs=None,
        aliases=("hit rate", "win rate"),
        takes=_RET,
    ),
    "Expectancy": dict(
        summary="Expectancy: the mean of the last `period` returns divided by the mean magnitude of their "
                "negative returns (0.0 without one).",
        outputs=None,
        aliases=("R expectancy",),
        takes=_RET,
    ),
    "SterlingRatio": dict(
        summary="Rolling Sterling ratio: the mean of the last `period` returns divided by the mean depth of the "
                "drawdown episodes of the equity curve they compound to (the open episode included; 0.0 "
                "without one).",
        outputs=None,
        aliases=("sterling", "sterling ratio"),
        takes=_RET,
    ),
    "BurkeRatio": dict(
        summary="Rolling Burke ratio: the mean of the last `period` returns divided by the square root of the "
                "sum of the squared drawdown-episode depths of the equity curve they compound to (0.0 without "
                "an episode).",
        outputs=None,
        aliases=("burke", "burke ratio"),
        takes=_RET,
    ),
    "MartinRatio": dict(
        summary="Rolling Martin ratio: the mean of the last `period` returns divided by the ulcer index (root "
                "mean square percentage drawdown) of the equity curve they compound to (0.0 without a "
                "drawdown).",
        outputs=None,
        aliases=("martin", "ulcer performance index", "UPI"),
        takes=_RET,
    ),
    "TailRatio": dict(
        summary="Tail ratio: the 95th percentile of the last `period` returns divided by the magnitude of their "
                "5th percentile (0.0 when that is 0).",
        outputs=None,
        aliases=("tail ratio",),
        takes=_RET,
    ),
    "KRatio": dict(
        summary="K-ratio: the least-squares slope of the cumulative-return curve of the last `period` returns "
                "against the observation number, divided by the standard error of that slope (0.0 when the curve "
                "is a straight line, as when every return after the window's first is the same).",
        outputs=None,
        aliases=("k ratio", "kestner"),
        takes=_RET,
    ),
    "CommonSenseRatio": dict(
        summary="Common sense ratio: the tail ratio (95th over the magnitude of the 5th percentile) times the "
                "profit factor of the last `period` returns (0.0 without a loss or when the 5th percentile is "
                "0).",
        outputs=None,
        aliases=("common sense ratio",),
        takes=_RET,
    ),
    "GainToPainRatio": dict(
        summary="Gain-to-pain ratio: the net sum of the last `period` returns divided by the sum of their loss "
                "magnitudes (0.0 without a loss).",
        outputs=None,
        aliases=("gain to pain", "GPR"),
        takes=_RET,
    ),
    "UpsidePotentialRatio": dict(
        summary="Upside potential ratio: the mean excess above `mar` of the last `period` returns divided by "
                "their downside deviation below `mar` (0.0 when no return is below `mar`).",
        outputs=None,
        aliases=("upside potential ratio", "UPR"),
        takes=_RET,
    ),
    "M2Measure": dict(
        summary="M2 (Modigliani) measure: the rolling Sharpe ratio of the last `period` returns times "
                "`benchmark_stddev`, plus `risk_free` (0.0, not `risk_free`, when their deviation is 0).",
        outputs=None,
        aliases=("M2", "modigliani", "M squared"),
        takes=_RET,
    ),
}
