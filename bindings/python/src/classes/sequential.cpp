// Python classes of the sequential count family.
#include <tuple>

#include "core/indicators/sequential/demark_pivots.hpp"
#include "core/indicators/sequential/td_camouflage.hpp"
#include "core/indicators/sequential/td_clop.hpp"
#include "core/indicators/sequential/td_clopwin.hpp"
#include "core/indicators/sequential/td_combo.hpp"
#include "core/indicators/sequential/td_countdown.hpp"
#include "core/indicators/sequential/td_demarker.hpp"
#include "core/indicators/sequential/td_differential.hpp"
#include "core/indicators/sequential/td_dwave.hpp"
#include "core/indicators/sequential/td_lines.hpp"
#include "core/indicators/sequential/td_moving_average.hpp"
#include "core/indicators/sequential/td_open.hpp"
#include "core/indicators/sequential/td_pressure.hpp"
#include "core/indicators/sequential/td_propulsion.hpp"
#include "core/indicators/sequential/td_range_projection.hpp"
#include "core/indicators/sequential/td_rei.hpp"
#include "core/indicators/sequential/td_risk_level.hpp"
#include "core/indicators/sequential/td_sequential.hpp"
#include "core/indicators/sequential/td_setup.hpp"
#include "core/indicators/sequential/td_trap.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using OhlcColumns = Candles<"open", "high", "low", "close">;

// The counting classes without a repr of their own.
template <class S, class P>
struct TdCountClass {
    using State = S;
    using Params = P;
    using Inputs = Hlc;
};
using EngineParams = Params<usize, usize, usize, usize>;
using LevelParams = Params<usize, usize>;

// ---- setup and countdown counts ----

