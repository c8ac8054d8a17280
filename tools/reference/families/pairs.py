"""Pairs and cross-asset analytics."""
TITLE = "Pairs and cross-asset analytics"
ENTRIES = {
    "Beta": dict(
        summary="Rolling beta: the population covariance of asset and benchmark over the last `period` pairs, "
                "taken as passed (e.g. returns), divided by the benchmark's variance (0.0 when that is zero).",
        outputs=None,
        aliases=("BETA",),
    ),
    "PairwiseBeta": dict(
        summary="Pairwise beta: the regression slope of the log returns of `a` on those of `b` over the last "
                "`period` return pairs (0.0 when those of `b` do not vary).",
        outputs=None,
        aliases=("log-return beta", "pair beta"),
    ),
    "SpreadAr1Coefficient": dict(
        summary="AR(1) coefficient of the spread a - b: the least-squares slope of the spread on its previous "
                "value over the last `period` spreads (1 for a random walk, below 1 for a mean-reverting spread; "
                "0.0 when the previous values do not vary).",
        outputs=None,
        aliases=("AR1", "autoregressive coefficient", "mean reversion"),
    ),
    "PairSpreadZScore": dict(
        summary="Pair spread z-score: the log spread ln a - beta * ln b, beta the slope of ln a on ln b over "
                "`beta_period` pairs, as a z-score within its last `z_period` values (0.0 when they do not vary, "
                "or vary by no more than the rounding of the terms that formed them, as for legs that tick "
                "together). The spread has no intercept, so it depends on the prices' units: the same legs in "
                "other units can answer another z-score, even of the other sign.",
        outputs=None,
        aliases=("spread zscore", "pairs trading z-score"),
    ),
    "LeadLagCrossCorrelation": dict(
        summary="Lead-lag cross-correlation: the Pearson correlation of the `window` values of `a` that end "
                "`max_lag` steps before its newest with the `window` values of `b` shifted by each lag in "
                "[-`max_lag`, `max_lag`], answering the lag of the largest absolute correlation (a positive lag: "
                "`a` leads `b`; of tied shifts the first in the order 0, -1, +1, -2, +2, ...) and that correlation "
                "(0.0 for a shift with a side without spread, so (0, 0.0) when every shift has one).",
        outputs=("lag", "correlation"),
        aliases=("cross-correlation", "lead lag", "xcorr"),
    ),
    "Cointegration": dict(
        summary="Rolling Engle-Granger cointegration test over `period` pairs: the hedge ratio of `a` on `b` (with "
                "intercept), the newest residual (the spread) and the augmented Dickey-Fuller t-statistic of the "
                "residuals with `adf_lags` lags.",
        outputs=("hedge_ratio", "spread", "adf_stat"),
        aliases=("engle-granger", "ADF", "cointegration test"),
    ),
    "RelativeStrengthAB": dict(
        summary="Relative strength of two assets: the price ratio a / b, its simple moving average over "
                "`ma_period` and its RSI over `rsi_period`.",
        outputs=("ratio", "ratio_ma", "ratio_rsi"),
        aliases=("ratio chart", "relative strength comparative", "price relative"),
    ),
    "RollingCorrelation": dict(
        summary="Rolling correlation: the Pearson correlation of the changes of `a` and `b` over the last "
                "`period` steps (0.0 when either series of changes is flat).",
        outputs=None,
        aliases=(),
    ),
    "HasbrouckInformationShare": dict(
        summary="Hasbrouck information share of `a`: from a one-lag vector error-correction model of the two price "
                "changes fitted to `period` records, which span the last `period` + 2 pairs, the midpoint of its "
                "upper and lower bounds of price-discovery share, in [0, 1] (0.5 when a fit is singular or leaves "
                "no residual variance, as a window of at most four distinct records does).",
        outputs=None,
        aliases=("information share", "price discovery", "VECM"),
    ),
    "RollingCovariance": dict(
        summary="Rolling covariance: the population covariance of the changes of `a` and `b` over the last "
                "`period` steps.",
        outputs=None,
        aliases=("covariance", "COVAR"),
    ),
    "OuHalfLife": dict(
        summary="Ornstein-Uhlenbeck half-life, in bars, of the spread a - b: -ln 2 / lambda, lambda the slope of "
                "the spread's change on its previous level over the last `period` spreads (0.0 unless lambda is "
                "negative).",
        outputs=None,
        aliases=("half-life", "mean reversion half life", "OU"),
    ),
    "SpreadHurst": dict(
        summary="Hurst exponent of the spread a - b over the last `period` spreads: half the log-log slope of the "
                "mean squared change against the lag, limited to [0, 1] (0.5 when fewer than two lags have a "
                "mean squared change above 0).",
        outputs=None,
        aliases=("spread hurst exponent",),
    ),
    "DistanceSsd": dict(
        summary="Distance method: the sum of squared differences between the two price paths rebased to 1 at the "
                "oldest of the last `period` pairs (0.0 while that pair holds a price of 0).",
        outputs=None,
        aliases=("SSD", "distance method", "pairs selection"),
    ),
    "BetaNeutralSpread": dict(
        summary="Beta-neutral spread: the current residual a - (alpha + beta * b) of the regression of `a` on "
                "`b` with intercept over the last `period` pairs (a constant `b` has beta 0 and answers a minus "
                "the window's mean of a).",
        outputs=None,
        aliases=("hedged spread", "residual spread", "regression spread"),
    ),
    "VarianceRatio": dict(
        summary="Variance ratio of the spread a - b over `period` spreads: the variance of its `q`-bar changes "
                "divided by `q` times the variance of its one-bar changes (1 for a random walk, and 1 when the "
                "one-bar changes do not vary).",
        outputs=None,
        aliases=("Lo-MacKinlay", "variance ratio test"),
    ),
    "GrangerCausality": dict(
        summary="Granger causality over `period` pairs: the F statistic of adding `lag` lags of `b` to an "
                "autoregression of `a` on its own `lag` lags (0.0 where either fit is singular, as with fewer "
                "distinct rows than its parameters; +inf where the larger fit passes through every row and the "
                "smaller does not).",
        outputs=None,
        aliases=("granger", "F test"),
    ),
    "KalmanHedgeRatio": dict(
        summary="Kalman-filter hedge ratio: a two-state filter of a = beta * b + alpha + noise with random-walk "
                "states, answering the updated beta and alpha and the innovation measured before the update.",
        outputs=("hedge_ratio", "intercept", "spread"),
        aliases=("kalman filter", "dynamic hedge ratio"),
    ),
    "SpreadBollingerBands": dict(
        summary="Bollinger bands on the spread a - b: its mean over `period`, bands `num_std` population standard "
                "deviations above and below, and the spread's position within the bands (0.5 when they meet).",
        outputs=("middle", "upper", "lower", "percent_b"),
        aliases=("spread bands", "pairs bollinger"),
    ),
}
