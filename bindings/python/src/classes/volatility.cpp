// Python classes of the volatility estimators.
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "core/indicators/atr.hpp"
#include "core/indicators/bipower_variation.hpp"
#include "core/indicators/chaikin_volatility.hpp"
#include "core/indicators/ewma_volatility.hpp"
#include "core/indicators/garch11.hpp"
#include "core/indicators/garman_klass_volatility.hpp"
#include "core/indicators/historical_volatility.hpp"
#include "core/indicators/jump_indicator.hpp"
#include "core/indicators/mass_index.hpp"
#include "core/indicators/natr.hpp"
#include "core/indicators/parkinson_volatility.hpp"
#include "core/indicators/range_estimator.hpp"
#include "core/indicators/realized_volatility.hpp"
#include "core/indicators/rogers_satchell_volatility.hpp"
#include "core/indicators/rvi_volatility.hpp"
#include "core/indicators/std_dev.hpp"
#include "core/indicators/true_range.hpp"
#include "core/indicators/ulcer_index.hpp"
#include "core/indicators/volatility_cone.hpp"
#include "core/indicators/volatility_of_volatility.hpp"
#include "core/indicators/volatility_ratio.hpp"
#include "core/indicators/yang_zhang_volatility.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using Cols3 = std::array<std::span<const double>, 3>;

struct AtrClass {
    using State = core::Atr;
    static constexpr const char* signature = "ATR(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr Fast fast = Fast::Kernel;
    static void batch(State& s, const Cols3& c, double* out, std::size_t out_len, bool fast) {
        if (!core::atr_columns(s.s, c[0].data(), c[1].data(), c[2].data(), c[0].size(), out, out_len, fast))
            raise(PyExc_ValueError, "high, low, close must be finite with low <= close <= high");
    }
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(AtrClass)

struct TrueRangeClass {
    using State = core::TrueRange;
    static constexpr const char* signature = "TrueRange()";
    using Params = py::Params<>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns high, low, close (all equal length).";
    static constexpr Repr repr_style = Repr::Parens;
};
BRENZO_CLASS(TrueRangeClass)

struct NatrClass {
    using State = core::Natr;
    static constexpr const char* signature = "NATR(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(NatrClass)

struct VolatilityRatioClass {
    using State = core::VolatilityRatio;
    static constexpr const char* signature = "VolatilityRatio(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(VolatilityRatioClass)

struct ChaikinVolatilityClass {
    using State = core::ChaikinVolatility;
    static constexpr const char* signature = "ChaikinVolatility(ema_period=10, roc_period=10)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr const char* batch_doc = "Batch over input columns high, low (both equal length).";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(ChaikinVolatilityClass)

struct MassIndexClass {
    using State = core::MassIndex;
    static constexpr const char* signature = "MassIndex(ema_period=9, sum_period=25)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr const char* batch_doc = "Batch over high + low columns (both 1-D, equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"periods", &State::periods},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(MassIndexClass)

struct RviVolatilityClass {
    using State = core::RviVolatility;
    static constexpr const char* signature = "RVIVolatility(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(RviVolatilityClass)

template <class S>
struct RangeClassBase {
    using State = S;
    using Params = py::Params<usize, usize>;
    static constexpr auto getters = std::tuple{Getter{"periods", &core::RangeWindow::periods}};
};

struct ParkinsonVolatilityClass : RangeClassBase<core::ParkinsonVolatility> {
    static constexpr const char* signature = "ParkinsonVolatility(period=20, trading_periods=252)";
    using Inputs = Candles<"high", "low">;
    static constexpr const char* batch_doc = "Batch over input columns high, low (both equal length).";
};
BRENZO_CLASS(ParkinsonVolatilityClass)

template <class S>
struct OhlcRangeClass : RangeClassBase<S> {
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns open, high, low, close (all equal length).";
};

struct GarmanKlassVolatilityClass : OhlcRangeClass<core::GarmanKlassVolatility> {
    static constexpr const char* signature = "GarmanKlassVolatility(period=20, trading_periods=252)";
};
BRENZO_CLASS(GarmanKlassVolatilityClass)

struct RogersSatchellVolatilityClass : OhlcRangeClass<core::RogersSatchellVolatility> {
    static constexpr const char* signature = "RogersSatchellVolatility(period=20, trading_periods=252)";
};
BRENZO_CLASS(RogersSatchellVolatilityClass)

struct YangZhangVolatilityClass {
    using State = core::YangZhangVolatility;
    static constexpr const char* signature = "YangZhangVolatility(period=20, trading_periods=252)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns open, high, low, close (all equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"periods", &State::periods},
        Getter{"k", &State::weight},
    };
};
BRENZO_CLASS(YangZhangVolatilityClass)

struct StdDevClass {
    using State = core::StdDev;
    static constexpr const char* signature = "StdDev(period=20)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(StdDevClass)

struct HistoricalVolatilityClass {
    using State = core::HistoricalVolatility;
    static constexpr const char* signature = "HistoricalVolatility(period=20, trading_periods=252)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"periods", &State::periods},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(HistoricalVolatilityClass)

struct RealizedVolatilityClass {
    using State = core::RealizedVolatility;
    static constexpr const char* signature = "RealizedVolatility(period=20)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(RealizedVolatilityClass)

struct BipowerVariationClass {
    using State = core::BipowerVariation;
    static constexpr const char* signature = "BipowerVariation(period=20)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(BipowerVariationClass)

struct JumpIndicatorClass {
    using State = core::JumpIndicator;
    static constexpr const char* signature = "JumpIndicator(period=20, threshold=3.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"threshold", &State::threshold},
    };
};
BRENZO_CLASS(JumpIndicatorClass)

struct EwmaVolatilityClass {
    using State = core::EwmaVolatility;
    static constexpr const char* signature = "EwmaVolatility(lambda_=0.94)";
    using Params = py::Params<f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr auto getters = std::tuple{
        Getter{"lambda_", &State::lambda_},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(EwmaVolatilityClass)

struct Garch11Class {
    using State = core::Garch11;
    static constexpr const char* signature = "Garch11(omega=0.000002, alpha=0.1, beta=0.88)";
    using Params = py::Params<f64, f64, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr auto getters = std::tuple{
        Getter{"params", &State::params},
        Getter{"unconditional_variance", &State::unconditional_variance},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(Garch11Class)

struct VolatilityOfVolatilityClass {
    using State = core::VolatilityOfVolatility;
    static constexpr const char* signature = "VolatilityOfVolatility(vol_window=20, vov_window=20)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr auto getters = std::tuple{
        Getter{"windows", &State::windows},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(VolatilityOfVolatilityClass)

struct UlcerIndexClass {
    using State = core::UlcerIndex;
    static constexpr const char* signature = "UlcerIndex(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(UlcerIndexClass)

struct VolatilityConeClass {
    using State = core::VolConeState;
    static constexpr const char* signature = "VolatilityCone(window=20, lookback=60)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr auto getters = std::tuple{Getter{"windows", &State::windows}};
};
BRENZO_CLASS(VolatilityConeClass)

}  // namespace brenzo::py
