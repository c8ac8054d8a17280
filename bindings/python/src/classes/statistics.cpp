// Python classes of the rolling statistics and regression family.
#include "core/indicators/statistics/autocorrelation.hpp"
#include "core/indicators/statistics/coefficient_of_variation.hpp"
#include "core/indicators/statistics/detrended_std_dev.hpp"
#include "core/indicators/statistics/hurst_exponent.hpp"
#include "core/indicators/statistics/jarquebera.hpp"
#include "core/indicators/statistics/kendall_tau.hpp"
#include "core/indicators/statistics/kurtosis.hpp"
#include "core/indicators/statistics/lin_reg_angle.hpp"
#include "core/indicators/statistics/lin_reg_slope.hpp"
#include "core/indicators/statistics/linear_regression.hpp"
#include "core/indicators/statistics/linearreg_intercept.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/indicators/statistics/median_absolute_deviation.hpp"
#include "core/indicators/statistics/midpoint.hpp"
#include "core/indicators/statistics/midprice.hpp"
#include "core/indicators/statistics/pearson_correlation.hpp"
#include "core/indicators/statistics/r_squared.hpp"
#include "core/indicators/statistics/rolling_iqr.hpp"
#include "core/indicators/statistics/rolling_percentile_rank.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/indicators/statistics/rollingminmax.hpp"
#include "core/indicators/statistics/sampleent.hpp"
#include "core/indicators/statistics/shannonent.hpp"
#include "core/indicators/statistics/skewness.hpp"
#include "core/indicators/statistics/spearman_correlation.hpp"
#include "core/indicators/statistics/standard_error.hpp"
#include "core/indicators/statistics/tsf.hpp"
#include "core/indicators/statistics/variance.hpp"
#include "core/indicators/statistics/z_score.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Describes rolling statistics over one series, over pairs of series and over candles to the
// Python binding frame. Small base templates supply the State, Params and Inputs that a family
// shares, and a derived struct redeclares a name only where it differs. Classes that need nothing
// beyond a period come from a one-line macro call; the others write their options out and pass the
// struct to BRENZO_CLASS. This text is the batch doc shared by the correlation classes, which take
// two series of equal length.
constexpr const char* PAIR_DOC = "Batch over two equally-sized series.";
}  // namespace

// A value-series class whose only parameter is its window and whose
// batch_fast runs the batch path.
template <class S>
struct WindowClass {
    using State = S;
    using Params = py::Params<usize>;
};

// Fixes the choices that the plain window classes share: a WindowClass base, nullptr in the place
// where the correlation classes pass their batch doc, and Fast::SameAsBatch. A class that needs
// another fast mode, a name_text or a second argument can't use it. WindowClass<core::Core> passes
// as one macro argument because it has no comma; a template with two arguments would be split by
// the preprocessor.
#define BRENZO_WINDOW_CLASS(Decl, Core, Sig) \
    BRENZO_PERIOD_CLASS(Decl, WindowClass<core::Core>, Sig, nullptr, Fast::SameAsBatch)

// Each row gives the struct name, the type inside namespace core and the Python signature. The
// default window lives only in the signature text, so it is set per row: 20 for Variance, 14 for
// TSF, 1 for LogReturn. The macro is undefined after the last row, so new rows belong above that
// line.
BRENZO_WINDOW_CLASS(VarianceClass, Variance, "Variance(period=20)")
BRENZO_WINDOW_CLASS(CoefficientOfVariationClass, CoefficientOfVariation, "CoefficientOfVariation(period=20)")
BRENZO_WINDOW_CLASS(ZScoreClass, ZScore, "ZScore(period=20)")
BRENZO_WINDOW_CLASS(KurtosisClass, Kurtosis, "Kurtosis(period=20)")
BRENZO_WINDOW_CLASS(LinearRegInterceptClass, LinearRegIntercept, "LINEARREG_INTERCEPT(period=14)")
BRENZO_WINDOW_CLASS(LinRegSlopeClass, LinRegSlope, "LinRegSlope(period=14)")
BRENZO_WINDOW_CLASS(LinRegAngleClass, LinRegAngle, "LinRegAngle(period=14)")
BRENZO_WINDOW_CLASS(RSquaredClass, RSquared, "RSquared(period=14)")
BRENZO_WINDOW_CLASS(TsfClass, Tsf, "TSF(period=14)")
BRENZO_WINDOW_CLASS(LinearRegressionClass, LinearRegression, "LinearRegression(period=14)")
BRENZO_WINDOW_CLASS(StandardErrorClass, StandardError, "StandardError(period=14)")
BRENZO_WINDOW_CLASS(DetrendedStdDevClass, DetrendedStdDev, "DetrendedStdDev(period=14)")
BRENZO_WINDOW_CLASS(RollingIqrClass, RollingIqr, "RollingIqr(period=14)")
BRENZO_WINDOW_CLASS(MedianAbsoluteDeviationClass, MedianAbsoluteDeviation, "MedianAbsoluteDeviation(period=20)")
BRENZO_WINDOW_CLASS(MidpointClass, Midpoint, "MIDPOINT(period=14)")
BRENZO_WINDOW_CLASS(RollingPercentileRankClass, RollingPercentileRank, "RollingPercentileRank(period=14)")
BRENZO_WINDOW_CLASS(LogReturnClass, LogReturn, "LogReturn(period=1)")
#undef BRENZO_WINDOW_CLASS

