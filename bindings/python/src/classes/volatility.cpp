// Python classes of the volatility estimators.
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "core/indicators/volatility/atr.hpp"
#include "core/indicators/volatility/bipower_variation.hpp"
#include "core/indicators/volatility/chaikin_volatility.hpp"
#include "core/indicators/volatility/ewma_volatility.hpp"
#include "core/indicators/volatility/garch11.hpp"
#include "core/indicators/volatility/garman_klass_volatility.hpp"
#include "core/indicators/volatility/historical_volatility.hpp"
#include "core/indicators/volatility/jump_indicator.hpp"
#include "core/indicators/volatility/mass_index.hpp"
#include "core/indicators/volatility/natr.hpp"
#include "core/indicators/volatility/parkinson_volatility.hpp"
#include "core/indicators/volatility/range_estimator.hpp"
#include "core/indicators/volatility/realized_volatility.hpp"
#include "core/indicators/volatility/rogers_satchell_volatility.hpp"
#include "core/indicators/volatility/rvi_volatility.hpp"
#include "core/indicators/volatility/std_dev.hpp"
#include "core/indicators/volatility/true_range.hpp"
#include "core/indicators/volatility/ulcer_index.hpp"
#include "core/indicators/volatility/volatility_cone.hpp"
#include "core/indicators/volatility/volatility_of_volatility.hpp"
#include "core/indicators/volatility/volatility_ratio.hpp"
#include "core/indicators/volatility/yang_zhang_volatility.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using Cols3 = std::array<std::span<const double>, 3>;

// Describes the volatility estimators to the Python frame, one struct per class, with the
// calculations left to the core state types. A struct names its state, its constructor argument
// types, its input columns where it reads more than a plain series, and an Options table;
// BRENZO_CLASS then takes the struct. Params follows the order of the names in the signature text,
// so the two must change together. Only the ATR supplies its own batch routine, and the range
// estimators share aliases through small base templates.
struct AtrClass {
    using State = core::Atr;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Hands the three columns to core::atr_columns in the order high, low, close, and turns a
    // false result into a Python ValueError. Only the length of the first column is passed on, so
    // all three must be equally long, or a shorter one would be read past its end. A bar with high
    // 10, low 9 and close 11 breaks the rule named in the message, because its close lies above
    // its high. The fast flag is passed through unchanged, so the core routine decides what it
    // means.
    static void batch(State& s, const Cols3& c, double* out, std::size_t out_len, bool fast) {
        if (!core::atr_columns(s.s, c[0].data(), c[1].data(), c[2].data(), c[0].size(), out, out_len, fast))
            raise(PyExc_ValueError, "high, low, close must be finite with low <= close <= high");
    }
    // This table has to stay below batch: the initialiser of a static constexpr member sees only
    // names already declared in the class, so &batch would not be found if the two were swapped.
    // Designated initialisers must also keep the order in which Options declares its fields.
    static constexpr Options options{
        .signature = "ATR(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .fast = Fast::Kernel,
        .getters = period_only<State>,
        .batch = &batch,
    };
};
BRENZO_CLASS(AtrClass)

