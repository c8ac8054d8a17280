// Python classes of the pairs and cross-asset family: two series a and b fed
// side by side.
#include <cstdint>
#include <tuple>

#include "core/indicators/pairs/beta.hpp"
#include "core/indicators/pairs/beta_neutral_spread.hpp"
#include "core/indicators/pairs/cointegration.hpp"
#include "core/indicators/pairs/distance_ssd.hpp"
#include "core/indicators/pairs/granger_causality.hpp"
#include "core/indicators/pairs/hasbrouck_information_share.hpp"
#include "core/indicators/pairs/kalman_hedge_ratio.hpp"
#include "core/indicators/pairs/lead_lag_cross_correlation.hpp"
#include "core/indicators/pairs/ou_half_life.hpp"
#include "core/indicators/pairs/pair_spread_z_score.hpp"
#include "core/indicators/pairs/pairwise_beta.hpp"
#include "core/indicators/pairs/relative_strength_ab.hpp"
#include "core/indicators/pairs/rolling_correlation.hpp"
#include "core/indicators/pairs/rolling_covariance.hpp"
#include "core/indicators/pairs/spread_ar1_coefficient.hpp"
#include "core/indicators/pairs/spread_bollinger_bands.hpp"
#include "core/indicators/pairs/spread_hurst.hpp"
#include "core/indicators/pairs/variance_ratio.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// (lag, correlation): an integer in update, a float in a batch row.
template <>
struct RowOf<std::tuple<std::int64_t, double>> {
    // Number of doubles that put writes; a caller has to provide at least this much room at row.
    // It must be changed together with put.
    static constexpr std::size_t width = 2;
    // Writes one pair into a row of the batch array. Being an explicit specialization, RowOf for
    // this tuple has to be declared before anything uses it, hence its place above the classes;
    // LeadLagCrossCorrelation relies on it.
    static core::Status put(double* row, const std::tuple<std::int64_t, double>& v) {
        // An array of doubles has no integer column, so the lag is converted: `(-3, 0.8)` becomes
        // `[-3.0, 0.8]`. The conversion is exact for magnitudes up to 2^53.
        row[0] = static_cast<double>(std::get<0>(v));
        row[1] = std::get<1>(v);
        // An empty status means that no error occurred. There is no failing path here, and a NaN
        // correlation is stored as it is.
        return std::nullopt;
    }
};

namespace {
// Shared help texts, constexpr so that they can be used inside the constexpr options of the
// classes below.
constexpr const char* PAIR_DOC = "Batch over two equally-sized series: `a` and `b`.";
constexpr const char* PRICES_DOC = "Batch over two equally-sized series of prices: `a` and `b`.";
}  // namespace

// A class over (a, b).
template <class S>
struct PairTradingClass {
    using State = S;
    using Inputs = Zip<"a", "b">;
};
// One whose only parameter is its window.
template <class S>
struct PairWindowClass : PairTradingClass<S> {
    using Params = py::Params<usize>;
};

// Shorthand for a class over a and b whose one argument is period. Core is the bare type name, as
// the macro puts `core::` in front of it; the lowercase namespace is not replaced, since macro
// parameters are case-sensitive. Fast::None is passed explicitly. The macro is removed again with
// #undef after its last use, so a new window class has to be added above that point.
#define BRENZO_PAIR_WINDOW_CLASS(Decl, Core, Sig, BatchDoc) \
    BRENZO_PERIOD_CLASS(Decl, PairWindowClass<core::Core>, Sig, BatchDoc, Fast::None)

// Expands to BRENZO_PERIOD_CLASS with PairWindowClass<core::RollingCovariance> as the base, so
// State, Inputs and Params are all inherited and only the names and texts are given here.
BRENZO_PAIR_WINDOW_CLASS(RollingCovarianceClass, RollingCovariance, "RollingCovariance(period=20)", PAIR_DOC)
BRENZO_PAIR_WINDOW_CLASS(RollingCorrelationClass, RollingCorrelation, "RollingCorrelation(period=20)", PAIR_DOC)

