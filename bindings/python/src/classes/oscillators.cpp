// Python classes of the bounded momentum oscillators.
#include "core/indicators/adaptive_cci.hpp"
#include "core/indicators/adaptive_rsi.hpp"
#include "core/indicators/anchored_rsi.hpp"
#include "core/indicators/cci.hpp"
#include "core/indicators/cmo.hpp"
#include "core/indicators/connors_rsi.hpp"
#include "core/indicators/derivative_oscillator.hpp"
#include "core/indicators/dynamic_momentum_index.hpp"
#include "core/indicators/fisher_rsi.hpp"
#include "core/indicators/imi.hpp"
#include "core/indicators/inertia.hpp"
#include "core/indicators/kase_permission_stochastic.hpp"
#include "core/indicators/laguerre_rsi.hpp"
#include "core/indicators/qqe.hpp"
#include "core/indicators/rmi.hpp"
#include "core/indicators/rsx.hpp"
#include "core/indicators/rvi.hpp"
#include "core/indicators/smi.hpp"
#include "core/indicators/stoch_rsi.hpp"
#include "core/indicators/stochastic.hpp"
#include "core/indicators/stochastic_cci.hpp"
#include "core/indicators/ultimate_oscillator.hpp"
#include "core/indicators/universal_oscillator.hpp"
#include "core/indicators/volume_rsi.hpp"
#include "core/indicators/williams_r.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
}  // namespace

// ---- value series ----

struct AnchoredRsiClass {
    using State = core::AnchoredRsi;
    static constexpr const char* signature = "AnchoredRSI()";
    using Params = py::Params<>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr const char* batch_doc = "Batch over a close-price column.";
    static constexpr auto getters = std::tuple{Getter{"value", &State::value}};
    static constexpr auto methods = std::tuple{
        writer("set_anchor", &State::set_anchor, "Re-anchor the cumulative window at the next bar that arrives."),
    };
};
BRENZO_CLASS(AnchoredRsiClass)

struct AdaptiveRsiClass {
    using State = core::AdaptiveRsi;
    static constexpr const char* signature = "ADAPTIVERSI(period=14)";
    static constexpr const char* name_text = "AdaptiveRsi";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(AdaptiveRsiClass)

struct CmoClass {
    using State = core::Cmo;
    static constexpr const char* signature = "CMO(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(CmoClass)

struct RmiClass {
    using State = core::Rmi;
    static constexpr const char* signature = "RMI(period, momentum)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", [](const State& s) { return s.period; }},
        Getter{"momentum", [](const State& s) { return s.momentum; }},
    };
};
BRENZO_CLASS(RmiClass)

struct DynamicMomentumIndexClass {
    using State = core::DynamicMomentumIndex;
    static constexpr const char* signature = "DynamicMomentumIndex(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(DynamicMomentumIndexClass)

struct LaguerreRsiClass {
    using State = core::LaguerreRsi;
    static constexpr const char* signature = "LaguerreRSI(gamma=0.5)";
    using Params = py::Params<f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"gamma", &State::gamma_value}};
};
BRENZO_CLASS(LaguerreRsiClass)

struct RsxClass {
    using State = core::Rsx;
    static constexpr const char* signature = "RSX(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Custom;
    static std::string repr(const State& s, const Params::values&) {
        return "RSX(length=" + std::to_string(s.period) + ")";
    }
    static constexpr auto getters = std::tuple{Getter{"length", &State::length}};
};
BRENZO_CLASS(RsxClass)

