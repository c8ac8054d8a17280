// Python classes of the trend and directional-movement family.
#include "core/indicators/trend/adx.hpp"
#include "core/indicators/trend/adxr.hpp"
#include "core/indicators/trend/alligator.hpp"
#include "core/indicators/trend/aroon.hpp"
#include "core/indicators/trend/aroon_oscillator.hpp"
#include "core/indicators/trend/choppiness_index.hpp"
#include "core/indicators/trend/dx.hpp"
#include "core/indicators/trend/gator_oscillator.hpp"
#include "core/indicators/trend/ichimoku.hpp"
#include "core/indicators/trend/minus_di.hpp"
#include "core/indicators/trend/minus_dm.hpp"
#include "core/indicators/trend/plus_di.hpp"
#include "core/indicators/trend/plus_dm.hpp"
#include "core/indicators/trend/polarized_fractal_efficiency.hpp"
#include "core/indicators/trend/psar.hpp"
#include "core/indicators/trend/rwi.hpp"
#include "core/indicators/trend/sarext.hpp"
#include "core/indicators/trend/super_trend.hpp"
#include "core/indicators/trend/tii.hpp"
#include "core/indicators/trend/trend_strength_index.hpp"
#include "core/indicators/trend/ttm_trend.hpp"
#include "core/indicators/trend/vertical_horizontal_filter.hpp"
#include "core/indicators/trend/vortex.hpp"
#include "core/indicators/trend/williams_fractals.hpp"
#include "core/indicators/trend/zig_zag.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Describes trend and directional-movement indicators to the Python binding frame. Structs that
// read high, low and close name Hlc as Inputs, those that need only high and low inherit them from
// CandleHl, and those without Inputs take a single series and set Fast::SameAsBatch. The options
// carry the signature, the docs and the getters, and BRENZO_CLASS receives each finished struct.
// Several classes return more than one column, so their doc text fixes the column order that
// callers rely on. This text serves the classes that return nothing it would need to explain
// beyond their three input columns.
constexpr const char* HLC_DOC = "Batch over input columns: high, low, close (all 1-D, equal length).";
}  // namespace

// Candle classes over (high, low) columns.
struct CandleHl {
    using Inputs = Candles<"high", "low">;
};

// Stamps out a whole struct for the period-only classes that share Hlc input, the same batch text
// and Rows::FoldedCheck, then passes it to BRENZO_CLASS, so a call needs nothing after it. State
// comes before options because period_only<State> uses it. Don't put a line comment inside the
// body: the backslashes join the lines before comments are removed, so it would swallow the rest
// of the macro.
#define BRENZO_DM_CLASS(Decl, Core, Sig)                                        \
    struct Decl {                                                               \
        using State = core::Core;                                               \
        using Params = py::Params<usize>;                                       \
        using Inputs = Hlc;                                                     \
        static constexpr Options options{                                       \
            .signature = Sig,                                                   \
            .batch_doc = HLC_DOC,                                               \
            .rows = Rows::FoldedCheck,                                          \
            .getters = period_only<State>,            \
        };                                                                      \
    };                                                                          \
    BRENZO_CLASS(Decl)

// These rows differ only in the core type and the signature, and all default to a period of 14. An
// indicator with more arguments or several output columns needs its own struct, as ADX below,
// since the macro fixes one usize and one batch text.
BRENZO_DM_CLASS(PlusDmClass, PlusDm, "PLUS_DM(period=14)")
BRENZO_DM_CLASS(MinusDmClass, MinusDm, "MINUS_DM(period=14)")
BRENZO_DM_CLASS(PlusDiClass, PlusDi, "PLUS_DI(period=14)")
BRENZO_DM_CLASS(MinusDiClass, MinusDi, "MINUS_DI(period=14)")
BRENZO_DM_CLASS(DxClass, Dx, "DX(period=14)")
#undef BRENZO_DM_CLASS