struct BetaClass : PairWindowClass<core::Beta> {
    using Inputs = Zip<"asset", "benchmark">;
    // Written out instead of using the macro because it renames the two series: its own Inputs
    // hides the inherited a and b with asset and benchmark. Params still comes from
    // PairWindowClass.
    static constexpr Options options{
        .signature = "Beta(period=20)",
        .batch_doc = "Batch over two equally-sized series: asset and benchmark.",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(BetaClass)

BRENZO_PAIR_WINDOW_CLASS(PairwiseBetaClass, PairwiseBeta, "PairwiseBeta(period=20)", PRICES_DOC)
BRENZO_PAIR_WINDOW_CLASS(BetaNeutralSpreadClass, BetaNeutralSpread, "BetaNeutralSpread(period=20)", PAIR_DOC)

struct SpreadBollingerBandsClass : PairWindowClass<core::SpreadBollingerBands> {
    using Params = py::Params<usize, f64>;
    // The Params declared just above hides the one-argument version of the base. Without it the
    // class would still build, but with period alone, while the signature promises num_std too.
    // The four result columns follow the order middle, upper, lower, percent_b, so upper is column
    // 1 and lower column 2.
    static constexpr Options options{
        .signature = "SpreadBollingerBands(period=20, num_std=2.0)",
        .update_doc = "Returns `(middle, upper, lower, percent_b)` or `None` during warmup.",
        .batch_doc = "Batch over two equally-sized series. Returns a 2D array of shape\n"
            "`(n, 4)` with columns `[middle, upper, lower, percent_b]`. Warmup rows are\n"
            "NaN.",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"num_std", &State::num_std},
        },
    };
};
BRENZO_CLASS(SpreadBollingerBandsClass)

struct PairSpreadZScoreClass : PairTradingClass<core::PairSpreadZScore> {
    using Params = py::Params<usize, usize>;
    // Derives from PairTradingClass directly, since it has two windows and none called period.
    // Both default to 20 and both are usize, so a swapped pair of arguments goes unnoticed until
    // the values differ.
    static constexpr Options options{
        .signature = "PairSpreadZScore(beta_period=20, z_period=20)",
        .batch_doc = PRICES_DOC,
        .getters = std::tuple{
            Getter{"beta_period", &State::beta_period},
            Getter{"z_period", &State::z_period},
        },
    };
};
BRENZO_CLASS(PairSpreadZScoreClass)

BRENZO_PAIR_WINDOW_CLASS(SpreadAr1CoefficientClass, SpreadAr1Coefficient, "SpreadAr1Coefficient(period=40)", PRICES_DOC)
BRENZO_PAIR_WINDOW_CLASS(OuHalfLifeClass, OuHalfLife, "OuHalfLife(period=60)", PAIR_DOC)

struct VarianceRatioClass : PairWindowClass<core::VarianceRatio> {
    using Params = py::Params<usize, usize>;
    // Keeps the window base for State and Inputs but replaces Params to add q. Both arguments are
    // usize, period first.
    static constexpr Options options{
        .signature = "VarianceRatio(period=60, q=2)",
        .batch_doc = PAIR_DOC,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"q", &State::q},
        },
    };
};
BRENZO_CLASS(VarianceRatioClass)

BRENZO_PAIR_WINDOW_CLASS(SpreadHurstClass, SpreadHurst, "SpreadHurst(period=60)", PAIR_DOC)
BRENZO_PAIR_WINDOW_CLASS(DistanceSsdClass, DistanceSsd, "DistanceSsd(period=20)", PAIR_DOC)

struct CointegrationClass : PairWindowClass<core::Cointegration> {
    using Params = py::Params<usize, usize>;
    // adf_lags is the second usize beside period, again through a Params that hides the inherited
    // one. The result has three columns, and the statistic comes last, at index 2.
    static constexpr Options options{
        .signature = "Cointegration(period=30, adf_lags=1)",
        .update_doc = "Returns `(hedge_ratio, spread, adf_stat)` or `None` during warmup.",
        .batch_doc = "Batch over two equally-sized series. Returns a 2D array of shape\n"
            "`(n, 3)` with columns `[hedge_ratio, spread, adf_stat]`. Warmup rows are\n"
            "NaN.",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"adf_lags", &State::adf_lags},
        },
    };
};
BRENZO_CLASS(CointegrationClass)

