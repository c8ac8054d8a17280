"""Derivatives metrics."""
TITLE = "Derivatives metrics"
ENTRIES = {
    "FundingRate": dict(
        summary="Funding rate: the perpetual contract's funding rate, validated and passed through.",
        outputs=None,
        aliases=("funding", "funding rate"),
    ),
    "FundingRateMean": dict(
        summary="Rolling mean of the last `window` funding rates (0.0 over a window of zero rates).",
        outputs=None,
        aliases=("average funding", "funding mean"),
    ),
    "FundingRateZScore": dict(
        summary="Funding-rate z-score: (latest rate - mean) / population standard deviation over the last "
                "`window` funding rates, the latest included (0.0 when the rates do not vary).",
        outputs=None,
        aliases=("funding zscore",),
    ),
    "FundingBasis": dict(
        summary="Funding basis: (mark price - index price) / index price.",
        outputs=None,
        aliases=("basis", "mark index basis"),
    ),
    "OpenInterestDelta": dict(
        summary="Open-interest delta: the change of open interest since the previous observation.",
        outputs=None,
        aliases=("OI change", "open interest change"),
    ),
    "OIPriceDivergence": dict(
        summary="Open-interest/price divergence: the relative change of open interest since the observation "
                "`window` steps back (0.0 from a zero base) minus the relative change of the mark price over the "
                "same span.",
        outputs=None,
        aliases=("OI divergence", "open interest divergence"),
    ),
    "OIWeighted": dict(
        summary="Open-interest-weighted average of the mark price over every observation since construction or "
                "reset (the current mark price while every open interest seen is 0).",
        outputs=None,
        aliases=("OI weighted price", "open interest weighted"),
    ),
    "LongShortRatio": dict(
        summary="Long/short ratio: long position size over short position size (0.0 when the short size is "
                "zero).",
        outputs=None,
        aliases=("long short ratio", "LSR"),
    ),
    "TakerBuySellRatio": dict(
        summary="Taker buy/sell ratio: aggressive buy volume over aggressive sell volume (0.0 when the sell "
                "volume is zero).",
        outputs=None,
        aliases=("taker ratio", "buy sell ratio"),
    ),
    "LiquidationFeatures": dict(
        summary="Liquidation features: the long and short liquidation volumes, their difference, their sum and "
                "the imbalance (long - short) / (long + short) (0.0 without liquidations).",
        outputs=("long", "short", "net", "total", "imbalance"),
        aliases=("liquidations", "liquidation imbalance"),
    ),
    "TermStructureBasis": dict(
        summary="Term-structure basis: (futures price - index price) / index price.",
        outputs=None,
        aliases=("futures basis", "contango", "backwardation"),
    ),
    "CalendarSpread": dict(
        summary="Calendar spread: (futures price - mark price) / mark price.",
        outputs=None,
        aliases=("futures spread", "calendar spread"),
    ),
    "EstimatedLeverageRatio": dict(
        summary="Estimated leverage ratio: open interest over the exchange's reserve (0.0 when the reserve is "
                "not positive); non-finite pairs are ignored.",
        outputs=None,
        aliases=("ELR", "leverage ratio"),
    ),
    "OiToVolumeRatio": dict(
        summary="Open interest over taker volume: open interest / (taker buy volume + taker sell volume) (0.0 "
                "without volume).",
        outputs=None,
        aliases=("OI to volume", "open interest volume ratio"),
    ),
    "PerpetualPremiumIndex": dict(
        summary="Perpetual premium index: (mark price - index price) / index price.",
        outputs=None,
        aliases=("premium index", "perp premium"),
    ),
    "FundingImpliedApr": dict(
        summary="Funding-implied APR: the funding rate times `intervals_per_year`.",
        outputs=None,
        aliases=("funding APR", "annualized funding"),
    ),
    "OpenInterestMomentum": dict(
        summary="Open-interest momentum: the percentage change of open interest over `period` observations (0.0 "
                "against a zero base).",
        outputs=None,
        aliases=("OI momentum", "OI ROC"),
    ),
}
