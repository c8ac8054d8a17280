// Python classes of the risk and performance ratios.
#include "core/indicators/risk/alpha.hpp"
#include "core/indicators/risk/average_drawdown.hpp"
#include "core/indicators/risk/burke_ratio.hpp"
#include "core/indicators/risk/calmar_ratio.hpp"
#include "core/indicators/risk/common_sense_ratio.hpp"
#include "core/indicators/risk/conditional_value_at_risk.hpp"
#include "core/indicators/risk/drawdown_duration.hpp"
#include "core/indicators/risk/expectancy.hpp"
#include "core/indicators/risk/gain_loss_ratio.hpp"
#include "core/indicators/risk/gain_to_pain_ratio.hpp"
#include "core/indicators/risk/information_ratio.hpp"
#include "core/indicators/risk/k_ratio.hpp"
#include "core/indicators/risk/kelly_criterion.hpp"
#include "core/indicators/risk/m2_measure.hpp"
#include "core/indicators/risk/martin_ratio.hpp"
#include "core/indicators/risk/max_drawdown.hpp"
#include "core/indicators/risk/omega_ratio.hpp"
#include "core/indicators/risk/pain_index.hpp"
#include "core/indicators/risk/profit_factor.hpp"
#include "core/indicators/risk/recovery_factor.hpp"
#include "core/indicators/risk/sharpe_ratio.hpp"
#include "core/indicators/risk/sortino_ratio.hpp"
#include "core/indicators/risk/sterling_ratio.hpp"
#include "core/indicators/risk/tail_ratio.hpp"
#include "core/indicators/risk/treynor_ratio.hpp"
#include "core/indicators/risk/upside_potential_ratio.hpp"
#include "core/indicators/risk/value_at_risk.hpp"
#include "core/indicators/risk/win_rate.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// A ratio over one return (or level) series whose batch_fast runs its batch.
template <class S>
struct ReturnClass {
    using State = S;
    using Params = py::Params<usize>;
};

// A ratio over (asset, benchmark) pairs; no batch_fast.
template <class S>
struct BenchmarkClass {
    using State = S;
    using Inputs = Zip<"asset", "benchmark">;
};

}  // namespace

// Core is the bare class name; the macro adds core:: and wraps it in ReturnClass. That base has a
// single template argument on purpose of the preprocessor: a comma between angle brackets would
// split it into two macro arguments. The macro is undefined after the list, so it stays local to
// it.
#define BRENZO_RETURN_CLASS(Decl, Core, Sig) \
    BRENZO_PERIOD_CLASS(Decl, ReturnClass<core::Core>, Sig, nullptr, Fast::SameAsBatch)

// Expands to BRENZO_PERIOD_CLASS with ReturnClass<core::KellyCriterion> as the base. The signature
// is passed through as written, so its name and any default must be kept in step with the other
// two arguments by hand. Where it says only period, as here, no default is documented;
// GainToPainRatio, for one, gives 12.
BRENZO_RETURN_CLASS(KellyCriterionClass, KellyCriterion, "KellyCriterion(period)")
BRENZO_RETURN_CLASS(ProfitFactorClass, ProfitFactor, "ProfitFactor(period)")
BRENZO_RETURN_CLASS(GainLossRatioClass, GainLossRatio, "GainLossRatio(period)")
BRENZO_RETURN_CLASS(GainToPainRatioClass, GainToPainRatio, "GainToPainRatio(period=12)")
BRENZO_RETURN_CLASS(MaxDrawdownClass, MaxDrawdown, "MaxDrawdown(period)")
BRENZO_RETURN_CLASS(CalmarRatioClass, CalmarRatio, "CalmarRatio(period)")
BRENZO_RETURN_CLASS(PainIndexClass, PainIndex, "PainIndex(period)")
BRENZO_RETURN_CLASS(AverageDrawdownClass, AverageDrawdown, "AverageDrawdown(period)")
BRENZO_RETURN_CLASS(MartinRatioClass, MartinRatio, "MartinRatio(period=14)")
BRENZO_RETURN_CLASS(SterlingRatioClass, SterlingRatio, "SterlingRatio(period=12)")
BRENZO_RETURN_CLASS(BurkeRatioClass, BurkeRatio, "BurkeRatio(period=12)")
BRENZO_RETURN_CLASS(KRatioClass, KRatio, "KRatio(period=30)")
BRENZO_RETURN_CLASS(TailRatioClass, TailRatio, "TailRatio(period=20)")
BRENZO_RETURN_CLASS(CommonSenseRatioClass, CommonSenseRatio, "CommonSenseRatio(period=20)")
BRENZO_RETURN_CLASS(ExpectancyClass, Expectancy, "Expectancy(period=20)")
BRENZO_RETURN_CLASS(WinRateClass, WinRate, "WinRate(period=20)")
#undef BRENZO_RETURN_CLASS

// A ratio with one float parameter after its window.
template <class S>
struct ParamClass : ReturnClass<S> {
    using Params = py::Params<usize, f64>;
};

// The Params of ParamClass hides the one in ReturnClass, so the constructor takes a window and
// then a float instead of the window alone.
struct SharpeRatioClass : ParamClass<core::SharpeRatio> {
    // The getter names are strings typed by hand and repeat the keywords of the signature, so
    // renaming a parameter means changing both. SharpeRatio(20) has period 20 and risk_free 0.0.
    static constexpr Options options{
        .signature = "SharpeRatio(period, risk_free=0.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"risk_free", &State::risk_free},
        },
    };
};
BRENZO_CLASS(SharpeRatioClass)

