// Python classes of the trailing stops and exits.
#include "core/indicators/stops/atr_ratchet.hpp"
#include "core/indicators/stops/atr_trailing_stop.hpp"
#include "core/indicators/stops/chande_kroll_stop.hpp"
#include "core/indicators/stops/chandelier_exit.hpp"
#include "core/indicators/stops/donchian_stop.hpp"
#include "core/indicators/stops/elder_safezone.hpp"
#include "core/indicators/stops/hilo_activator.hpp"
#include "core/indicators/stops/kase_devstop.hpp"
#include "core/indicators/stops/modified_ma_stop.hpp"
#include "core/indicators/stops/nrtr.hpp"
#include "core/indicators/stops/percentage_trailing_stop.hpp"
#include "core/indicators/stops/renko_trailing_stop.hpp"
#include "core/indicators/stops/step_trailing_stop.hpp"
#include "core/indicators/stops/time_based_stop.hpp"
#include "core/indicators/stops/volty_stop.hpp"
#include "core/indicators/stops/yoyo_exit.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Describes trailing stops and exits to the Python binding frame. Most structs read high, low and
// close through Hlc, the Donchian stop reads high and low, and the three price stops take a plain
// series of values and inherit State and Params from PriceStop. The options carry the signature,
// docs and getters, and BRENZO_CLASS receives each struct once it is complete. This text is shared
// by the stops whose batch result has a value and a direction column, so a change to it shows in
// all of them, and it must not be given to a stop with other columns.
constexpr const char* VALUE_DIRECTION_DOC =
    "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
    "columns `[value, direction]`; warmup rows are `NaN`.";
}  // namespace

