// Python classes of the sequential count family.
#include <tuple>

#include "core/indicators/demark_pivots.hpp"
#include "core/indicators/td_camouflage.hpp"
#include "core/indicators/td_clop.hpp"
#include "core/indicators/td_clopwin.hpp"
#include "core/indicators/td_combo.hpp"
#include "core/indicators/td_countdown.hpp"
#include "core/indicators/td_demarker.hpp"
#include "core/indicators/td_differential.hpp"
#include "core/indicators/td_dwave.hpp"
#include "core/indicators/td_lines.hpp"
#include "core/indicators/td_moving_average.hpp"
#include "core/indicators/td_open.hpp"
#include "core/indicators/td_pressure.hpp"
#include "core/indicators/td_propulsion.hpp"
#include "core/indicators/td_range_projection.hpp"
#include "core/indicators/td_rei.hpp"
#include "core/indicators/td_risk_level.hpp"
#include "core/indicators/td_sequential.hpp"
#include "core/indicators/td_setup.hpp"
#include "core/indicators/td_trap.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using TdColumns = Candles<"high", "low", "close">;
using OhlcColumns = Candles<"open", "high", "low", "close">;

// The counting classes without a repr of their own.
template <class S, class P>
struct TdCountClass {
    using State = S;
    using Params = P;
    using Inputs = TdColumns;
    static constexpr Repr repr_style = Repr::Default;
};
using EngineParams = Params<usize, usize, usize, usize>;
using LevelParams = Params<usize, usize>;

// ---- setup and countdown counts ----

struct TdSetupClass {
    using State = core::TdSetup;
    static constexpr const char* signature = "TDSetup(lookback=4, target=9)";
    using Params = py::Params<usize, usize>;
    using Inputs = TdColumns;
    static constexpr auto getters = std::tuple{Getter{"value", &State::value}};
};
BRENZO_CLASS(TdSetupClass)

struct TdSequentialClass : TdCountClass<core::TdSequential, EngineParams> {
    static constexpr const char* signature =
        "TDSequential(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)";
    static constexpr const char* update_doc = "Returns `(setup, countdown, direction)` or `None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 3)`: `[setup, countdown, direction]`.";
};
BRENZO_CLASS(TdSequentialClass)

struct TdCountdownClass : TdCountClass<core::TdCountdown, EngineParams> {
    static constexpr const char* signature =
        "TDCountdown(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)";
};
BRENZO_CLASS(TdCountdownClass)

struct TdComboClass : TdCountClass<core::TdCombo, EngineParams> {
    static constexpr const char* signature =
        "TDCombo(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)";
};
BRENZO_CLASS(TdComboClass)

// ---- setup levels ----

struct TdLinesClass : TdCountClass<core::TdLines, LevelParams> {
    static constexpr const char* signature = "TDLines(lookback=4, target=9)";
    static constexpr const char* update_doc =
        "Returns `(resistance, support)` (with `NaN` for unset levels) or\n`None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 2)`: `[resistance, support]`.";
};
BRENZO_CLASS(TdLinesClass)

struct TdRiskLevelClass : TdCountClass<core::TdRiskLevel, LevelParams> {
    static constexpr const char* signature = "TDRiskLevel(lookback=4, target=9)";
    static constexpr const char* update_doc =
        "Returns `(buy_risk, sell_risk)` (with `NaN` for unset levels) or\n`None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 2)`: `[buy_risk, sell_risk]`.";
};
BRENZO_CLASS(TdRiskLevelClass)

// ---- one-bar, trap and differential signals ----

template <class S, Repr R = Repr::Parens, class In = OhlcColumns>
struct TdSignalClass {
    using State = S;
    using Params = py::Params<>;
    using Inputs = In;
    static constexpr Repr repr_style = R;
};

struct TdClopClass : TdSignalClass<core::TdClop> {
    static constexpr const char* signature = "TDClop()";
};
BRENZO_CLASS(TdClopClass)

struct TdClopwinClass : TdSignalClass<core::TdClopwin> {
    static constexpr const char* signature = "TDClopwin()";
};
BRENZO_CLASS(TdClopwinClass)

struct TdCamouflageClass : TdSignalClass<core::TdCamouflage> {
    static constexpr const char* signature = "TDCamouflage()";
};
BRENZO_CLASS(TdCamouflageClass)

struct TdPropulsionClass : TdSignalClass<core::TdPropulsion> {
    static constexpr const char* signature = "TDPropulsion()";
};
BRENZO_CLASS(TdPropulsionClass)

struct TdOpenClass : TdSignalClass<core::TdOpen, Repr::Default> {
    static constexpr const char* signature = "TDOpen()";
};
BRENZO_CLASS(TdOpenClass)

struct TdTrapClass : TdSignalClass<core::TdTrap> {
    static constexpr const char* signature = "TDTrap()";
};
BRENZO_CLASS(TdTrapClass)

struct TdDifferentialClass : TdSignalClass<core::TdDifferential, Repr::Default, TdColumns> {
    static constexpr const char* signature = "TDDifferential()";
};
BRENZO_CLASS(TdDifferentialClass)

// ---- DeMark X-value levels ----

struct DemarkPivotsClass {
    using State = core::DemarkPivots;
    static constexpr const char* signature = "DemarkPivots()";
    using Params = py::Params<>;
    using Inputs = OhlcColumns;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(pp, r1, s1)` or None during warmup.";
    static constexpr const char* batch_doc =
        "Batch over input columns open, high, low, close. Returns shape `(n, 3)`\nfor `[pp, r1, s1]`.";
};
BRENZO_CLASS(DemarkPivotsClass)

struct TdRangeProjectionClass {
    using State = core::TdRangeProjection;
    static constexpr const char* signature = "TDRangeProjection()";
    using Params = py::Params<>;
    using Inputs = OhlcColumns;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(projected_high, projected_low)` for the next bar.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 2)`: `[projected_high, projected_low]`.";
};
BRENZO_CLASS(TdRangeProjectionClass)

// ---- oscillators and companions ----

struct TdDeMarkerClass {
    using State = core::TdDeMarker;
    static constexpr const char* signature = "TDDeMarker(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}, Getter{"value", &State::value}};
};
BRENZO_CLASS(TdDeMarkerClass)

struct TdPressureClass {
    using State = core::TdPressure;
    static constexpr const char* signature = "TDPressure(period=5)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close", "volume">;
    static constexpr const char* batch_doc = "Batch over input columns: open, high, low, close, volume.";
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}, Getter{"value", &State::value}};
};
BRENZO_CLASS(TdPressureClass)

struct TdReiClass {
    using State = core::TdRei;
    static constexpr const char* signature = "TDREI(period=5)";
    using Params = py::Params<usize>;
    using Inputs = TdColumns;
    static constexpr const char* unequal = "high, low and close must be equal length";
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}, Getter{"value", &State::value}};
};
BRENZO_CLASS(TdReiClass)

struct TdDWaveClass {
    using State = core::TdDWave;
    static constexpr const char* signature = "TDDWave(strength=2)";
    using Params = py::Params<usize>;
    using Inputs = TdColumns;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(TdDWaveClass)

struct TdMovingAverageClass {
    using State = core::TdMovingAverage;
    static constexpr const char* signature = "TDMovingAverage(period_st1=5, period_st2=13)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr const char* unequal = "high, low must be equal length";
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(st1, st2)`.";
};
BRENZO_CLASS(TdMovingAverageClass)

}  // namespace brenzo::py