struct SkewnessClass : WindowClass<core::Skewness> {
    // Written out because it asks for Fast::Kernel, while the window macro always passes
    // Fast::SameAsBatch. State and Params still come from WindowClass.
    static constexpr Options options{
        .signature = "Skewness(period=20)",
        .fast = Fast::Kernel,
        .getters = std::tuple{Getter{"period", &core::Skewness::period}},
    };
};
BRENZO_CLASS(SkewnessClass)

struct RollingMinMaxClass : WindowClass<core::RollingMinMax> {
    // The signature and name_text spell the name differently, ROLLINGMINMAX against
    // RollingMinMaxScaler. The window macro has no argument for a name_text, so this class needs
    // its own options.
    static constexpr Options options{
        .signature = "ROLLINGMINMAX(period=20)",
        .name_text = "RollingMinMaxScaler",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &core::RollingMinMax::period}},
    };
};
BRENZO_CLASS(RollingMinMaxClass)

struct JarqueBeraClass : WindowClass<core::JarqueBera> {
    static constexpr Options options{
        .signature = "JARQUEBERA(period=20)",
        .name_text = "JarqueBera",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &core::JarqueBera::period}},
    };
};
BRENZO_CLASS(JarqueBeraClass)

struct RollingQuantileClass : WindowClass<core::RollingQuantile> {
    using Params = py::Params<usize, f64>;
    // The Params above hides the one inherited from WindowClass. Without it the single usize of
    // the base would apply and quantile would have no slot. RollingQuantile(50, 0.9) fills period
    // with 50 and quantile with 0.9.
    static constexpr Options options{
        .signature = "RollingQuantile(period=20, quantile=0.5)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"quantile", &State::quantile},
        },
    };
};
BRENZO_CLASS(RollingQuantileClass)

struct AutocorrelationClass : WindowClass<core::Autocorrelation> {
    using Params = py::Params<usize, usize>;
    // Period and lag share the type usize, so only the order ties them to the signature:
    // Autocorrelation(20, 1) is a window of 20 at lag 1.
    static constexpr Options options{
        .signature = "Autocorrelation(period=20, lag=1)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"lag", &State::lag},
        },
    };
};
BRENZO_CLASS(AutocorrelationClass)

struct HurstExponentClass : WindowClass<core::HurstExponent> {
    using Params = py::Params<usize, usize>;
    // The defaults give a window of 100 and 4 chunks. Both are usize, so swapped arguments would
    // still match Params.
    static constexpr Options options{
        .signature = "HurstExponent(period=100, chunks=4)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"chunks", &State::chunks},
        },
    };
};
BRENZO_CLASS(HurstExponentClass)

template <class S>
struct EntropyClass {
    using State = S;
};

// EntropyClass supplies only State, unlike WindowClass, so a derived struct has to declare its own
// Params. The two entropies differ there: this one takes two integers, the sample entropy two
// integers and a float.
struct ShannonEntropyClass : EntropyClass<core::ShannonEntropy> {
    using Params = py::Params<usize, usize>;
    static constexpr Options options{
        .signature = "SHANNONENT(period=20, bins=8)",
        .name_text = "ShannonEntropy",
        .fast = Fast::SameAsBatch,
        .getters = params_and_value<core::ShannonEntropy>,
    };
};
BRENZO_CLASS(ShannonEntropyClass)

struct SampleEntropyClass : EntropyClass<core::SampleEntropy> {
    using Params = py::Params<usize, usize, f64>;
    // The last argument is the only f64, so r_factor has to stay third in both Params and the
    // signature. The getters come from a template chosen by the core type instead of a list
    // written here.
    static constexpr Options options{
        .signature = "SAMPLEENT(period=20, m=2, r_factor=0.2)",
        .name_text = "SampleEntropy",
        .fast = Fast::SameAsBatch,
        .getters = params_and_value<core::SampleEntropy>,
    };
};
BRENZO_CLASS(SampleEntropyClass)

struct MidpriceClass {
    using State = core::Midprice;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Hlc makes this a three-column class, so a caller passes close as well as high and low, as
    // the batch text says.
    static constexpr Options options{
        .signature = "MIDPRICE(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(MidpriceClass)

// Two series fed side by side.
template <class S>
struct CorrelationClass {
    using State = S;
    using Params = py::Params<usize>;
    using Inputs = Zip<"x", "y">;
};

// The base is CorrelationClass, so both classes made this way read the columns x and y and take a
// lone period. They differ in the last argument: Pearson asks for Fast::Kernel, Spearman for
// Fast::None.
BRENZO_PERIOD_CLASS(PearsonCorrelationClass, CorrelationClass<core::PearsonCorrelation>,
                    "PearsonCorrelation(period=20)", PAIR_DOC, Fast::Kernel)

BRENZO_PERIOD_CLASS(SpearmanCorrelationClass, CorrelationClass<core::SpearmanCorrelation>,
                    "SpearmanCorrelation(period=20)", PAIR_DOC, Fast::None)

struct KendallTauClass : CorrelationClass<core::KendallTau> {
    // Spelled out because it also offers the current value, and the five arguments of
    // BRENZO_PERIOD_CLASS have no place for a getter list. PAIR_DOC can stand in a constexpr
    // object because it points to a string literal, which has static storage.
    static constexpr Options options{
        .signature = "KendallTau(period=20)",
        .batch_doc = PAIR_DOC,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(KendallTauClass)

}  // namespace brenzo::py
