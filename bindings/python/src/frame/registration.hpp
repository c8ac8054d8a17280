// The registration order of the module (every class and the module function,
// each once) and the check the module's initialisation runs against what the
// build registered. Plain C++, so the check is tested on its own.
#pragma once
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace brenzo::py {

// Names are matched by their exact text, case included, so "Doji" and "DojiStar" are separate
// entries and a spelling that differs in one letter counts as another name. The list holds module
// functions as well as classes: "fetch_binance_klines" stands among the class names. Adding or
// removing a registered name needs the same change here, or the check below reports the
// difference. The array has no written length; its size follows from the initialiser, so no count
// has to be kept in step.
inline constexpr const char* REGISTRATION_ORDER[] = {
    "Matrix", "SMA", "EMA", "WMA", "RSI", "MACD",
    "MACDFIX", "MACDEXT", "HT_PHASOR", "BollingerBands", "ATR", "IMI",
    "QQE", "ElderRay", "Stochastic", "OBV", "DEMA", "TEMA",
    "HMA", "KAMA", "RVI", "PGO", "KST", "SMI",
    "LaguerreRSI", "ConnorsRSI", "Inertia", "CCI", "ROC", "WilliamsR",
    "ADX", "ADXR", "PLUS_DM", "MINUS_DM", "MFI", "TRIX",
    "PSAR", "SAREXT", "Keltner", "Donchian", "VWAP", "RollingVWAP",
    "AwesomeOscillator", "Aroon", "SMMA", "TRIMA", "ZLEMA", "T3",
    "GD", "HoltWinters", "RMI", "DerivativeOscillator", "VWMA", "MOM",
    "CMO", "TSI", "PMO", "TII", "StochRSI", "UltimateOscillator",
    "PPO", "DPO", "Coppock", "AroonOscillator", "Vortex", "RWI",
    "WaveTrend", "MassIndex", "NATR", "StdDev", "UlcerIndex", "HistoricalVolatility",
    "BollingerBandwidth", "PercentB", "ADL", "VolumePriceTrend", "ChaikinMoneyFlow", "ChaikinOscillator",
    "ForceIndex", "KVO", "VolumeOscillator", "NVI", "PVI", "AdOscillator",
    "AnchoredRSI", "AnchoredVWAP", "DemandIndex", "TSV", "VZO", "MarketFacilitationIndex",
    "EaseOfMovement", "SuperTrend", "ChandelierExit", "ChandeKrollStop", "AtrTrailingStop", "HiLoActivator",
    "VoltyStop", "YoyoExit", "DonchianStop", "PercentageTrailingStop", "StepTrailingStop", "RenkoTrailingStop",
    "KaseDevStop", "ElderSafeZone", "AtrRatchet", "Nrtr", "ModifiedMaStop", "TypicalPrice",
    "MedianPrice", "WeightedClose", "LinearRegression", "LinRegSlope", "AcceleratorOscillator", "BalanceOfPower",
    "ChoppinessIndex", "VerticalHorizontalFilter", "TrueRange", "ChaikinVolatility", "ZScore", "LinRegAngle",
    "ALMA", "FRAMA", "McGinleyDynamic", "VIDYA", "JMA", "Alligator",
    "EVWMA", "APO", "AwesomeOscillatorHistogram", "CFO", "ZeroLagMACD", "ElderImpulse",
    "STC", "RVIVolatility", "ParkinsonVolatility", "GarmanKlassVolatility", "RogersSatchellVolatility", "YangZhangVolatility",
    "MaEnvelope", "AccelerationBands", "StarcBands", "AtrBands", "HurstChannel", "LinRegChannel",
    "StandardErrorBands", "QuartileBands", "BomarBands", "MedianChannel", "ProjectionBands", "DoubleBollinger",
    "TtmSqueeze", "FractalChaosBands", "VwapStdDevBands", "ClassicPivots", "FibonacciPivots", "Camarilla",
    "WoodiePivots", "DemarkPivots", "WilliamsFractals", "ZigZag", "CentralPivotRange", "MurreyMathLines",
    "AndrewsPitchfork", "VolumeWeightedSr", "PivotReversal", "TDSetup", "TDSequential", "TDDeMarker",
    "TDREI", "TDPressure", "TDCombo", "TDDWave", "TDMovingAverage", "TDCountdown",
    "TDLines", "TDRangeProjection", "TDDifferential", "TDOpen", "TDRiskLevel", "SuperSmoother",
    "FisherTransform", "InverseFisherTransform", "Decycler", "DecyclerOscillator", "RoofingFilter", "CenterOfGravity",
    "CyberneticCycle", "InstantaneousTrendline", "EhlersStochastic", "EmpiricalModeDecomposition", "HilbertDominantCycle", "HT_DCPHASE",
    "HT_TRENDMODE", "AdaptiveCycle", "SineWave", "MAMA", "FAMA", "Ichimoku",
    "HeikinAshi", "SmoothedHeikinAshi", "HeikinAshiOscillator", "ThreeLineBreak", "Equivolume", "CandleVolume",
    "Variance", "CoefficientOfVariation", "Skewness", "Kurtosis", "StandardError", "DetrendedStdDev",
    "RSquared", "Autocorrelation", "MedianAbsoluteDeviation", "HurstExponent", "PearsonCorrelation", "Beta",
    "PairwiseBeta", "SpreadAr1Coefficient", "PairSpreadZScore", "LeadLagCrossCorrelation", "Cointegration", "RelativeStrengthAB",
    "RollingCorrelation", "HasbrouckInformationShare", "RollingCovariance", "OuHalfLife", "SpreadHurst", "DistanceSsd",
    "BetaNeutralSpread", "VarianceRatio", "GrangerCausality", "KalmanHedgeRatio", "SpreadBollingerBands", "SpearmanCorrelation",
    "ValueArea", "VolumeProfile", "TpoProfile", "RenkoBars", "KagiBars", "PointAndFigureBars",
    "RangeBars", "TickBars", "VolumeBars", "DollarBars", "ImbalanceBars", "RunBars",
    "ThreeLineBreakBars", "InitialBalance", "OpeningRange", "NakedPoc", "SinglePrints", "ProfileShape",
    "HighLowVolumeNodes", "CompositeProfile", "TickAggregator", "Resampler", "CandleReader", "BinanceFeed",
    "fetch_binance_klines", "Doji", "Hammer", "InvertedHammer", "HangingMan", "ShootingStar",
    "Engulfing", "Harami", "MorningEveningStar", "ThreeSoldiersOrCrows", "PiercingDarkCloud", "Marubozu",
    "Tweezer", "SpinningTop", "ThreeInside", "ThreeOutside", "TwoCrows", "UpsideGapTwoCrows",
    "IdenticalThreeCrows", "ThreeLineStrike", "ThreeStarsInSouth", "AbandonedBaby", "AdvanceBlock", "BeltHold",
    "Breakaway", "Counterattack", "DojiStar", "DragonflyDoji", "GravestoneDoji", "LongLeggedDoji",
    "RickshawMan", "EveningDojiStar", "MorningDojiStar", "GapSideBySideWhite", "HighWave", "Hikkake",
    "HikkakeModified", "HomingPigeon", "OnNeck", "InNeck", "Thrusting", "SeparatingLines",
    "Kicking", "KickingByLength", "LadderBottom", "MatHold", "MatchingLow", "LongLine",
    "ShortLine", "RisingThreeMethods", "FallingThreeMethods", "UpsideGapThreeMethods", "DownsideGapThreeMethods", "StalledPattern",
    "StickSandwich", "Takuri", "ClosingMarubozu", "OpeningMarubozu", "TasukiGap", "UniqueThreeRiver",
    "ConcealingBabySwallow", "OrderBookImbalanceTop1", "OrderBookImbalanceTopN", "OrderBookImbalanceFull", "Microprice", "QuotedSpread",
    "DepthSlope", "SignedVolume", "CumulativeVolumeDelta", "TradeImbalance", "TradeSignAutocorrelation", "Pin",
    "OrderFlowImbalance", "Vpin", "AmihudIlliquidity", "RollMeasure", "EffectiveSpread", "RealizedSpread",
    "KylesLambda", "Footprint", "FundingRate", "FundingRateMean", "FundingRateZScore", "FundingBasis",
    "OpenInterestDelta", "OIPriceDivergence", "OIWeighted", "LongShortRatio", "TakerBuySellRatio", "LiquidationFeatures",
    "TermStructureBasis", "CalendarSpread", "EstimatedLeverageRatio", "OiToVolumeRatio", "PerpetualPremiumIndex", "FundingImpliedApr",
    "OpenInterestMomentum", "AdvanceDecline", "AdvanceDeclineRatio", "AdVolumeLine", "McClellanOscillator", "McClellanSummationIndex",
    "Trin", "BreadthThrust", "NewHighsNewLows", "HighLowIndex", "PercentAboveMa", "UpDownVolumeRatio",
    "BullishPercentIndex", "CumulativeVolumeIndex", "AbsoluteBreadthIndex", "TickIndex", "SharpeRatio", "SortinoRatio",
    "CalmarRatio", "OmegaRatio", "MaxDrawdown", "AverageDrawdown", "DrawdownDuration", "PainIndex",
    "ValueAtRisk", "ConditionalValueAtRisk", "ProfitFactor", "GainLossRatio", "RecoveryFactor", "KellyCriterion",
    "TreynorRatio", "InformationRatio", "Alpha", "PLUS_DI", "MINUS_DI", "DX",
    "MIDPRICE", "MIDPOINT", "AVGPRICE", "ROCP", "ROCR", "ROCR100",
    "LINEARREG_INTERCEPT", "TSF", "SessionVwap", "SessionHighLow", "SessionRange", "AverageDailyRange",
    "OvernightGap", "OvernightIntradayReturn", "TurnOfMonth", "SeasonalZScore", "TimeOfDayReturnProfile", "DayOfWeekProfile",
    "IntradayVolatilityProfile", "VolumeByTimeProfile", "DoubleTopBottom", "TripleTopBottom", "HeadAndShoulders", "Triangle",
    "Wedge", "FlagPennant", "RectangleRange", "CupAndHandle", "Abcd", "Gartley",
    "Butterfly", "Bat", "Crab", "Shark", "Cypher", "ThreeDrives",
    "FibRetracement", "FibExtension", "FibProjection", "AutoFib", "GoldenPocket", "FibConfluence",
    "FibFan", "FibArcs", "FibChannel", "FibTimeZones", "LogReturn", "RealizedVolatility",
    "RollingIqr", "RollingPercentileRank", "RollingQuantile", "CloseVsOpen", "BodySizePct", "WickRatio",
    "HighLowRange", "TrendLabel", "JumpIndicator", "RegimeLabel", "WinRate", "Expectancy",
    "SWMA", "GMA", "EHMA", "MedianMA", "AdaptiveLaguerre", "DisparityIndex",
    "FisherRSI", "RSX", "DynamicMomentumIndex", "StochasticCCI", "TTM_TREND", "TREND_STRENGTH_INDEX",
    "Qstick", "POLARIZED_FRACTAL_EFFICIENCY", "WAVE_PM", "GatorOscillator", "KasePermissionStochastic", "TsfOscillator",
    "MacdHistogram", "PpoHistogram", "BipowerVariation", "VolatilityRatio", "EwmaVolatility", "Garch11",
    "VolatilityOfVolatility", "VolatilityCone", "ProjectionOscillator", "TimeBasedStop", "VolumeRsi", "Wad",
    "TwiggsMoneyFlow", "TradeVolumeIndex", "IntradayIntensity", "BetterVolume", "VolumeWeightedMacd", "SHANNONENT",
    "SAMPLEENT", "KendallTau", "BANDPASS", "EVENBETTERSINE", "AUTOCORRPGRAM", "JARQUEBERA",
    "ROLLINGMINMAX", "HIGHPASS", "REFLEX", "TRENDFLEX", "CTI", "ADAPTIVERSI",
    "UNIVERSALOSC", "ADAPTIVECCI", "TDCamouflage", "TDClop", "TDClopwin", "TDPropulsion",
    "TDTrap", "Tristar", "HaramiCross", "TowerTopBottom", "FryPanBottom", "DumplingTop",
    "NewPriceLines", "SterlingRatio", "BurkeRatio", "MartinRatio", "TailRatio", "KRatio",
    "CommonSenseRatio", "GainToPainRatio", "UpsidePotentialRatio", "M2Measure",
};

// The faults of a registration: a name registered twice, a registered name
// the order does not list, a name the order lists twice, a listed name that
// nothing built. Empty when sound.
inline std::vector<std::string> registration_faults(const std::vector<std::string>& registered,
                                                    const std::vector<std::string>& registered_twice,
                                                    const char* const* order, std::size_t order_size) {
    // Faults are gathered rather than stopping at the first, so one run shows everything that is
    // out of step. For example, with registered {A, B}, registered_twice {B} and the order A, C,
    // C, the result is "B (registered twice)", "C (listed twice in the order)", "B (not in the
    // registration order)" and "C (listed but never built)", in that sequence. One name can thus
    // appear under several headings, since the four tests are independent.
    std::vector<std::string> faults;
    // Repeats are taken from the caller's own list: a name that merely occurs twice in
    // `registered` is not noticed by this step, so whoever records registrations has to note the
    // second one in `registered_twice`. Each entry there gives one fault.
    for (const std::string& name : registered_twice) faults.push_back(name + " (registered twice)");
    // Holds std::string copies, so the lookups below compare text; a set of the raw `const char*`
    // values would compare addresses, and equal names from different places could then seem
    // different.
    std::set<std::string> listed;
    // One pass both fills the set and finds repeats: `insert` answers false in `.second` when the
    // name is already there. A name listed three times therefore gives two faults, one for each
    // occurrence after the first. `order` must point to at least `order_size` valid strings; with
    // a size of zero it is not read at all. The pass has to finish before the loops below, which
    // take `listed` as the complete order.
    for (std::size_t i = 0; i < order_size; ++i)
        if (!listed.insert(order[i]).second) faults.push_back(std::string(order[i]) + " (listed twice in the order)");
    // Catches a class or function that was built but left out of the order. Only membership is
    // tested: the sequence in which names were registered may differ freely from the sequence in
    // the order, and no fault comes of it.
    for (const std::string& name : registered)
        if (!listed.count(name)) faults.push_back(name + " (not in the registration order)");
    // The reverse test needs a lookup by name among the registered ones, which the vector would
    // answer only by a scan for each listed name. Repeated names collapse into one here, which
    // does no harm because only presence matters.
    const std::set<std::string> built(registered.begin(), registered.end());
    // Walks the set and not the `order` array, so a name that is listed twice and never built is
    // reported as missing once only. It also means these faults come out sorted by text, not in
    // the order's own sequence. With nothing registered, each distinct listed name gives a fault
    // here.
    for (const std::string& name : listed)
        if (!built.count(name)) faults.push_back(name + " (listed but never built)");
    // An empty vector is the only sign of success, so a caller tests `empty()`; the texts are
    // meant for a message, each starting with the name concerned.
    return faults;
}

// The form for the module's real order. The longer overload takes the order as a parameter, so the
// same rules can be run on a short made-up list without touching the real one.
inline std::vector<std::string> registration_faults(const std::vector<std::string>& registered,
                                                    const std::vector<std::string>& registered_twice) {
    // The array turns into a plain pointer when passed, losing its length, so the length travels
    // beside it. `std::size` reads it from the array type at compile time, and would not compile
    // if REGISTRATION_ORDER became a pointer.
    return registration_faults(registered, registered_twice, REGISTRATION_ORDER, std::size(REGISTRATION_ORDER));
}

}  // namespace brenzo::py
