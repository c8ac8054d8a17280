"""Rolling statistics and regression."""
from families import candle_reads

TITLE = "Rolling statistics and regression"
ENTRIES = {
    "LinearRegression": dict(
        summary="Linear regression end point: the value at the newest position of the least-squares line "
                "through the last `period` values.",
        outputs=None,
        aliases=("LINEARREG", "LSMA", "least squares moving average", "linreg"),
    ),
    "LinRegSlope": dict(
        summary="Slope of the least-squares line through the last `period` values, per position.",
        outputs=None,
        aliases=("LINEARREG_SLOPE", "slope", "linreg slope"),
    ),
    "ZScore": dict(
        summary="Z-score: the distance of the newest value from the mean of the last `period` values in "
                "population standard deviations; 0.0 when the window's values are all equal.",
        outputs=None,
        aliases=("z score", "standard score"),
    ),
    "LinRegAngle": dict(
        summary="Angle in degrees of the slope of the least-squares line through the last `period` values, "
                "atan(slope) × 180/π. The slope is in price per bar, so the angle depends on the price's unit "
                "(the same series in cents answers another angle).",
        outputs=None,
        aliases=("LINEARREG_ANGLE", "linreg angle"),
    ),
    "Variance": dict(
        summary="Rolling population variance of the last `period` values.",
        outputs=None,
        aliases=("VAR",),
    ),
    "CoefficientOfVariation": dict(
        summary="Coefficient of variation: the population standard deviation of the last `period` values "
                "divided by their mean.",
        outputs=None,
        aliases=("CV", "coefficient of variation"),
    ),
    "Skewness": dict(
        summary="Rolling population skewness of the last `period` values (0.0 when they are all equal).",
        outputs=None,
        aliases=("skew",),
    ),
    "Kurtosis": dict(
        summary="Rolling population excess kurtosis of the last `period` values.",
        outputs=None,
        aliases=("kurt",),
    ),
    "StandardError": dict(
        summary="Standard error of the least-squares regression of the last `period` values, √(SSE / (n − 2)).",
        outputs=None,
        aliases=("STDERR", "standard error", "standard error of regression"),
    ),
    "DetrendedStdDev": dict(
        summary="Population standard deviation of the residuals of the last `period` values about their "
                "least-squares line, √(SSE / n).",
        outputs=None,
        aliases=("detrended standard deviation", "residual standard deviation"),
    ),
    "RSquared": dict(
        summary="Coefficient of determination r² of the least-squares line through the last `period` values.",
        outputs=None,
        aliases=("R2", "r squared", "coefficient of determination"),
    ),
    "Autocorrelation": dict(
        summary="Sample autocorrelation of the last `period` values at lag `lag` (0.0 for a window without "
                "spread).",
        outputs=None,
        aliases=("ACF", "serial correlation"),
    ),
    "MedianAbsoluteDeviation": dict(
        summary="Median absolute deviation of the last `period` values from their median, unscaled.",
        outputs=None,
        aliases=("MAD", "median absolute deviation"),
    ),
    "HurstExponent": dict(
        summary="Hurst exponent of the last `period` values by rescaled-range analysis over 1 to `chunks` "
                "sub-windows, clamped to [0, 1] (sub-windows without spread take no part; 0.5 when fewer than two "
                "lengths yield a point, as on a window of equal values).",
        outputs=None,
        aliases=("hurst", "rescaled range", "R/S"),
    ),
    "PearsonCorrelation": dict(
        summary="Pearson product-moment correlation of the last `period` pairs (x, y).",
        outputs=None,
        aliases=("CORREL", "correlation", "pearson"),
    ),
    "SpearmanCorrelation": dict(
        summary="Spearman rank correlation of the last `period` pairs (x, y): the Pearson correlation of their "
                "average ranks.",
        outputs=None,
        aliases=("spearman", "rank correlation"),
    ),
    "MIDPRICE": dict(
        summary="Midpoint price: the midpoint of the highest high and the lowest low of the last `period` "
                "candles.",
        outputs=None,
        aliases=("mid price",),
        takes=candle_reads("high and low (the other fields are validated only)"),
    ),
    "MIDPOINT": dict(
        summary="Midpoint: the midpoint of the largest and the smallest of the last `period` values.",
        outputs=None,
        aliases=("midrange", "mid range"),
    ),
    "LINEARREG_INTERCEPT": dict(
        summary="Intercept of the least-squares line through the last `period` values: its value at the oldest "
                "position.",
        outputs=None,
        aliases=("linreg intercept", "intercept"),
    ),
    "TSF": dict(
        summary="Time series forecast: the value one position past the newest of the least-squares line through "
                "the last `period` values.",
        outputs=None,
        aliases=("time series forecast", "forecast"),
    ),
    "LogReturn": dict(
        summary="Log return: the natural logarithm of the newest value over the value `period` steps before it.",
        outputs=None,
        aliases=("log return", "logarithmic return"),
    ),
    "RollingIqr": dict(
        summary="Interquartile range of the last `period` values: the 0.75 minus the 0.25 interpolated "
                "quantile.",
        outputs=None,
        aliases=("IQR", "interquartile range"),
    ),
    "RollingPercentileRank": dict(
        summary="Percentile rank, 0 to 100, of the newest value among the last `period` values, ties counted "
                "half.",
        outputs=None,
        aliases=("percent rank", "percentile rank", "PERCENTRANK"),
    ),
    "RollingQuantile": dict(
        summary="Linearly interpolated `quantile` of the last `period` values.",
        outputs=None,
        aliases=("quantile", "rolling percentile"),
    ),
    "SHANNONENT": dict(
        summary="Shannon entropy, in bits, of a histogram of the last `period` values in `bins` equal-width "
                "bins from their minimum to their maximum.",
        outputs=None,
        aliases=("shannon entropy", "entropy"),
    ),
    "SAMPLEENT": dict(
        summary="Sample entropy of the last `period` values with template length `m` and tolerance `r_factor` "
                "times their population standard deviation (0.0 for a window without spread).",
        outputs=None,
        aliases=("sample entropy", "SampEn"),
    ),
    "KendallTau": dict(
        summary="Kendall tau-b rank correlation of the last `period` pairs (x, y).",
        outputs=None,
        aliases=("kendall", "tau"),
    ),
    "JARQUEBERA": dict(
        summary="Jarque-Bera normality statistic of the last `period` values, from their population skewness and "
                "excess kurtosis (0.0 for a window of equal values).",
        outputs=None,
        aliases=("jarque bera", "JB", "normality test"),
    ),
    "ROLLINGMINMAX": dict(
        summary="Min-max scaling: the newest value placed between the smallest and the largest of the last `period` "
                "values, from 0 to 1 (0.5 when they are all equal).",
        outputs=None,
        aliases=("min max scaler", "min-max normalisation"),
    ),
}