struct SortinoRatioClass : ParamClass<core::SortinoRatio> {
    // The second argument is exposed as mar and not as risk_free, so code that reads attributes
    // from several ratios cannot use one name for all of them.
    static constexpr Options options{
        .signature = "SortinoRatio(period, mar=0.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"mar", &State::mar},
        },
    };
};
BRENZO_CLASS(SortinoRatioClass)

struct UpsidePotentialRatioClass
    : ParamClass<core::UpsidePotentialRatio> {
    // Declares the same arguments, defaults and getters as SortinoRatio; the two differ only in
    // State and in the name in the signature.
    static constexpr Options options{
        .signature = "UpsidePotentialRatio(period, mar=0.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"mar", &State::mar},
        },
    };
};
BRENZO_CLASS(UpsidePotentialRatioClass)

struct OmegaRatioClass : ParamClass<core::OmegaRatio> {
    // The float is called threshold here, though it has the same position, type and default as mar
    // in the two classes above.
    static constexpr Options options{
        .signature = "OmegaRatio(period, threshold=0.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"threshold", &State::threshold},
        },
    };
};
BRENZO_CLASS(OmegaRatioClass)

struct ValueAtRiskClass : ParamClass<core::ValueAtRisk> {
    // confidence is given as a fraction, as the default of 0.95 shows, so 95 percent is passed as
    // 0.95 and not as 95.
    static constexpr Options options{
        .signature = "ValueAtRisk(period, confidence=0.95)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"confidence", &State::confidence},
        },
    };
};
BRENZO_CLASS(ValueAtRiskClass)

struct ConditionalValueAtRiskClass
    : ParamClass<core::ConditionalValueAtRisk> {
    // Takes the same arguments as ValueAtRisk, default included, so one pair of values such as
    // (100, 0.95) builds both over the same window and level.
    static constexpr Options options{
        .signature = "ConditionalValueAtRisk(period, confidence=0.95)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"confidence", &State::confidence},
        },
    };
};
BRENZO_CLASS(ConditionalValueAtRiskClass)

struct M2MeasureClass : ReturnClass<core::M2Measure> {
    using Params = py::Params<usize, f64, f64>;
    // Replaces Params with a window and two floats, which is why the base is ReturnClass and not
    // ParamClass. No argument has a default in the signature. Both floats have the same type, so
    // swapping risk_free and benchmark_stddev in a positional call is not caught by type.
    static constexpr Options options{
        .signature = "M2Measure(period, risk_free, benchmark_stddev)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"risk_free", &State::risk_free},
            Getter{"benchmark_stddev", &State::benchmark_stddev},
        },
    };
};
BRENZO_CLASS(M2MeasureClass)

// The whole-history level measures, without parameters.
struct DrawdownDurationClass {
    using State = core::DrawdownDuration;
    using Params = py::Params<>;
    // The empty Params means the constructor takes no arguments, and so there is no window to
    // expose through a getter. Unlike RecoveryFactor below, fast is left unset.
    static constexpr Options options{
        .signature = "DrawdownDuration()",
    };
};
BRENZO_CLASS(DrawdownDurationClass)

struct RecoveryFactorClass {
    using State = core::RecoveryFactor;
    using Params = py::Params<>;
    // Has no parameters either, but its batch_fast runs the ordinary batch, as in the return
    // classes above.
    static constexpr Options options{
        .signature = "RecoveryFactor()",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(RecoveryFactorClass)

struct InformationRatioClass : BenchmarkClass<core::InformationRatio> {
    using Params = py::Params<usize>;
    // BenchmarkClass supplies no Params, so each class built on it must get them elsewhere; here
    // it is the window alone. The unequal text names the two columns and is repeated word for word
    // in the other benchmark classes, so a change of wording belongs in all of them.
    static constexpr Options options{
        .signature = "InformationRatio(period)",
        .unequal = "asset and benchmark must have equal length",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(InformationRatioClass)

template <class S>
struct CapmClass : BenchmarkClass<S> {
    using Params = py::Params<usize, f64>;
};

struct TreynorRatioClass : CapmClass<core::TreynorRatio> {
    // CapmClass adds the float after the window, and period_only would not expose it, hence the
    // two getters written out. The order of arguments is the same as in SharpeRatio, but the data
    // are two columns, asset first.
    static constexpr Options options{
        .signature = "TreynorRatio(period, risk_free=0.0)",
        .unequal = "asset and benchmark must have equal length",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"risk_free", &State::risk_free},
        },
    };
};
BRENZO_CLASS(TreynorRatioClass)

struct AlphaClass : CapmClass<core::Alpha> {
    // Takes the same arguments and columns as TreynorRatio, so both can be built and fed alike.
    // Only risk_free may be left out according to the signature.
    static constexpr Options options{
        .signature = "Alpha(period, risk_free=0.0)",
        .unequal = "asset and benchmark must have equal length",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"risk_free", &State::risk_free},
        },
    };
};
BRENZO_CLASS(AlphaClass)

}  // namespace brenzo::py