struct TrueRangeClass {
    using State = core::TrueRange;
    using Params = py::Params<>;
    using Inputs = Hlc;
    // The constructor takes no arguments, hence the empty Params, and there is no setting to
    // publish through a getter. The three columns are still needed for every batch.
    static constexpr Options options{
        .signature = "TrueRange()",
        .batch_doc = "Batch over input columns high, low, close (all equal length).",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TrueRangeClass)

struct NatrClass {
    using State = core::Natr;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Takes the same three columns as AtrClass but has no batch function of its own. Its table
    // sets rows to Rows::FoldedCheck instead, and it also publishes the value through the shared
    // getter set.
    static constexpr Options options{
        .signature = "NATR(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .rows = Rows::FoldedCheck,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(NatrClass)

struct VolatilityRatioClass {
    using State = core::VolatilityRatio;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "VolatilityRatio(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(VolatilityRatioClass)

struct ChaikinVolatilityClass {
    using State = core::ChaikinVolatility;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    // Both constructor arguments are usize, so swapping them compiles and runs without complaint;
    // the order is ema_period, then roc_period. A single getter, periods, covers the two, so
    // neither is published under its own name.
    static constexpr Options options{
        .signature = "ChaikinVolatility(ema_period=10, roc_period=10)",
        .batch_doc = "Batch over input columns high, low (both equal length).",
        .in_place = true,
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(ChaikinVolatilityClass)

struct MassIndexClass {
    using State = core::MassIndex;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    // Two columns are read, high before low, and the order in Inputs has to match the order
    // promised in batch_doc, since nothing ties that text to the type. MassIndex() stands for
    // MassIndex(9, 25).
    static constexpr Options options{
        .signature = "MassIndex(ema_period=9, sum_period=25)",
        .batch_doc = "Batch over high + low columns (both 1-D, equal length).",
        .getters = periods_and_value<State>,
    };
};
BRENZO_CLASS(MassIndexClass)

struct RviVolatilityClass {
    using State = core::RviVolatility;
    using Params = py::Params<usize>;
    // No Inputs alias is given, so this class does not ask for candle columns. The signature
    // spells RVIVolatility while the C++ names use RviVolatility: the text is not derived from the
    // type, so a rename in C++ leaves the Python text as it was.
    static constexpr Options options{
        .signature = "RVIVolatility(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(RviVolatilityClass)

template <class S>
struct RangeClassBase {
    using State = S;
    using Params = py::Params<usize, usize>;
};

// Takes State and Params from RangeClassBase and adds only the columns. The base is a concrete
// instantiation, so both aliases can be found in this struct as if they were written here.
// Changing Params in the base changes the constructor of every estimator that derives from it.
struct ParkinsonVolatilityClass : RangeClassBase<core::ParkinsonVolatility> {
    using Inputs = Candles<"high", "low">;
    // The getter names core::RangeWindow directly instead of going through State, so the state
    // type has to remain usable as a RangeWindow for the pointer to member to apply.
    static constexpr Options options{
        .signature = "ParkinsonVolatility(period=20, trading_periods=252)",
        .batch_doc = "Batch over input columns high, low (both equal length).",
        .getters = std::tuple{Getter{"periods", &core::RangeWindow::periods}},
    };
};
BRENZO_CLASS(ParkinsonVolatilityClass)

template <class S>
struct OhlcRangeClass : RangeClassBase<S> {
    using Inputs = Candles<"open", "high", "low", "close">;
};

// Gets its four columns from OhlcRangeClass and its State and Params from the base beneath it,
// which leaves only the table to write. An estimator that needs other columns should derive from
// RangeClassBase and state its own Inputs, as the Parkinson class does.
struct GarmanKlassVolatilityClass : OhlcRangeClass<core::GarmanKlassVolatility> {
    static constexpr Options options{
        .signature = "GarmanKlassVolatility(period=20, trading_periods=252)",
        .batch_doc = "Batch over input columns open, high, low, close (all equal length).",
        .getters = std::tuple{Getter{"periods", &core::RangeWindow::periods}},
    };
};
BRENZO_CLASS(GarmanKlassVolatilityClass)

struct RogersSatchellVolatilityClass : OhlcRangeClass<core::RogersSatchellVolatility> {
    static constexpr Options options{
        .signature = "RogersSatchellVolatility(period=20, trading_periods=252)",
        .batch_doc = "Batch over input columns open, high, low, close (all equal length).",
        .getters = std::tuple{Getter{"periods", &core::RangeWindow::periods}},
    };
};
BRENZO_CLASS(RogersSatchellVolatilityClass)

struct YangZhangVolatilityClass {
    using State = core::YangZhangVolatility;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    // Stands apart from the RangeClassBase family although its arguments and columns are the same:
    // its getters point into its own State. The attribute k reads the member called weight, so the
    // Python and C++ names differ here on purpose of the table and must be matched by hand.
    static constexpr Options options{
        .signature = "YangZhangVolatility(period=20, trading_periods=252)",
        .batch_doc = "Batch over input columns open, high, low, close (all equal length).",
        .getters = std::tuple{
            Getter{"periods", &State::periods},
            Getter{"k", &State::weight},
        },
    };
};
BRENZO_CLASS(YangZhangVolatilityClass)

struct StdDevClass {
    using State = core::StdDev;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "StdDev(period=20)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(StdDevClass)

struct HistoricalVolatilityClass {
    using State = core::HistoricalVolatility;
    using Params = py::Params<usize, usize>;
    // The getters come from the shared periods_and_value set, which suits a class with two
    // lengths; StdDevClass, with one length, uses period_and_value. Choose the set by the members
    // the state offers.
    static constexpr Options options{
        .signature = "HistoricalVolatility(period=20, trading_periods=252)",
        .fast = Fast::SameAsBatch,
        .getters = periods_and_value<State>,
    };
};
BRENZO_CLASS(HistoricalVolatilityClass)

struct RealizedVolatilityClass {
    using State = core::RealizedVolatility;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "RealizedVolatility(period=20)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RealizedVolatilityClass)

struct BipowerVariationClass {
    using State = core::BipowerVariation;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "BipowerVariation(period=20)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(BipowerVariationClass)

struct JumpIndicatorClass {
    using State = core::JumpIndicator;
    using Params = py::Params<usize, f64>;
    // The arguments differ in type: period is a usize and threshold an f64. JumpIndicator(20, 2.5)
    // therefore keeps its fraction in the second place, while the first place is for a whole
    // number. Each argument has its own getter under the same name.
    static constexpr Options options{
        .signature = "JumpIndicator(period=20, threshold=3.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"threshold", &State::threshold},
        },
    };
};
BRENZO_CLASS(JumpIndicatorClass)

struct EwmaVolatilityClass {
    using State = core::EwmaVolatility;
    using Params = py::Params<f64>;
    // The trailing underscore is needed because lambda is a reserved word in Python and could not
    // be used as a keyword argument. The getter uses the same spelling, so the name passed in is
    // also the name read back.
    static constexpr Options options{
        .signature = "EwmaVolatility(lambda_=0.94)",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"lambda_", &State::lambda_},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(EwmaVolatilityClass)

struct Garch11Class {
    using State = core::Garch11;
    using Params = py::Params<f64, f64, f64>;
    // Three f64 arguments in the order omega, alpha, beta, which the compiler cannot tell apart if
    // they are swapped. With the textbook GARCH(1,1) formula, omega / (1 - alpha - beta), the
    // defaults give 0.000002 / 0.02 = 0.0001 as unconditional variance. That formula needs alpha +
    // beta below 1; here the sum is 0.98.
    static constexpr Options options{
        .signature = "Garch11(omega=0.000002, alpha=0.1, beta=0.88)",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"params", &State::params},
            Getter{"unconditional_variance", &State::unconditional_variance},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(Garch11Class)

struct VolatilityOfVolatilityClass {
    using State = core::VolatilityOfVolatility;
    using Params = py::Params<usize, usize>;
    // The getter windows stands for both vol_window and vov_window, so neither argument is
    // published under its own name. Both are usize, so their order is guarded by the signature
    // text alone.
    static constexpr Options options{
        .signature = "VolatilityOfVolatility(vol_window=20, vov_window=20)",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"windows", &State::windows},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(VolatilityOfVolatilityClass)

struct UlcerIndexClass {
    using State = core::UlcerIndex;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "UlcerIndex(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(UlcerIndexClass)

struct VolatilityConeClass {
    using State = core::VolConeState;
    using Params = py::Params<usize, usize>;
    using Inputs = Hlc;
    // The state type is called VolConeState, so it does not follow the Python name as the other
    // states here do. No batch_doc or fast entry is given; fields left out of a designated
    // initialiser take the defaults that Options declares.
    static constexpr Options options{
        .signature = "VolatilityCone(window=20, lookback=60)",
        .repr_style = Repr::Object,
        .getters = std::tuple{Getter{"windows", &State::windows}},
    };
};
BRENZO_CLASS(VolatilityConeClass)

}  // namespace brenzo::py
