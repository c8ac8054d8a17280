// Python classes of the alternative bars (the bar builders and the
// three-line break direction) and the trend and regime labels.
#include "core/indicators/bars/dollar_bars.hpp"
#include "core/indicators/bars/imbalance_bars.hpp"
#include "core/indicators/bars/kagi_bars.hpp"
#include "core/indicators/bars/point_and_figure_bars.hpp"
#include "core/indicators/bars/range_bars.hpp"
#include "core/indicators/bars/regime_label.hpp"
#include "core/indicators/bars/renko_bars.hpp"
#include "core/indicators/bars/run_bars.hpp"
#include "core/indicators/bars/three_line_break.hpp"
#include "core/indicators/bars/three_line_break_bars.hpp"
#include "core/indicators/bars/tick_bars.hpp"
#include "core/indicators/bars/trend_label.hpp"
#include "core/indicators/bars/volume_bars.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Describes each bar builder and label to the Python binding frame as a compile-time struct; no
// bar arithmetic happens here. In each struct `State` names the core type that does the work,
// `Params` lists the constructor argument types, `Inputs`, where given, names what is fed in, and
// `options` holds the Python-facing text and attributes. The builders take `Inputs` from one of
// three small bases, chosen by whether they read a close, four prices, or four prices and a
// volume. Each struct is then handed to `BRENZO_CLASS`, which has to come after the complete
// definition.
constexpr const char* BRICKS_BATCH_DOC = "Batch over a close column. Returns shape `(k, 3)` of `[open, close, direction]`.";
// Shared by the tick and volume bars, whose rows have these five values. The dollar bars carry a
// sixth value and so write their own text.
constexpr const char* OHLCV_UPDATE_DOC = "Feed one candle; returns bars completed as `(open, high, low, close, volume)`.";
// Here `k` counts completed bars, not input candles, so the row count of the result can differ
// from the length of the columns.
constexpr const char* OHLCV_BATCH_DOC =
    "Batch over OHLCV columns. Returns shape `(k, 5)` of `[open, high, low, close, volume]`.";
}  // namespace

// The bar builders answer a list of bars per input and a Matrix of every bar
// a batch completed; they have no warm-up.
struct Builder {
};
// Builders fed one close.
struct CloseBuilder : Builder {
    using Inputs = Values<"close">;
};
// Builders fed open, high, low, close and volume as separate floats: the four
// prices are compared first, then the volume.
struct OhlcvBuilder : Builder {
    using Inputs = Zip<"open", "high", "low", "close", "volume">;
};
// For builders that read no volume. All four columns are of one kind here, so the classes below
// set no separate message for a last column, as the OHLCV ones do.
struct OhlcBuilder : Builder {
    using Inputs = Zip<"open", "high", "low", "close">;
};

struct RenkoBarsClass : CloseBuilder {
    using State = core::RenkoBars;
    using Params = py::Params<f64>;
    // These are designated initializers, so the fields must stay in the order `Options` declares
    // them; moving one out of order does not compile. `box_size` appears in the signature, in
    // `Params` as an f64 and in the getter, and a rename or type change has to touch all three.
    // `readiness` is switched off in each builder because the `Builder` base carries no options to
    // inherit.
    static constexpr Options options{
        .signature = "RenkoBars(box_size)",
        .update_signature = "update($self, close)",
        .update_doc = "Feed one close; returns bricks completed on it as `(open, close, direction)`.",
        .batch_doc = BRICKS_BATCH_DOC,
        .readiness = false,
        .getters = std::tuple{Getter{"box_size", &State::box_size}},
    };
};
// Takes the struct by name, so every new class needs both its definition and this line after it.
BRENZO_CLASS(RenkoBarsClass)

struct RangeBarsClass : CloseBuilder {
    using State = core::RangeBars;
    using Params = py::Params<f64>;
    // Rows have the same three columns as the Renko bricks, which is why the batch text is shared;
    // changing the row layout of one class means giving it its own text.
    static constexpr Options options{
        .signature = "RangeBars(range)",
        .update_signature = "update($self, close)",
        .update_doc = "Feed one close; returns bars completed on it as `(open, close, direction)`.",
        .batch_doc = BRICKS_BATCH_DOC,
        .readiness = false,
        .getters = std::tuple{Getter{"range", &State::range}},
    };
};
BRENZO_CLASS(RangeBarsClass)