struct TdSetupClass {
    using State = core::TdSetup;
    using Params = py::Params<usize, usize>;
    using Inputs = Hlc;
    // Declares its aliases itself instead of using TdCountClass, and leaves repr_style unset where
    // the classes on that base choose Repr::Object. The value getter lets Python read the State's
    // value() without another update.
    static constexpr Options options{
        .signature = "TDSetup(lookback=4, target=9)",
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(TdSetupClass)

struct TdSequentialClass : TdCountClass<core::TdSequential, EngineParams> {
    // The setup pair comes before the countdown pair. All four arguments are usize, so a swapped
    // pair is not caught by type: TDSequential(4, 9, 2, 13) spells out the defaults. The update
    // tuple and the batch row share one order, with direction last.
    static constexpr Options options{
        .signature = "TDSequential(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)",
        .update_doc = "Returns `(setup, countdown, direction)` or `None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 3)`: `[setup, countdown, direction]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdSequentialClass)

struct TdCountdownClass : TdCountClass<core::TdCountdown, EngineParams> {
    // Shares EngineParams and the defaults with TDSequential, so the same four numbers configure
    // both. No tuple or row shape is documented here, unlike there.
    static constexpr Options options{
        .signature = "TDCountdown(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdCountdownClass)

struct TdComboClass : TdCountClass<core::TdCombo, EngineParams> {
    // The argument list is again that of TDSequential; a change to EngineParams reaches all three
    // classes and has to be matched in each signature string.
    static constexpr Options options{
        .signature = "TDCombo(setup_lookback=4, setup_target=9, countdown_lookback=2, countdown_target=13)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdComboClass)

// ---- setup levels ----

struct TdLinesClass : TdCountClass<core::TdLines, LevelParams> {
    // None and NaN mean different things to a caller of update: None is warmup, while a tuple such
    // as (NaN, 101.5) is a warm answer whose resistance is not set yet. Testing for None alone is
    // therefore not enough before using a level.
    static constexpr Options options{
        .signature = "TDLines(lookback=4, target=9)",
        .update_doc = "Returns `(resistance, support)` (with `NaN` for unset levels) or\n`None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 2)`: `[resistance, support]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdLinesClass)

struct TdRiskLevelClass : TdCountClass<core::TdRiskLevel, LevelParams> {
    // Follows the same None and NaN rule as TDLines. The buy level comes first in both the tuple
    // and the row, so column 0 is buy_risk.
    static constexpr Options options{
        .signature = "TDRiskLevel(lookback=4, target=9)",
        .update_doc = "Returns `(buy_risk, sell_risk)` (with `NaN` for unset levels) or\n`None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 2)`: `[buy_risk, sell_risk]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdRiskLevelClass)

// ---- one-bar, trap and differential signals ----

template <class S, class In = OhlcColumns>
struct TdSignalClass {
    using State = S;
    using Params = py::Params<>;
    using Inputs = In;
};

// Inputs falls back to the default template argument, the four OHLC columns, and the empty Params
// leaves nothing to configure.
struct TdClopClass : TdSignalClass<core::TdClop> {
    // The repr style is chosen class by class and is not part of the base, since the signals do
    // not all use the same one.
    static constexpr Options options{
        .signature = "TDClop()",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TdClopClass)

struct TdClopwinClass : TdSignalClass<core::TdClopwin> {
    static constexpr Options options{
        .signature = "TDClopwin()",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TdClopwinClass)

struct TdCamouflageClass : TdSignalClass<core::TdCamouflage> {
    static constexpr Options options{
        .signature = "TDCamouflage()",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TdCamouflageClass)

struct TdPropulsionClass : TdSignalClass<core::TdPropulsion> {
    static constexpr Options options{
        .signature = "TDPropulsion()",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TdPropulsionClass)

struct TdOpenClass : TdSignalClass<core::TdOpen> {
    // Uses Repr::Object, while the signals before it use Repr::Parens. The choice shows in the
    // text Python prints, so aligning it with its neighbours would change visible output.
    static constexpr Options options{
        .signature = "TDOpen()",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdOpenClass)

struct TdTrapClass : TdSignalClass<core::TdTrap> {
    static constexpr Options options{
        .signature = "TDTrap()",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(TdTrapClass)

struct TdDifferentialClass : TdSignalClass<core::TdDifferential, Hlc> {
    // Passes Hlc as the second template argument in place of the default, so a batch takes three
    // columns and no open. A caller who loops over the signal classes with four columns must treat
    // this one separately.
    static constexpr Options options{
        .signature = "TDDifferential()",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdDifferentialClass)

// ---- DeMark X-value levels ----

struct DemarkPivotsClass {
    using State = core::DemarkPivots;
    using Params = py::Params<>;
    using Inputs = OhlcColumns;
    // The pivot comes first, then r1 and s1, in the update tuple as in the batch row. The open
    // column is required along with the other three.
    static constexpr Options options{
        .signature = "DemarkPivots()",
        .update_doc = "Returns `(pp, r1, s1)` or None during warmup.",
        .batch_doc = "Batch over input columns open, high, low, close. Returns shape `(n, 3)`\nfor `[pp, r1, s1]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(DemarkPivotsClass)

struct TdRangeProjectionClass {
    using State = core::TdRangeProjection;
    using Params = py::Params<>;
    using Inputs = OhlcColumns;
    // The values speak of the bar after the one just fed, so row 9 of a batch belongs to bar 10.
    // To compare projections with actual highs and lows, shift them by one row.
    static constexpr Options options{
        .signature = "TDRangeProjection()",
        .update_doc = "Returns `(projected_high, projected_low)` for the next bar.",
        .batch_doc = "Batch returns shape `(n, 2)`: `[projected_high, projected_low]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdRangeProjectionClass)

// ---- oscillators and companions ----

struct TdDeMarkerClass {
    using State = core::TdDeMarker;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low">;
    // period_and_value is a template over State, so it is named with this class's own alias. Only
    // the high and low columns are read.
    static constexpr Options options{
        .signature = "TDDeMarker(period=14)",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(TdDeMarkerClass)

struct TdPressureClass {
    using State = core::TdPressure;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close", "volume">;
    // volume is the fifth and last column. The order in the text repeats Inputs by hand, so the
    // two must be changed together.
    static constexpr Options options{
        .signature = "TDPressure(period=5)",
        .batch_doc = "Batch over input columns: open, high, low, close, volume.",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(TdPressureClass)

struct TdReiClass {
    using State = core::TdRei;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Sets its own message for columns of unequal length. It names close as well, because Hlc
    // makes close a required column here.
    static constexpr Options options{
        .signature = "TDREI(period=5)",
        .unequal = "high, low and close must be equal length",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(TdReiClass)

struct TdDWaveClass {
    using State = core::TdDWave;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The only argument is called strength and not period, so none of the period getters is used
    // and no getters are declared at all.
    static constexpr Options options{
        .signature = "TDDWave(strength=2)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdDWaveClass)

struct TdMovingAverageClass {
    using State = core::TdMovingAverage;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    // Both windows are usize and nothing in this declaration orders them, so a swapped call such
    // as (13, 5) passes the type check and exchanges the roles of st1 and st2. The result tuple
    // follows the argument order, st1 first.
    static constexpr Options options{
        .signature = "TDMovingAverage(period_st1=5, period_st2=13)",
        .update_doc = "Returns `(st1, st2)`.",
        .unequal = "high, low must be equal length",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TdMovingAverageClass)

}  // namespace brenzo::py
