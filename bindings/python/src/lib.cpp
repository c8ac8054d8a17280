// The extension module: its definition, the single initialisation step and
// the registration order of every class (one table; a name whose class is not
// built is skipped).
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "frame/args.hpp"
#include "frame/errors.hpp"
#include "frame/py.hpp"
#include "frame/record.hpp"
#include "frame/types.hpp"

namespace brenzo::py {
namespace {

constexpr const char* REGISTRATION_ORDER[] = {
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

PyObject* attr_all() {
    static PyObject* s = PyUnicode_InternFromString("__all__");
    return s;
}

void add_to_module(PyObject* module, PyObject* name, PyObject* value) {
    PyObject* all = PyObject_GetAttr(module, attr_all());
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
        PyErr_Clear();
        all = PyList_New(0);
        if (!all) core::assertion_failed("could not create __all__", __FILE__, __LINE__);
        if (PyObject_SetAttr(module, attr_all(), all) < 0) {
            Py_DECREF(all);
            throw_pending();
        }
    }
    Ref list(all);
    if (PyList_Append(all, name) < 0) {
        PyErr_Clear();
        core::assertion_failed("could not append __name__ to __all__", __FILE__, __LINE__);
    }
    if (PyObject_SetAttr(module, name, value) < 0) throw_pending();
}

// A module function from its record: a built-in bound to the module.
void add_module_function(PyObject* module, const FunctionRecord& fn) {
    static std::deque<PyMethodDef> defs;  // the host keeps pointing at them
    static std::deque<std::string> docs;
    const Signature sig = Signature::parse(fn.signature);
    docs.push_back(std::string(fn.signature) + "\n--\n\n" + fn.doc);
    defs.push_back({nullptr, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn.entry)),
                    METH_VARARGS | METH_KEYWORDS | METH_STATIC, docs.back().c_str()});
    static std::deque<std::string> names;
    names.push_back(sig.function);
    defs.back().ml_name = names.back().c_str();
    Ref module_name = check(PyModule_GetNameObject(module));
    Ref f = check(PyCMethod_New(&defs.back(), module, module_name.get(), nullptr));
    Ref name = check(PyObject_GetAttrString(f.get(), "__name__"));
    add_to_module(module, name.get(), f.get());
}

// Every built class and function must stand in the registration order once:
// a class left out or registered twice is a build fault, reported loudly.
void check_registration() {
    std::vector<std::string> faults = duplicate_names();
    std::set<std::string> listed(std::begin(REGISTRATION_ORDER), std::end(REGISTRATION_ORDER));
    for (const std::string& name : registered_names())
        if (!listed.count(name)) faults.push_back(name + " (not in the registration order)");
    if (faults.empty()) return;
    std::string text = "classes registered twice or outside the registration order:";
    for (const std::string& f : faults) text += " " + f;
    core::assertion_failed(text, __FILE__, __LINE__);
}

void module_body(PyObject* module) {
    check_registration();
    {
        Ref name(PyUnicode_FromString("__version__"));
        Ref value(PyUnicode_FromString(BRENZO_VERSION));
        if (!name || !value) core::assertion_failed("could not create the version strings", __FILE__, __LINE__);
        add_to_module(module, name.get(), value.get());
    }
    for (const char* entry : REGISTRATION_ORDER) {
        const Registered found = find_registered(entry);
        if (!found) continue;  // not built yet
        if (found.function) {
            add_module_function(module, *found.function);
            continue;
        }
        PyObject* type = found.record ? record_type(*found.record) : found.getter();
        Ref name(PyUnicode_FromString(entry));
        if (!name) core::assertion_failed("could not create a class name", __FILE__, __LINE__);
        add_to_module(module, name.get(), type);
    }
}

int module_exec(PyObject* module) {
    return guarded<int>(-1, [&] {
        module_body(module);
        return 0;
    });
}

PyModuleDef_Slot MODULE_SLOTS[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT, "_brenzo", "", 0, nullptr, MODULE_SLOTS, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace brenzo::py

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__brenzo() {
    return PyModuleDef_Init(&brenzo::py::MODULE_DEF);
}