struct KagiBarsClass : CloseBuilder {
    using State = core::KagiBars;
    using Params = py::Params<f64>;
    // A segment is described by start and end instead of open and close, so the shared brick text
    // does not fit. The direction is still the last column. `reversal` is an f64 here, while the
    // point-and-figure argument of the same name is an integer.
    static constexpr Options options{
        .signature = "KagiBars(reversal)",
        .update_signature = "update($self, close)",
        .update_doc = "Feed one close; returns completed segments as `(start, end, direction)`.",
        .batch_doc = "Batch over a close column. Returns shape `(k, 3)` of `[start, end, direction]`.",
        .readiness = false,
        .getters = std::tuple{Getter{"reversal", &State::reversal}},
    };
};
BRENZO_CLASS(KagiBarsClass)

struct PointAndFigureBarsClass : CloseBuilder {
    using State = core::PointAndFigureBars;
    using Params = py::Params<f64, usize>;
    // Direction comes first in these rows: it is column 0, where the Renko, range, Kagi and
    // line-break rows have it in column 2. The arguments follow the order of `Params`, so
    // `PointAndFigureBars(2.0, 3)` means a box size of 2.0 and a reversal of 3. The getters sit in
    // a tuple, which lets entries of different types stand side by side.
    static constexpr Options options{
        .signature = "PointAndFigureBars(box_size, reversal=3)",
        .update_signature = "update($self, close)",
        .update_doc = "Feed one close; returns completed columns as `(direction, high, low)`.",
        .batch_doc = "Batch over a close column. Returns shape `(k, 3)` of `[direction, high, low]`.",
        .readiness = false,
        .getters = std::tuple{Getter{"box_size", &State::box_size}, Getter{"reversal", &State::reversal}},
    };
};
BRENZO_CLASS(PointAndFigureBarsClass)

struct ThreeLineBreakBarsClass : CloseBuilder {
    using State = core::ThreeLineBreakBars;
    using Params = py::Params<usize>;
    // Builds bars from closes alone. `ThreeLineBreak` further down has the same `lines=3` argument
    // but wraps another core type and reads high, low and close.
    static constexpr Options options{
        .signature = "ThreeLineBreakBars(lines=3)",
        .update_signature = "update($self, close)",
        .update_doc = "Feed one close; returns bars completed on it as `(open, close, direction)`.",
        .batch_doc = BRICKS_BATCH_DOC,
        .readiness = false,
        .getters = std::tuple{Getter{"lines", &State::lines}},
    };
};
BRENZO_CLASS(ThreeLineBreakBarsClass)

struct TickBarsClass : OhlcvBuilder {
    using State = core::TickBars;
    using Params = py::Params<usize>;
    // Two length messages match the two comparisons. With 10 opens and 9 highs the first applies
    // and names the prices; with four price columns of 10 and a volume column of 9 the second
    // applies and names all five.
    static constexpr Options options{
        .signature = "TickBars(ticks)",
        .update_doc = OHLCV_UPDATE_DOC,
        .batch_doc = OHLCV_BATCH_DOC,
        .unequal = "open, high, low, close must be equal length",
        .unequal_last = "open, high, low, close, volume must be equal length",
        .readiness = false,
        .getters = std::tuple{Getter{"ticks", &State::ticks}},
    };
};
BRENZO_CLASS(TickBarsClass)

struct VolumeBarsClass : OhlcvBuilder {
    using State = core::VolumeBars;
    using Params = py::Params<f64>;
    // Differs from the tick bars in its argument: an f64 amount of volume in place of an integer
    // count, so fractional sizes such as 0.5 can be expressed.
    static constexpr Options options{
        .signature = "VolumeBars(volume_per_bar)",
        .update_doc = OHLCV_UPDATE_DOC,
        .batch_doc = OHLCV_BATCH_DOC,
        .unequal = "open, high, low, close must be equal length",
        .unequal_last = "open, high, low, close, volume must be equal length",
        .readiness = false,
        .getters = std::tuple{Getter{"volume_per_bar", &State::volume_per_bar}},
    };
};
BRENZO_CLASS(VolumeBarsClass)