struct GrangerCausalityClass : PairWindowClass<core::GrangerCausality> {
    using Params = py::Params<usize, usize>;
    static constexpr Options options{
        .signature = "GrangerCausality(period=60, lag=1)",
        .batch_doc = PAIR_DOC,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"lag", &State::lag},
        },
    };
};
BRENZO_CLASS(GrangerCausalityClass)

BRENZO_PAIR_WINDOW_CLASS(HasbrouckInformationShareClass, HasbrouckInformationShare,
                         "HasbrouckInformationShare(period=20)", PAIR_DOC)
#undef BRENZO_PAIR_WINDOW_CLASS

struct LeadLagCrossCorrelationClass : PairTradingClass<core::LeadLagCrossCorrelation> {
    using Params = py::Params<usize, usize>;
    // The results are pairs of integer and double, which reach the batch array through the RowOf
    // specialization at the top. The sign of the lag carries meaning: a lag of 3 says that `a`
    // leads `b`, so exchanging the two inputs changes how it reads. The window argument is called
    // window rather than period, so the class builds on PairTradingClass.
    static constexpr Options options{
        .signature = "LeadLagCrossCorrelation(window=20, max_lag=10)",
        .update_doc = "Returns `(lag, correlation)` or `None` during warmup. A positive lag\n"
            "means `a` leads `b`.",
        .batch_doc = "Batch over two equally-sized series. Returns a 2D array of shape\n"
            "`(n, 2)` with columns `[lag, correlation]`. Warmup rows are NaN.",
        .getters = std::tuple{
            Getter{"window", &State::window},
            Getter{"max_lag", &State::max_lag},
        },
    };
};
BRENZO_CLASS(LeadLagCrossCorrelationClass)

struct KalmanHedgeRatioClass : PairTradingClass<core::KalmanHedgeRatio> {
    using Params = py::Params<f64, f64>;
    // Both arguments are f64, and there is no window. The defaults are 1e-4 for delta and 1e-3 for
    // observation_var, in that order.
    static constexpr Options options{
        .signature = "KalmanHedgeRatio(delta=1e-4, observation_var=1e-3)",
        .update_doc = "Returns `(hedge_ratio, intercept, spread)` or `None` during warmup.",
        .batch_doc = "Batch over two equally-sized series. Returns a 2D array of shape\n"
            "`(n, 3)` with columns `[hedge_ratio, intercept, spread]`. Warmup rows are\n"
            "NaN.",
        .getters = std::tuple{
            Getter{"delta", &State::delta},
            Getter{"observation_var", &State::observation_var},
        },
    };
};
BRENZO_CLASS(KalmanHedgeRatioClass)

struct RelativeStrengthABClass : PairTradingClass<core::RelativeStrengthAB> {
    using Params = py::Params<usize, usize>;
    // Three columns per bar: the ratio, then ratio_ma and ratio_rsi. The arguments keep the same
    // order, ma_period=20 before rsi_period=14.
    static constexpr Options options{
        .signature = "RelativeStrengthAB(ma_period=20, rsi_period=14)",
        .update_doc = "Returns `(ratio, ratio_ma, ratio_rsi)` or `None` during warmup.",
        .batch_doc = "Batch over two equally-sized series. Returns a 2D array of shape\n"
            "`(n, 3)` with columns `[ratio, ratio_ma, ratio_rsi]`. Warmup rows are\n"
            "NaN.",
        .getters = std::tuple{
            Getter{"ma_period", &State::ma_period},
            Getter{"rsi_period", &State::rsi_period},
        },
    };
};
BRENZO_CLASS(RelativeStrengthABClass)

}  // namespace brenzo::py
