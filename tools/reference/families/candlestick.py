"""Candlestick patterns."""
TITLE = "Candlestick patterns"
ENTRIES = {
    "Doji": dict(
        summary="Doji: a candle of non-zero range whose body is at most a tenth of that range scores 1.0, any other "
                "candle 0.0; with `signed=True` such a candle scores +1.0 when the middle of its body lies strictly "
                "above two thirds of the way up the range, -1.0 when strictly below one third, else 0.0. As in every "
                "pattern here, measures (bodies, shadows, ranges, their shares and means) that differ by no more "
                "than 2^-48 of the largest price compared count as equal, so prices on a decimal grid tie as their "
                "decimals do.",
        outputs=None,
        aliases=("CDLDOJI",),
    ),
    "Hammer": dict(
        summary="Hammer: +1.0 for a candle with a non-zero body, an upper shadow no longer than the body and a "
                "lower shadow at least twice the body, else 0.0; no trend is consulted.",
        outputs=None,
        aliases=("CDLHAMMER",),
    ),
    "InvertedHammer": dict(
        summary="Inverted hammer: +1.0 for a candle with a non-zero body, a lower shadow no longer than the body "
                "and an upper shadow at least twice the body, else 0.0.",
        outputs=None,
        aliases=("CDLINVERTEDHAMMER", "inverted hammer"),
    ),
    "HangingMan": dict(
        summary="Hanging man: -1.0 for the hammer shape (a non-zero body, an upper shadow no longer than the body and "
                "a lower shadow at least twice the body), else 0.0; no trend is consulted.",
        outputs=None,
        aliases=("CDLHANGINGMAN", "hanging man"),
    ),
    "ShootingStar": dict(
        summary="Shooting star: -1.0 for the inverted-hammer shape (a non-zero body, a lower shadow no longer than "
                "the body and an upper shadow at least twice the body), else 0.0.",
        outputs=None,
        aliases=("CDLSHOOTINGSTAR", "shooting star"),
    ),
    "Engulfing": dict(
        summary="Engulfing: +1.0 when a white body covers the strictly shorter black body before it, ends included, "
                "-1.0 when a black body covers the strictly shorter white body before it, ends included, else 0.0.",
        outputs=None,
        aliases=("CDLENGULFING", "bullish engulfing", "bearish engulfing"),
    ),
    "Harami": dict(
        summary="Harami: +1.0 when a shorter white body lies inside the previous black body, ends included, -1.0 "
                "when a shorter black body lies inside the previous white body, ends included, else 0.0.",
        outputs=None,
        aliases=("CDLHARAMI", "inside bar"),
    ),
    "MorningEveningStar": dict(
        summary="Morning and evening star: a first bar, a star whose body is at most half of each neighbour's and "
                "lies strictly beyond the first close, and a third bar of the other colour closing more than 30% of "
                "the first body back past the first close; +1.0 for the morning star (a black first bar), -1.0 for "
                "the evening star (a white one), else 0.0.",
        outputs=None,
        aliases=("CDLMORNINGSTAR", "CDLEVENINGSTAR", "morning star", "evening star"),
    ),
    "ThreeSoldiersOrCrows": dict(
        summary="Three white soldiers (+1.0) or three black crows (-1.0): three white bars with rising closes or "
                "three black bars with falling closes, each opening inside the body before it or at its ends, else "
                "0.0.",
        outputs=None,
        aliases=("CDL3WHITESOLDIERS", "CDL3BLACKCROWS", "three white soldiers", "three black crows"),
    ),
    "PiercingDarkCloud": dict(
        summary="Piercing line (+1.0): after a black bar, a white bar opening below its low and closing strictly "
                "between the middle of its body and its open; dark cloud cover (-1.0): after a white bar, a black "
                "bar opening above its high and closing strictly between its open and the middle of its body; else "
                "0.0.",
        outputs=None,
        aliases=("CDLPIERCING", "CDLDARKCLOUDCOVER", "piercing line", "dark cloud cover"),
    ),
    "Marubozu": dict(
        summary="Marubozu: a candle whose shadows are each at most 5% of its range; +1.0 when white, -1.0 when "
                "black, else 0.0.",
        outputs=None,
        aliases=("CDLMARUBOZU",),
    ),
    "Tweezer": dict(
        summary="Tweezer bottom (+1.0) when two consecutive lows are at most 0.1% of the larger of their magnitudes "
                "apart, else tweezer top (-1.0) when the two highs are, else 0.0.",
        outputs=None,
        aliases=("tweezer top", "tweezer bottom"),
    ),
    "SpinningTop": dict(
        summary="Spinning top: a small non-zero body with both shadows at least twice the body; +1.0 when white, "
                "-1.0 when black, else 0.0.",
        outputs=None,
        aliases=("CDLSPINNINGTOP", "spinning top"),
    ),
    "ThreeInside": dict(
        summary="Three inside up (+1.0) or down (-1.0): a harami (a strictly shorter second body of the other colour "
                "inside the first body, ends included) confirmed by a third bar of the second bar's colour closing "
                "strictly beyond the first bar's open, else 0.0.",
        outputs=None,
        aliases=("CDL3INSIDE", "three inside up", "three inside down"),
    ),
    "ThreeOutside": dict(
        summary="Three outside up (+1.0) or down (-1.0): an engulfing pair (a second body of the other colour "
                "covering the strictly shorter first body, ends included) confirmed by a third bar of the engulfing "
                "bar's colour closing strictly beyond the engulfing bar's close, else 0.0.",
        outputs=None,
        aliases=("CDL3OUTSIDE", "three outside up", "three outside down"),
    ),
    "TwoCrows": dict(
        summary="Two crows: -1.0 for a white bar 1, a black bar 2 whose body lies above bar 1's close, and a black "
                "bar 3 opening strictly inside bar 2's body and closing strictly inside bar 1's body, else 0.0.",
        outputs=None,
        aliases=("CDL2CROWS", "two crows"),
    ),
    "UpsideGapTwoCrows": dict(
        summary="Upside gap two crows: -1.0 for a white bar followed by two black bars whose bodies stay above its "
                "close, the second opening above the first's open and closing below its close, else 0.0.",
        outputs=None,
        aliases=("CDLUPSIDEGAP2CROWS", "upside gap two crows"),
    ),
    "IdenticalThreeCrows": dict(
        summary="Identical three crows: -1.0 for three black bars with falling closes, each opening at most 0.1% of "
                "the larger magnitude of the two prices away from the close before it, else 0.0.",
        outputs=None,
        aliases=("CDLIDENTICAL3CROWS", "identical three crows"),
    ),
    "ThreeLineStrike": dict(
        summary="Three-line strike: three bars of one colour, each opening inside the body before it or at its ends "
                "and closing strictly beyond the close before it, struck back by a fourth bar of the other colour "
                "opening strictly beyond the third close and closing strictly beyond the first open; +1.0 after "
                "three white bars, -1.0 after three black bars, else 0.0.",
        outputs=None,
        aliases=("CDL3LINESTRIKE", "three line strike"),
    ),
    "ThreeStarsInSouth": dict(
        summary="Three stars in the south: +1.0 for three black bars, bar 1 with a lower shadow at least as long as "
                "its body, bar 2 opening inside bar 1's body or at its ends with a shorter body, a higher close and "
                "a higher low, and bar 3 with both shadows at most 0.1% of the larger magnitude of its high and low "
                "and its range strictly inside bar 2's, else 0.0.",
        outputs=None,
        aliases=("CDL3STARSINSOUTH", "three stars in the south"),
    ),
    "AbandonedBaby": dict(
        summary="Abandoned baby: a middle bar whose open and close are at most 0.1% of the larger of their magnitudes "
                "apart and whose whole range gaps away from the ranges of the bars on both sides; +1.0 below a black "
                "bar 1 and a white bar 3, -1.0 above a white bar 1 and a black bar 3, else 0.0.",
        outputs=None,
        aliases=("CDLABANDONEDBABY", "abandoned baby"),
    ),
    "AdvanceBlock": dict(
        summary="Advance block: -1.0 for three white bars with rising closes, each opening inside the body before it "
                "or at its ends, whose bodies shrink strictly and whose bar 3 has an upper shadow longer than zero "
                "and at least as long as bar 2's (bar 1's high is not read), else 0.0.",
        outputs=None,
        aliases=("CDLADVANCEBLOCK", "advance block"),
    ),
    "BeltHold": dict(
        summary="Belt hold: a candle with a body of at least half its non-zero range whose open lies at most 5% of "
                "the range from its low (white: +1.0) or its high (black: -1.0), else 0.0.",
        outputs=None,
        aliases=("CDLBELTHOLD", "belt hold"),
    ),
    "Breakaway": dict(
        summary="Breakaway: a five-bar reversal in which bars 1, 2 and 4 are of one colour (bar 3 of either), bar "
                "2's body gaps away from bar 1's, the highs and lows move strictly on in the gap's direction from "
                "bar 2 to bar 4, and a fifth bar of the other colour closes strictly inside the gap; +1.0 bullish, "
                "-1.0 bearish, else 0.0.",
        outputs=None,
        aliases=("CDLBREAKAWAY",),
    ),
    "Counterattack": dict(
        summary="Counterattack lines: two bodies of opposite colour, each at least half of its range, whose closes "
                "are at most 5% of the mean of the two ranges apart; +1.0 when the second is white, -1.0 when black, "
                "else 0.0.",
        outputs=None,
        aliases=("CDLCOUNTERATTACK",),
    ),
    "DojiStar": dict(
        summary="Doji star: a first bar with a body of at least half its non-zero range, then a doji (a body of at "
                "most a tenth of a non-zero range) whose body lies strictly beyond the first close; +1.0 after a "
                "black first bar, -1.0 after a white one, else 0.0.",
        outputs=None,
        aliases=("CDLDOJISTAR", "doji star"),
    ),
    "DragonflyDoji": dict(
        summary="Dragonfly doji: +1.0 for a doji (a body of at most a tenth of a non-zero range) with an upper "
                "shadow of at most a tenth and a lower shadow of at least half of its range, else 0.0.",
        outputs=None,
        aliases=("CDLDRAGONFLYDOJI", "dragonfly doji"),
    ),
    "GravestoneDoji": dict(
        summary="Gravestone doji: -1.0 for a doji (a body of at most a tenth of a non-zero range) with a lower "
                "shadow of at most a tenth and an upper shadow of at least half of its range, else 0.0.",
        outputs=None,
        aliases=("CDLGRAVESTONEDOJI", "gravestone doji"),
    ),
    "LongLeggedDoji": dict(
        summary="Long-legged doji: 1.0 for a doji (a body of at most a tenth of a non-zero range) whose shadows are "
                "each at least 30% of its range, else 0.0.",
        outputs=None,
        aliases=("CDLLONGLEGGEDDOJI", "long legged doji"),
    ),
    "RickshawMan": dict(
        summary="Rickshaw man: 1.0 for a long-legged doji whose body's middle sits between 40% and 60% of the way up "
                "the range, both bounds included, else 0.0.",
        outputs=None,
        aliases=("CDLRICKSHAWMAN", "rickshaw man"),
    ),
    "EveningDojiStar": dict(
        summary="Evening doji star: -1.0 for a white bar 1 with a body of at least half its non-zero range, a doji "
                "(a body of at most a tenth of a non-zero range) whose body gaps above bar 1's close and a black bar "
                "3 whose body gaps below the doji's and that closes more than 30% of bar 1's body below bar 1's "
                "close, else 0.0.",
        outputs=None,
        aliases=("CDLEVENINGDOJISTAR", "evening doji star"),
    ),
    "MorningDojiStar": dict(
        summary="Morning doji star: +1.0 for a black bar 1 with a body of at least half its non-zero range, a doji "
                "(a body of at most a tenth of a non-zero range) whose body gaps below bar 1's close and a white bar "
                "3 whose body gaps above the doji's and that closes more than 30% of bar 1's body above bar 1's "
                "close, else 0.0.",
        outputs=None,
        aliases=("CDLMORNINGDOJISTAR", "morning doji star"),
    ),
    "GapSideBySideWhite": dict(
        summary="Side-by-side white lines: after a body gap between bars 1 and 2, two white bars 2 and 3 whose opens "
                "are at most a tenth of bar 2's range apart, neither body more than twice the other; +1.0 when the "
                "gap is upward, -1.0 when downward, else 0.0.",
        outputs=None,
        aliases=("CDLGAPSIDESIDEWHITE", "side by side white lines"),
    ),
    "HighWave": dict(
        summary="High wave: 1.0 for a candle of non-zero range whose upper and lower shadows are each at least 40% "
                "of that range, else 0.0.",
        outputs=None,
        aliases=("CDLHIGHWAVE", "high wave"),
    ),
    "Hikkake": dict(
        summary="Hikkake: a bar strictly inside the one before it (a shared high or low is not inside), then a "
                "breakout bar; +1.0 when the breakout goes downward (a lower high and a lower low: a false "
                "breakdown), -1.0 when it goes upward (a higher high and a higher low), else 0.0.",
        outputs=None,
        aliases=("CDLHIKKAKE",),
    ),
    "HikkakeModified": dict(
        summary="Modified hikkake: a bar, two bars each strictly inside the one before (a shared high or low is not "
                "inside) and a breakout bar out of the second of them; +1.0 for a downward breakout (a lower high "
                "and a lower low) after the first inside bar closed in the lowest fifth of its range, -1.0 for an "
                "upward one after it closed in the highest fifth, the fifth's bound included, else 0.0.",
        outputs=None,
        aliases=("CDLHIKKAKEMOD", "modified hikkake"),
    ),
    "HomingPigeon": dict(
        summary="Homing pigeon: +1.0 when a shorter black body lies inside the previous black body, ends included, "
                "else 0.0.",
        outputs=None,
        aliases=("CDLHOMINGPIGEON", "homing pigeon"),
    ),
    "OnNeck": dict(
        summary="On-neck line: -1.0 when, after a black bar with a body of at least half its non-zero range, a white "
                "bar opening below its low closes at most 5% of the first range from that low, on either side, else "
                "0.0.",
        outputs=None,
        aliases=("CDLONNECK", "on neck"),
    ),
    "InNeck": dict(
        summary="In-neck line: -1.0 when, after a black bar with a body of at least half its non-zero range, a white "
                "bar opening below its low closes at the first close or at most a tenth of the first body above it, "
                "else 0.0.",
        outputs=None,
        aliases=("CDLINNECK", "in neck"),
    ),
    "Thrusting": dict(
        summary="Thrusting line: -1.0 when, after a black bar with a body of at least half its non-zero range, a "
                "white bar opening below its low closes more than a tenth of the way into the first body but below "
                "its middle, else 0.0.",
        outputs=None,
        aliases=("CDLTHRUSTING",),
    ),
    "SeparatingLines": dict(
        summary="Separating lines: two bars of opposite colour and non-zero ranges whose opens are at most 5% of bar "
                "1's range apart, the second with a body of at least half its range opening at most 5% of that range "
                "from its low (white: +1.0) or its high (black: -1.0), else 0.0.",
        outputs=None,
        aliases=("CDLSEPARATINGLINES", "separating lines"),
    ),
    "Kicking": dict(
        summary="Kicking: +1.0 for a white bar whose low lies above the high of the black bar before it, -1.0 for a "
                "black bar whose high lies below the low of the white bar before it, both bodies at least 95% of "
                "their ranges, else 0.0.",
        outputs=None,
        aliases=("CDLKICKING",),
    ),
    "KickingByLength": dict(
        summary="Kicking by length: the kicking shape signed by the colour of the longer body (+1.0 white, -1.0 "
                "black; the first bar's colour on equal bodies).",
        outputs=None,
        aliases=("CDLKICKINGBYLENGTH", "kicking by length"),
    ),
    "LadderBottom": dict(
        summary="Ladder bottom: +1.0 for three falling black bars, a fourth black bar with an upper shadow and a "
                "white fifth bar opening above the fourth's open and closing above its high, else 0.0.",
        outputs=None,
        aliases=("CDLLADDERBOTTOM", "ladder bottom"),
    ),
    "MatHold": dict(
        summary="Mat hold: +1.0 for a white bar 1 with a body of at least half its range, three bars of either "
                "colour with bodies of at most half of bar 1's body, of which bar 2 opens a body gap above bar 1's "
                "close and all hold their lows above the middle of bar 1's body, and a white bar 5 closing above "
                "every earlier high, else 0.0.",
        outputs=None,
        aliases=("CDLMATHOLD", "mat hold"),
    ),
    "MatchingLow": dict(
        summary="Matching low: +1.0 for two black bars whose closes are at most 5% of the mean of their ranges apart, "
                "else 0.0.",
        outputs=None,
        aliases=("CDLMATCHINGLOW", "matching low"),
    ),
    "LongLine": dict(
        warmup="the five candles of context, not the candle it scores",
        first="with the sixth candle",
        summary="Long line: a candle whose range exceeds the mean range of the five candles before it and whose "
                "body is at least half its range; +1.0 when white, -1.0 otherwise, else 0.0.",
        outputs=None,
        aliases=("CDLLONGLINE", "long line"),
    ),
    "ShortLine": dict(
        warmup="the five candles of context, not the candle it scores",
        first="with the sixth candle",
        summary="Short line: a candle whose range is below the mean range of the five candles before it and whose "
                "body is at least half its range; +1.0 when white, -1.0 otherwise, else 0.0.",
        outputs=None,
        aliases=("CDLSHORTLINE", "short line"),
    ),
    "RisingThreeMethods": dict(
        summary="Rising three methods: +1.0 for a white bar 1 with a body of at least half its range, three black "
                "bars with bodies of at most half of bar 1's body and falling closes, each body reaching strictly "
                "into bar 1's high-low range (its top above bar 1's low, its bottom below bar 1's high), and a white "
                "bar 5 with a body of at least half its range opening above bar 4's close and closing above bar 1's "
                "close, else 0.0.",
        outputs=None,
        aliases=("CDLRISEFALL3METHODS", "rising three methods"),
    ),
    "FallingThreeMethods": dict(
        summary="Falling three methods: -1.0 for a black bar 1 with a body of at least half its range, three white "
                "bars with bodies of at most half of bar 1's body and rising closes, each body reaching strictly into "
                "bar 1's high-low range (its top above bar 1's low, its bottom below bar 1's high), and a black bar 5 "
                "with a body of at least half its range opening below bar 4's close and closing below bar 1's close, "
                "else 0.0.",
        outputs=None,
        aliases=("falling three methods",),
    ),
    "UpsideGapThreeMethods": dict(
        summary="Upside gap three methods: +1.0 for two white bars with an upward body gap and a black third bar "
                "opening strictly inside the second body and closing strictly inside the first, filling the gap, "
                "else 0.0.",
        outputs=None,
        aliases=("CDLXSIDEGAP3METHODS", "upside gap three methods"),
    ),
    "DownsideGapThreeMethods": dict(
        summary="Downside gap three methods: -1.0 for two black bars with a downward body gap and a white third bar "
                "opening strictly inside the second body and closing strictly inside the first, filling the gap, "
                "else 0.0.",
        outputs=None,
        aliases=("downside gap three methods",),
    ),
    "StalledPattern": dict(
        summary="Stalled pattern: -1.0 for three white bars with rising closes, bars 1 and 2 with bodies of at least "
                "half their range, and a bar 3 with a body of at most 0.3 of its range that opens no lower than a "
                "tenth of bar 2's range below bar 2's close (however far above it), else 0.0.",
        outputs=None,
        aliases=("CDLSTALLEDPATTERN", "stalled pattern", "deliberation"),
    ),
    "StickSandwich": dict(
        summary="Stick sandwich: +1.0 for a black bar, a white bar trading wholly above the first close, and a black "
                "bar closing at most a tenth of the first bar's range from the first close, else 0.0.",
        outputs=None,
        aliases=("CDLSTICKSANDWICH", "stick sandwich"),
    ),
    "Takuri": dict(
        summary="Takuri line: 1.0 for a doji (a body of at most a tenth of a non-zero range) with an upper shadow of "
                "at most 5% and a lower shadow of at least 70% of its range, else 0.0.",
        outputs=None,
        aliases=("CDLTAKURI",),
    ),
    "ClosingMarubozu": dict(
        summary="Closing marubozu: a candle with a body of at least 70% of its non-zero range whose close lies at "
                "most 5% of the range from its high (white: +1.0) or its low (black: -1.0), else 0.0.",
        outputs=None,
        aliases=("CDLCLOSINGMARUBOZU", "closing marubozu"),
    ),
    "OpeningMarubozu": dict(
        summary="Opening marubozu: a candle with a body of at least 70% of its non-zero range whose open lies at most "
                "5% of the range from its low (white: +1.0) or its high (black: -1.0), else 0.0.",
        outputs=None,
        aliases=("opening marubozu",),
    ),
    "TasukiGap": dict(
        summary="Tasuki gap: two bars of one colour with a body gap, then a bar of the other colour opening strictly "
                "inside the second body and closing strictly inside the gap, which stays open; +1.0 upward, -1.0 "
                "downward, else 0.0.",
        outputs=None,
        aliases=("CDLTASUKIGAP", "tasuki gap"),
    ),
    "UniqueThreeRiver": dict(
        summary="Unique three river: +1.0 for a black bar 1 with a body of at least half its range, a black bar 2 "
                "whose body lies inside bar 1's body, ends included, and whose low lies below bar 1's low, and a "
                "white bar 3 with a body of at most 30% of its range whose high stays at or below bar 2's close, else "
                "0.0.",
        outputs=None,
        aliases=("CDLUNIQUE3RIVER", "unique three river"),
    ),
    "ConcealingBabySwallow": dict(
        summary="Concealing baby swallow: +1.0 for two black marubozu bars, a black bar opening below the second "
                "close whose high reaches above it, and a black bar opening above that high and closing below "
                "its low, else 0.0.",
        outputs=None,
        aliases=("CDLCONCEALBABYSWALL", "concealing baby swallow"),
    ),
    "Tristar": dict(
        summary="Tristar: three dojis (each a body of at most a tenth of a non-zero range), the middle one's body "
                "either gapping above the first's with its top above the third's top (-1.0) or gapping below the "
                "first's with its bottom below the third's bottom (+1.0), else 0.0.",
        outputs=None,
        aliases=("CDLTRISTAR",),
    ),
    "HaramiCross": dict(
        summary="Harami cross: a doji (a body of at most a tenth of a non-zero range) lying inside the body of the "
                "bar before it, ends included, that bar being no doji (a one-price bar counts as none); +1.0 after a "
                "black first bar, -1.0 after a white or one-price one, else 0.0.",
        outputs=None,
        aliases=("CDLHARAMICROSS", "harami cross"),
    ),
    "TowerTopBottom": dict(
        summary="Tower top or bottom: a bar 1 with a body of at least half its non-zero range, a bar 2 with a body of "
                "at most 30% of its range (or no range), and a bar 3 like bar 1 of the other colour; +1.0 for black "
                "then white (tower bottom), -1.0 for white then black (tower top), else 0.0.",
        outputs=None,
        aliases=("tower top", "tower bottom"),
    ),
    "FryPanBottom": dict(
        summary="Fry-pan bottom: +1.0 when the lowest of the last `period` closes, at its first occurrence, lies "
                "at one of the window's positions q to `period` - q - 1 (counted from 0, q = `period` // 4) and "
                "the newest close has risen above the window's first close, else 0.0.",
        outputs=None,
        aliases=("frying pan bottom", "rounding bottom"),
    ),
    "DumplingTop": dict(
        summary="Dumpling top: -1.0 when the highest of the last `period` closes, at its first occurrence, lies "
                "at one of the window's positions q to `period` - q - 1 (counted from 0, q = `period` // 4) and "
                "the newest close has fallen below the window's first close, else 0.0.",
        outputs=None,
        aliases=("rounding top", "dumpling top"),
    ),
    "NewPriceLines": dict(
        summary="New price lines: -1.0 after a run of at least `count` consecutive higher closes (an exhausted "
                "advance), +1.0 after at least `count` consecutive lower closes, else 0.0.",
        outputs=None,
        aliases=("eight new price lines", "ten new price lines", "shinne"),
    ),
}
