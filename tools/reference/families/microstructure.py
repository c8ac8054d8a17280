"""Market microstructure."""
TITLE = "Market microstructure"
_BOOK = ("one order-book snapshot: four number sequences bid_px, bid_sz, ask_px, ask_sz, best level first; batch "
         "takes a list of such 4-tuples")
_TRADE = "one trade: price, size and is_buy (True when the aggressor bought); batch takes three columns"
_TRADE_MID = ("one trade with the quote midpoint prevailing at it: price, size, is_buy and mid; batch takes four "
              "columns")
ENTRIES = {
    "OrderBookImbalanceTop1": dict(
        summary="Top-of-book imbalance: (best bid size - best ask size) / (best bid size + best ask size), in "
                "[-1, 1] (0.0 when both sizes are 0).",
        outputs=None,
        aliases=("OBI", "L1 imbalance"),
        takes=_BOOK,
    ),
    "OrderBookImbalanceTopN": dict(
        summary="Depth imbalance of the best `levels` levels: (bid size - ask size) / (bid size + ask size) over "
                "the first `levels` levels of each side (0.0 when both sums are 0).",
        outputs=None,
        aliases=("depth imbalance",),
        takes=_BOOK,
    ),
    "OrderBookImbalanceFull": dict(
        summary="Full-book imbalance: (total bid size - total ask size) / (total bid size + total ask size) over "
                "every visible level (0.0 when both totals are 0).",
        outputs=None,
        aliases=("book pressure",),
        takes=_BOOK,
    ),
    "Microprice": dict(
        summary="Microprice: the size-weighted mid of the best levels, (bid * ask size + bid size * ask) / (bid "
                "size + ask size) (the plain mid when both sizes are 0).",
        outputs=None,
        aliases=("micro price", "weighted mid"),
        takes=_BOOK,
    ),
    "QuotedSpread": dict(
        summary="Quoted spread: the best ask minus the best bid, in basis points of the mid price.",
        outputs=None,
        aliases=("bid-ask spread", "spread bps"),
        takes=_BOOK,
    ),
    "DepthSlope": dict(
        summary="Depth slope: the mean over both sides of the least-squares slope of cumulative size against "
                "distance from the mid price (0.0 when either side has a single level; a side whose levels beyond "
                "the best hold no size has slope 0.0).",
        outputs=None,
        aliases=("book slope", "liquidity slope"),
        takes=_BOOK,
    ),
    "SignedVolume": dict(
        summary="Signed volume: the trade's size, positive for a buy and negative for a sell.",
        outputs=None,
        aliases=("signed size", "trade sign"),
        takes=_TRADE,
    ),
    "CumulativeVolumeDelta": dict(
        summary="Cumulative volume delta: the running sum of signed trade sizes (buys minus sells) since "
                "construction or reset.",
        outputs=None,
        aliases=("CVD", "volume delta", "cumulative delta"),
        takes=_TRADE,
    ),
    "TradeImbalance": dict(
        summary="Trade imbalance: (buy volume - sell volume) / (buy volume + sell volume) over the last `window` "
                "trades, in [-1, 1] (0.0 when that volume is 0).",
        outputs=None,
        aliases=("volume imbalance",),
        takes=_TRADE,
    ),
    "TradeSignAutocorrelation": dict(
        summary="Trade-sign autocorrelation: the mean product of neighbouring trade signs (+1 buy, -1 sell) over "
                "the last `period` trades.",
        outputs=None,
        aliases=("order flow persistence", "sign autocorrelation"),
        takes=_TRADE,
    ),
    "Pin": dict(
        summary="Count imbalance |buys - sells| / `window` over the last `window` trades, a simple probability of "
                "informed trading proxy in [0, 1].",
        outputs=None,
        aliases=("PIN", "probability of informed trading"),
        takes=_TRADE,
    ),
    "OrderFlowImbalance": dict(
        summary="Order-flow imbalance (Cont, Kukanov and Stoikov): the sum over the last `period` snapshot changes "
                "of the best-bid and best-ask order-flow events; positive for net buying pressure, 0.0 over a "
                "window without events.",
        outputs=None,
        aliases=("OFI",),
        takes=_BOOK,
    ),
    "Vpin": dict(
        warmup="inputs; the first value waits until `num_buckets` volume buckets are full",
        summary="VPIN: trades are poured by size into buckets of `bucket_volume`, and the answer is the sum of the "
                "|buy - sell| imbalances of the last `num_buckets` full buckets over the volume they hold (0.0 "
                "when they are all balanced); it answers once `num_buckets` buckets are full, not one.",
        outputs=None,
        aliases=("VPIN", "volume-synchronized probability of informed trading"),
        takes=_TRADE,
    ),
    "AmihudIlliquidity": dict(
        summary="Amihud illiquidity: the mean over the last `period` trades of non-zero size of the absolute log "
                "return since the previous such trade divided by the trade's value (price times size); a "
                "zero-size trade changes nothing.",
        outputs=None,
        aliases=("amihud", "ILLIQ", "illiquidity ratio"),
        takes=_TRADE,
    ),
    "RollMeasure": dict(
        summary="Roll's effective spread estimate: 2 * sqrt(-cov), cov the first-order autocovariance (about the "
                "mean, divisor `period` - 1) of the last `period` trade price changes, which span the last "
                "`period` + 1 trades (0.0 when cov is not negative).",
        outputs=None,
        aliases=("roll spread", "roll estimator"),
        takes=_TRADE,
    ),
    "EffectiveSpread": dict(
        summary="Effective spread: 2 * (price - mid) * sign / mid in basis points, sign +1 for a buy and -1 for a "
                "sell.",
        outputs=None,
        aliases=("effective spread", "execution cost"),
        takes=_TRADE_MID,
    ),
    "RealizedSpread": dict(
        summary="Realized spread: 2 * (price - later mid) * sign / mid in basis points, the later mid being the "
                "midpoint `horizon` trades after the trade.",
        outputs=None,
        aliases=("realized spread", "liquidity provider revenue"),
        takes=_TRADE_MID,
    ),
    "KylesLambda": dict(
        summary="Kyle's lambda: the least-squares slope of each trade's midpoint change since the previous trade "
                "on its signed size, over the last `window` such pairs, which span `window` + 1 trades, a "
                "price-impact coefficient (0.0 when the signed sizes or the midpoint changes do not vary).",
        outputs=None,
        aliases=("kyle lambda", "price impact"),
        takes=_TRADE_MID,
    ),
    "Footprint": dict(
        summary="Footprint table: the sell and buy volume traded at each price level on a grid of `tick_size`, "
                "one row per level from lowest to highest; update answers the whole table as a Matrix and batch "
                "a list of such tables, one per trade.",
        outputs=("price_level", "sell_volume", "buy_volume"),
        aliases=("footprint chart", "volume footprint", "bid ask volume"),
        takes=_TRADE,
    ),
}