struct DollarBarsClass : OhlcvBuilder {
    using State = core::DollarBars;
    using Params = py::Params<f64>;
    // The dollar value is appended after the volume, so columns 0 to 4 keep the meaning they have
    // in the tick and volume bars, and column 5 is the addition.
    static constexpr Options options{
        .signature = "DollarBars(dollar_per_bar)",
        .update_doc = "Feed one candle; returns bars completed as `(open, high, low, close, volume, dollar)`.",
        .batch_doc = "Batch over OHLCV columns. Returns shape `(k, 6)` of `[open, high, low, close, volume, dollar]`.",
        .unequal = "open, high, low, close must be equal length",
        .unequal_last = "open, high, low, close, volume must be equal length",
        .readiness = false,
        .getters = std::tuple{Getter{"dollar_per_bar", &State::dollar_per_bar}},
    };
};
BRENZO_CLASS(DollarBarsClass)

struct ImbalanceBarsClass : OhlcBuilder {
    using State = core::ImbalanceBars;
    using Params = py::Params<f64>;
    // Neither length message is set, so both keep the defaults of `Options`. The row ends in the
    // signed-off pair of imbalance and direction, in columns 4 and 5.
    static constexpr Options options{
        .signature = "ImbalanceBars(threshold)",
        .update_doc = "Feed one candle; returns bars completed as `(open, high, low, close, imbalance, direction)`.",
        .batch_doc = "Batch over OHLC columns. Returns shape `(k, 6)` of `[open, high, low, close, imbalance, direction]`.",
        .readiness = false,
        .getters = std::tuple{Getter{"threshold", &State::threshold}},
    };
};
BRENZO_CLASS(ImbalanceBarsClass)

struct RunBarsClass : OhlcBuilder {
    using State = core::RunBars;
    using Params = py::Params<usize>;
    // Same row width as the imbalance bars, but column 4 holds the run's length; code that reads
    // both kinds of row must not treat that column alike.
    static constexpr Options options{
        .signature = "RunBars(run_length)",
        .update_doc = "Feed one candle; returns bars completed as `(open, high, low, close, length, direction)`.",
        .batch_doc = "Batch over OHLC columns. Returns shape `(k, 6)` of `[open, high, low, close, length, direction]`.",
        .readiness = false,
        .getters = std::tuple{Getter{"run_length", &State::run_length}},
    };
};
BRENZO_CLASS(RunBarsClass)

// ---- the three-line break direction and the labels ----

struct ThreeLineBreakClass {
    using State = core::ThreeLineBreak;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Not a builder: `readiness` is left at its default, and so are the update and batch texts.
    // `Repr::Object` selects the host's own repr.
    static constexpr Options options{
        .signature = "ThreeLineBreak(lines=3)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(ThreeLineBreakClass)

struct TrendLabelClass {
    using State = core::TrendLabel;
    using Params = py::Params<usize>;
    // `period_only` is the shared getter set for a class whose one argument is `period`; a second
    // argument would need a tuple written out, as in `RegimeLabel` below.
    static constexpr Options options{
        .signature = "TrendLabel(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(TrendLabelClass)

struct RegimeLabelClass {
    using State = core::RegimeLabel;
    using Params = py::Params<usize, usize>;
    // Both arguments are of type usize, so the compiler cannot catch a swap. The order is
    // volatility period, then lookback: `RegimeLabel(5, 20)` spells out the defaults.
    static constexpr Options options{
        .signature = "RegimeLabel(vol_period=5, lookback=20)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"vol_period", &State::vol_period}, Getter{"lookback", &State::lookback}},
    };
};
BRENZO_CLASS(RegimeLabelClass)

}  // namespace brenzo::py