struct AdxClass {
    using State = core::Adx;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The tuple from an update and the columns of a batch share one order, so adx is element 2 in
    // both. For 100 bars the batch is 100 by 3. The texts have to change together if the order
    // does.
    static constexpr Options options{
        .signature = "ADX(period=14)",
        .update_doc = "Returns `(plus_di, minus_di, adx)` or None during warmup.",
        .batch_doc = "Batch returns shape `(n, 3)`: `[plus_di, minus_di, adx]`.",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(AdxClass)

struct AdxrClass {
    using State = core::Adxr;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Unlike ADX it has no Rows::FoldedCheck and leaves rows at the default of Options, but it
    // does offer the period and the current value as attributes.
    static constexpr Options options{
        .signature = "ADXR(period=14)",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(AdxrClass)

struct PsarClass {
    using State = core::Psar;
    using Params = py::Params<f64, f64, f64>;
    using Inputs = Hlc;
    // All three arguments are f64, so only the order start, step, maximum ties Params to the
    // signature. PSAR(0.02, 0.20, 0.02) would compile and set a step of 0.20 with a maximum of
    // 0.02.
    static constexpr Options options{
        .signature = "PSAR(af_start=0.02, af_step=0.02, af_max=0.20)",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(PsarClass)

struct SarExtClass {
    using State = core::SarExt;
    using Params = py::Params<f64, f64, f64, f64, f64, f64, f64, f64>;
    using Inputs = Hlc;
    // The two string pieces join into one signature, and the space that ends the first keeps the
    // arguments apart. Eight f64 entries in Params match eight names: start and reverse offset,
    // then three acceleration values for long and the same three for short. With the types all
    // equal, a name moved in the text alone would silently give its value to another setting.
    static constexpr Options options{
        .signature = "SAREXT(start_value=0.0, offset_on_reverse=0.0, accel_init_long=0.02, accel_long=0.02, "
            "accel_max_long=0.2, accel_init_short=0.02, accel_short=0.02, accel_max_short=0.2)",
        .batch_doc = HLC_DOC,
        .repr_style = Repr::Parens,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(SarExtClass)

struct SuperTrendClass {
    using State = core::SuperTrend;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    // Column 0 is the value and column 1 the direction. Rows in the warm-up are NaN, so a test on
    // the direction has to allow for NaN before it compares signs or values.
    static constexpr Options options{
        .signature = "SuperTrend(atr_period=10, multiplier=3.0)",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n"
            "`[value, direction]`; rows inside the warm-up are NaN.",
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(SuperTrendClass)

struct AlligatorClass : CandleHl {
    using State = core::Alligator;
    using Params = py::Params<usize, usize, usize>;
    // Inputs comes from CandleHl, so the caller passes high and low only. The three lengths are
    // all usize and are told apart by position, jaw first and lips last.
    static constexpr Options options{
        .signature = "Alligator(jaw=13, teeth=8, lips=5)",
    };
};
BRENZO_CLASS(AlligatorClass)

struct GatorClass {
    using State = core::GatorOscillator;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Hlc;
    // Has the same default lengths as Alligator, 13, 8 and 5, but reads Hlc, so a caller who
    // switches between the two has to add the close column. The keywords differ too: jaw_period
    // here, jaw there.
    static constexpr Options options{
        .signature = "GatorOscillator(jaw_period=13, teeth_period=8, lips_period=5)",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n`[upper, lower]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(GatorClass)

struct IchimokuClass {
    using State = core::Ichimoku;
    using Params = py::Params<usize, usize, usize, usize>;
    using Inputs = Hlc;
    // The lines have their own lengths, 9, 26 and 52 by default, so they need not become defined
    // on the same bar. That is why None applies to each element of the tuple and NaN to each cell
    // of a row. A caller must test the column it uses and can't take a number in tenkan as proof
    // that senkou_b is there. All four settings are read back through the one periods getter.
    static constexpr Options options{
        .signature = "Ichimoku(tenkan_period=9, kijun_period=26, senkou_b_period=52, displacement=26)",
        .update_doc = "Returns `(tenkan, kijun, senkou_a, senkou_b, chikou)` as a 5-tuple\n"
            "where each element is `float` or `None`.",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 5)` with\n"
            "columns `[tenkan, kijun, senkou_a, senkou_b, chikou]`. Any cell whose\n"
            "underlying line is undefined at that bar is `NaN`.",
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(IchimokuClass)

struct AroonClass : CandleHl {
    using State = core::Aroon;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "Aroon(period=14)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(AroonClass)

struct AroonOscillatorClass : CandleHl {
    using State = core::AroonOscillator;
    using Params = py::Params<usize>;
    // Reads the same two columns as Aroon and offers the period and the current value as
    // attributes, where Aroon lists no getters.
    static constexpr Options options{
        .signature = "AroonOscillator(period=14)",
        .batch_doc = "Batch over high + low columns (both 1-D, equal length).",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(AroonOscillatorClass)

struct VortexClass {
    using State = core::Vortex;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Plus is column 0 and minus column 1, in the update tuple as in the batch.
    static constexpr Options options{
        .signature = "Vortex(period=14)",
        .update_doc = "Returns `(plus, minus)` or `None` during warmup.",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for `[plus, minus]`.",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(VortexClass)

struct RwiClass {
    using State = core::Rwi;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The high and low in these texts are the two results, not the input columns of the same
    // names. They keep the order of the update tuple, so column 0 of the batch is the high side.
    static constexpr Options options{
        .signature = "RWI(period=14)",
        .update_doc = "Returns `(high, low)` or `None` during warmup.",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for `[high, low]`.",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RwiClass)

struct TiiClass {
    using State = core::Tii;
    using Params = py::Params<usize, usize>;
    // No Inputs is declared, so this trend class is fed one series of values instead of candles.
    // Both lengths are usize, and they are read back together through periods, not as sma_period
    // and dev_period.
    static constexpr Options options{
        .signature = "TII(sma_period=60, dev_period=30)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"periods", &State::periods},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(TiiClass)

struct ZigZagClass : CandleHl {
    using State = core::ZigZag;
    using Params = py::Params<f64>;
    // The result is sparse: a row holds numbers only on a bar that confirms a swing, so NaN can
    // appear anywhere and doesn't mark the warm-up alone. Callers have to filter the rows before
    // using them as a list of swings. The swing of the update and the swing_price of the batch
    // name the same first column.
    static constexpr Options options{
        .signature = "ZigZag(threshold=0.05)",
        .update_doc = "Returns `(swing, direction)` if a swing was confirmed on this bar,\nelse `None`.",
        .batch_doc = "Batch over input columns high, low. Returns shape `(n, 2)` for\n"
            "`[swing_price, direction]`. NaN on bars without a confirmed swing.",
        .repr_style = Repr::Object,
        .getters = std::tuple{Getter{"threshold", &State::threshold}},
    };
};
BRENZO_CLASS(ZigZagClass)

struct WilliamsFractalsClass : CandleHl {
    using State = core::WilliamsFractals;
    using Params = py::Params<>;
    // Params is empty because the window is fixed at 5 bars. Bars 0 to 3 return the outer None; on
    // bar 4 the window covers bars 0 to 4, so the price reported there belongs to the centre, bar
    // 2, two bars earlier. The batch writes NaN both for the warm-up and for no fractal, so only
    // the row number tells them apart.
    static constexpr Options options{
        .signature = "WilliamsFractals()",
        .update_doc = "Returns `(up, down)` where each component is either the fractal price\n"
            "or `None` if no fractal was confirmed at the centre of the current\n"
            "5-bar window. The outer `None` is returned during warmup (first 4 bars).",
        .batch_doc = "Batch over input columns high, low. Returns shape `(n, 2)` for\n"
            "`[up_fractal, down_fractal]`. Values are NaN both during warmup and on\n"
            "bars where no fractal was confirmed.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(WilliamsFractalsClass)

struct ChoppinessClass {
    using State = core::ChoppinessIndex;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Returns one figure per bar from the three candle columns and offers just the period as an
    // attribute.
    static constexpr Options options{
        .signature = "ChoppinessIndex(period=14)",
        .batch_doc = "Batch over input columns high, low, close (all equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ChoppinessClass)

struct VhfClass {
    using State = core::VerticalHorizontalFilter;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "VerticalHorizontalFilter(period=28)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(VhfClass)

struct TrendStrengthClass {
    using State = core::TrendStrengthIndex;
    using Params = py::Params<usize>;
    // The signature uses the upper-case name with underscores, while name_text gives the CamelCase
    // form. They are separate strings, so renaming the class means changing both.
    static constexpr Options options{
        .signature = "TREND_STRENGTH_INDEX(period=20)",
        .name_text = "TrendStrengthIndex",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(TrendStrengthClass)

struct PfeClass {
    using State = core::PolarizedFractalEfficiency;
    using Params = py::Params<usize, usize>;
    // Period and smoothing are both usize, so the order alone separates them: with the defaults,
    // 10 is the period and 5 the smoothing. They have a getter each, unlike the two lengths of
    // TII, which share one.
    static constexpr Options options{
        .signature = "POLARIZED_FRACTAL_EFFICIENCY(period=10, smoothing=5)",
        .name_text = "PolarizedFractalEfficiency",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"smoothing", &State::smoothing},
        },
    };
};
BRENZO_CLASS(PfeClass)

struct TtmTrendClass {
    using State = core::TtmTrend;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Designated initializers have to follow the order in which Options declares its members. A
    // new option therefore goes into its proper place in this list, not simply at the end, or the
    // code won't compile.
    static constexpr Options options{
        .signature = "TTM_TREND(period=6)",
        .name_text = "TtmTrend",
        .batch_doc = HLC_DOC,
        .in_place = true,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(TtmTrendClass)

}  // namespace brenzo::py