struct AtrTrailingStopClass {
    using State = core::AtrTrailingStop;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    // Both settings are read through one params getter, so no separate atr_period or multiplier
    // attribute is listed. The signature order, integer first and float second, has to match
    // Params.
    static constexpr Options options{
        .signature = "AtrTrailingStop(atr_period=14, multiplier=3.0)",
        .batch_doc = "Batch over input columns high, low, close (all equal length).",
        .in_place = true,
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(AtrTrailingStopClass)

struct VoltyStopClass {
    using State = core::VoltyStop;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "VoltyStop(atr_period=14, multiplier=2.0)",
        .in_place = true,
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(VoltyStopClass)

struct YoyoExitClass {
    using State = core::YoyoExit;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    // Besides the settings, in_trade is readable, so Python code that feeds bars one at a time can
    // ask for it between updates.
    static constexpr Options options{
        .signature = "YoyoExit(atr_period=14, multiplier=2.0)",
        .getters = std::tuple{
            Getter{"params", &State::params},
            Getter{"in_trade", &State::in_trade},
        },
    };
};
BRENZO_CLASS(YoyoExitClass)

struct AtrRatchetClass {
    using State = core::AtrRatchet;
    using Params = py::Params<usize, f64, f64>;
    using Inputs = Hlc;
    // The two floats can be swapped without a type error: AtrRatchet(14, 0.1, 4.0) would take 0.1
    // as start_mult and 4.0 as increment.
    static constexpr Options options{
        .signature = "AtrRatchet(atr_period=14, start_mult=4.0, increment=0.1)",
        .batch_doc = VALUE_DIRECTION_DOC,
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(AtrRatchetClass)

struct HiLoActivatorClass {
    using State = core::HiLoActivator;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The period_only template is given State, so the alias has to stand above this line. The
    // initializer of a static member sees only the names declared before it in the class.
    static constexpr Options options{
        .signature = "HiLoActivator(period=3)",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(HiLoActivatorClass)

struct ChandelierExitClass {
    using State = core::ChandelierExit;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    // The columns are two stop levels, not a value and a direction, so the shared text would be
    // wrong here. For 100 bars the result is 100 by 2, with the long stop in column 0 and the
    // short stop in column 1.
    static constexpr Options options{
        .signature = "ChandelierExit(period=22, multiplier=3.0)",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
            "columns `[long_stop, short_stop]`; warmup rows are `NaN`.",
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(ChandelierExitClass)

struct ChandeKrollStopClass {
    using State = core::ChandeKrollStop;
    using Params = py::Params<usize, f64, usize>;
    using Inputs = Hlc;
    // The float sits between the two integers, so Params has to keep the order usize, f64, usize.
    // In ChandeKrollStop(10, 1.0, 9) the 9 is the stop_period, not a second ATR setting. As in
    // ChandelierExit the long side is column 0, though the column names are spelled the other way
    // round.
    static constexpr Options options{
        .signature = "ChandeKrollStop(atr_period=10, atr_multiplier=1.0, stop_period=9)",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 2)` with\n"
            "columns `[stop_long, stop_short]`; warmup rows are `NaN`.",
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(ChandeKrollStopClass)

struct DonchianStopClass {
    using State = core::DonchianStop;
    using Params = py::Params<usize>;
    // Rows built on the low: only the finiteness and high >= low can fail.
    using Inputs = Candles<"high", "low">;
    // Callers pass two columns, not three. Switching Inputs to Hlc would add a close column to the
    // call and would check more than the comment above describes.
    static constexpr Options options{
        .signature = "DonchianStop(period=10)",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(DonchianStopClass)

struct KaseDevStopClass {
    using State = core::KaseDevStop;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "KaseDevStop(period=30, dev=1.0)",
        .batch_doc = VALUE_DIRECTION_DOC,
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(KaseDevStopClass)

struct ElderSafeZoneClass {
    using State = core::ElderSafeZone;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "ElderSafeZone(period=14, coeff=2.0)",
        .batch_doc = VALUE_DIRECTION_DOC,
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(ElderSafeZoneClass)

// The price stops: one plain value per step; batch_fast is the batch road.
template <class S>
struct PriceStop {
    using State = S;
    using Params = py::Params<f64>;
};

// PriceStop declares no Inputs, so this class and the two after it are fed single values where the
// other stops get candles. State and Params come from the base, which leaves only the options to
// write.
struct PercentageTrailingStopClass : PriceStop<core::PercentageTrailingStop> {
    // The core types of the three price stops all name their setting factor. The getter gives it
    // the name used in the signature, here percent, so PercentageTrailingStop(5.0) is read back
    // through percent. Rename the two together.
    static constexpr Options options{
        .signature = "PercentageTrailingStop(percent=5.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"percent", &State::factor}},
    };
};
BRENZO_CLASS(PercentageTrailingStopClass)

struct StepTrailingStopClass : PriceStop<core::StepTrailingStop> {
    // The same factor member appears as step_size, matching the constructor keyword.
    static constexpr Options options{
        .signature = "StepTrailingStop(step_size=1.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"step_size", &State::factor}},
    };
};
BRENZO_CLASS(StepTrailingStopClass)

struct RenkoTrailingStopClass : PriceStop<core::RenkoTrailingStop> {
    // Here factor is published as block_size.
    static constexpr Options options{
        .signature = "RenkoTrailingStop(block_size=1.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"block_size", &State::factor}},
    };
};
BRENZO_CLASS(RenkoTrailingStopClass)

struct TimeBasedStopClass {
    using State = core::TimeBasedStop;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The columns are needed even though the price is ignored, because Inputs is Hlc and the rows
    // give the number of bars to count. The result is one progress figure per bar, not a price
    // level, so it can't be plotted or compared as a stop.
    static constexpr Options options{
        .signature = "TimeBasedStop(max_bars=5)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).\n"
            "Ignores price; counts bars. Returns progress in `[0, 1]`.",
        .getters = std::tuple{Getter{"max_bars", &State::max_bars}},
    };
};
BRENZO_CLASS(TimeBasedStopClass)

struct NrtrClass {
    using State = core::Nrtr;
    using Params = py::Params<f64>;
    using Inputs = Hlc;
    // The only candle stop here with a float as its sole argument. It has no window, so pct is the
    // one setting to read back.
    static constexpr Options options{
        .signature = "Nrtr(pct=2.0)",
        .batch_doc = VALUE_DIRECTION_DOC,
        .getters = std::tuple{Getter{"pct", &State::pct}},
    };
};
BRENZO_CLASS(NrtrClass)

struct ModifiedMaStopClass {
    using State = core::ModifiedMaStop;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Takes a period and no multiplier, yet still returns the two columns of the shared text,
    // value first and direction second.
    static constexpr Options options{
        .signature = "ModifiedMaStop(period=14)",
        .batch_doc = VALUE_DIRECTION_DOC,
        .in_place = true,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ModifiedMaStopClass)

}  // namespace brenzo::py