struct UniversalOscillatorClass {
    using State = core::UniversalOscillator;
    static constexpr const char* signature = "UNIVERSALOSC(period=20)";
    static constexpr const char* name_text = "UniversalOscillator";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(UniversalOscillatorClass)


// ---- embedding the RSI state ----

struct ConnorsRsiClass {
    using State = core::ConnorsRsi;
    static constexpr const char* signature = "ConnorsRSI(period_rsi=3, period_streak=2, period_rank=100)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(ConnorsRsiClass)

struct FisherRsiClass {
    using State = core::FisherRsi;
    static constexpr const char* signature = "FisherRSI(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(FisherRsiClass)

struct StochRsiClass {
    using State = core::StochRsi;
    static constexpr const char* signature = "StochRSI(rsi_period=14, stoch_period=14)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"periods", &State::periods},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(StochRsiClass)

struct QqeClass {
    using State = core::Qqe;
    static constexpr const char* signature = "QQE(rsi_period=14, smoothing=5, factor=4.236)";
    using Params = py::Params<usize, usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(rsi_ma, trailing_line)` or `None` during warmup.";
    static constexpr const char* batch_doc =
        "Batch over a series of closes. Returns shape `(n, 2)` with columns\n`[rsi_ma, trailing_line]`. Warmup rows "
        "are NaN.";
    static constexpr auto getters = std::tuple{Getter{"factor", [](const State& s) { return s.factor; }}};
};
BRENZO_CLASS(QqeClass)

struct DerivativeOscillatorClass {
    using State = core::DerivativeOscillator;
    static constexpr const char* signature =
        "DerivativeOscillator(rsi_period=14, smooth1=5, smooth2=3, signal_period=9)";
    using Params = py::Params<usize, usize, usize, usize>;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(DerivativeOscillatorClass)

// ---- candles ----

struct StochasticClass {
    using State = core::Stochastic;
    static constexpr const char* signature = "Stochastic(k_period=14, d_period=3)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc =
        "Batch over high/low/close input columns. Returns shape `(n, 2)` for `[k, d]`.";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(StochasticClass)

struct KaseClass {
    using State = core::KasePermissionStochastic;
    static constexpr const char* signature = "KasePermissionStochastic(length=9, smooth=3)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* batch_doc =
        "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n`[fast, slow]`.";
};
BRENZO_CLASS(KaseClass)

struct SmiClass {
    using State = core::Smi;
    static constexpr const char* signature = "SMI(period=5, d_period=3, d2_period=3)";
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* unequal = "high, low and close must be equal length";
};
BRENZO_CLASS(SmiClass)

struct WilliamsRClass {
    using State = core::WilliamsR;
    static constexpr const char* signature = "WilliamsR(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(WilliamsRClass)

struct CciClass {
    using State = core::Cci;
    static constexpr const char* signature = "CCI(period=20)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(CciClass)

struct StochasticCciClass {
    using State = core::StochasticCci;
    static constexpr const char* signature = "StochasticCCI(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(StochasticCciClass)

struct ImiClass {
    using State = core::Imi;
    static constexpr const char* signature = "IMI(period)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* batch_doc = "Batch over open/high/low/close input columns (the IMI needs the open).";
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(ImiClass)

struct UltimateOscillatorClass {
    using State = core::UltimateOscillator;
    static constexpr const char* signature = "UltimateOscillator(short=7, mid=14, long=28)";
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"periods", &State::periods},
        Getter{"value", &State::current},
    };
};
BRENZO_CLASS(UltimateOscillatorClass)

struct RviClass {
    using State = core::Rvi;
    static constexpr const char* signature = "RVI(period=10)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr const char* unequal = "open, high, low and close must be equal length";
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(RviClass)

struct AdaptiveCciClass {
    using State = core::AdaptiveCci;
    static constexpr const char* signature = "ADAPTIVECCI(period=20)";
    static constexpr const char* name_text = "AdaptiveCci";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(AdaptiveCciClass)

struct InertiaClass {
    using State = core::Inertia;
    static constexpr const char* signature = "Inertia(rvi_period=14, linreg_period=20)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr const char* unequal = "open, high, low and close must be equal length";
};
BRENZO_CLASS(InertiaClass)

struct VolumeRsiClass {
    using State = core::VolumeRsi;
    static constexpr const char* signature = "VolumeRsi(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    static constexpr const char* batch_doc = "Batch over close + volume series (both 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"period", [](const State& s) { return s.period; }}};
};
BRENZO_CLASS(VolumeRsiClass)

}  // namespace brenzo::py
