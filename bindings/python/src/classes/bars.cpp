// Python classes of the alternative bars (the bar builders and the
// three-line break direction) and the trend and regime labels.
#include "core/indicators/dollar_bars.hpp"
#include "core/indicators/imbalance_bars.hpp"
#include "core/indicators/kagi_bars.hpp"
#include "core/indicators/point_and_figure_bars.hpp"
#include "core/indicators/range_bars.hpp"
#include "core/indicators/regime_label.hpp"
#include "core/indicators/renko_bars.hpp"
#include "core/indicators/run_bars.hpp"
#include "core/indicators/three_line_break.hpp"
#include "core/indicators/three_line_break_bars.hpp"
#include "core/indicators/tick_bars.hpp"
#include "core/indicators/trend_label.hpp"
#include "core/indicators/volume_bars.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
constexpr const char* BRICKS_BATCH_DOC = "Batch over a close column. Returns shape `(k, 3)` of `[open, close, direction]`.";
constexpr const char* OHLCV_UPDATE_DOC = "Feed one candle; returns bars completed as `(open, high, low, close, volume)`.";
constexpr const char* OHLCV_BATCH_DOC =
    "Batch over OHLCV columns. Returns shape `(k, 5)` of `[open, high, low, close, volume]`.";
}  // namespace

// The bar builders answer a list of bars per input and a Matrix of every bar
// a batch completed; they have no warm-up.
struct Builder {
    static constexpr bool readiness = false;
};
// Builders fed one close.
struct CloseBuilder : Builder {
    using Inputs = Values<"close">;
    static constexpr const char* update_signature = "update($self, close)";
};
// Builders fed open, high, low, close and volume as separate floats: the four
// prices are compared first, then the volume.
struct OhlcvBuilder : Builder {
    using Inputs = Zip<"open", "high", "low", "close", "volume">;
    static constexpr const char* unequal = "open, high, low, close must be equal length";
    static constexpr const char* unequal_last = "open, high, low, close, volume must be equal length";
};
struct OhlcBuilder : Builder {
    using Inputs = Zip<"open", "high", "low", "close">;
};

struct RenkoBarsClass : CloseBuilder {
    using State = core::RenkoBars;
    static constexpr const char* signature = "RenkoBars(box_size)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc =
        "Feed one close; returns bricks completed on it as `(open, close, direction)`.";
    static constexpr const char* batch_doc = BRICKS_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"box_size", &State::box_size}};
};
BRENZO_CLASS(RenkoBarsClass)

struct RangeBarsClass : CloseBuilder {
    using State = core::RangeBars;
    static constexpr const char* signature = "RangeBars(range)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc =
        "Feed one close; returns bars completed on it as `(open, close, direction)`.";
    static constexpr const char* batch_doc = BRICKS_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"range", &State::range}};
};
BRENZO_CLASS(RangeBarsClass)

struct KagiBarsClass : CloseBuilder {
    using State = core::KagiBars;
    static constexpr const char* signature = "KagiBars(reversal)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc =
        "Feed one close; returns completed segments as `(start, end, direction)`.";
    static constexpr const char* batch_doc =
        "Batch over a close column. Returns shape `(k, 3)` of `[start, end, direction]`.";
    static constexpr auto getters = std::tuple{Getter{"reversal", &State::reversal}};
};
BRENZO_CLASS(KagiBarsClass)

struct PointAndFigureBarsClass : CloseBuilder {
    using State = core::PointAndFigureBars;
    static constexpr const char* signature = "PointAndFigureBars(box_size, reversal=3)";
    using Params = py::Params<f64, usize>;
    static constexpr const char* update_doc =
        "Feed one close; returns completed columns as `(direction, high, low)`.";
    static constexpr const char* batch_doc =
        "Batch over a close column. Returns shape `(k, 3)` of `[direction, high, low]`.";
    static constexpr auto getters =
        std::tuple{Getter{"box_size", &State::box_size}, Getter{"reversal", &State::reversal}};
};
BRENZO_CLASS(PointAndFigureBarsClass)

struct ThreeLineBreakBarsClass : CloseBuilder {
    using State = core::ThreeLineBreakBars;
    static constexpr const char* signature = "ThreeLineBreakBars(lines=3)";
    using Params = py::Params<usize>;
    static constexpr const char* update_doc =
        "Feed one close; returns bars completed on it as `(open, close, direction)`.";
    static constexpr const char* batch_doc = BRICKS_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"lines", &State::lines}};
};
BRENZO_CLASS(ThreeLineBreakBarsClass)

struct TickBarsClass : OhlcvBuilder {
    using State = core::TickBars;
    static constexpr const char* signature = "TickBars(ticks)";
    using Params = py::Params<usize>;
    static constexpr const char* update_doc = OHLCV_UPDATE_DOC;
    static constexpr const char* batch_doc = OHLCV_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"ticks", &State::ticks}};
};
BRENZO_CLASS(TickBarsClass)

struct VolumeBarsClass : OhlcvBuilder {
    using State = core::VolumeBars;
    static constexpr const char* signature = "VolumeBars(volume_per_bar)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc = OHLCV_UPDATE_DOC;
    static constexpr const char* batch_doc = OHLCV_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"volume_per_bar", &State::volume_per_bar}};
};
BRENZO_CLASS(VolumeBarsClass)

struct DollarBarsClass : OhlcvBuilder {
    using State = core::DollarBars;
    static constexpr const char* signature = "DollarBars(dollar_per_bar)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc =
        "Feed one candle; returns bars completed as `(open, high, low, close, volume, dollar)`.";
    static constexpr const char* batch_doc =
        "Batch over OHLCV columns. Returns shape `(k, 6)` of `[open, high, low, close, volume, dollar]`.";
    static constexpr auto getters = std::tuple{Getter{"dollar_per_bar", &State::dollar_per_bar}};
};
BRENZO_CLASS(DollarBarsClass)

struct ImbalanceBarsClass : OhlcBuilder {
    using State = core::ImbalanceBars;
    static constexpr const char* signature = "ImbalanceBars(threshold)";
    using Params = py::Params<f64>;
    static constexpr const char* update_doc =
        "Feed one candle; returns bars completed as `(open, high, low, close, imbalance, direction)`.";
    static constexpr const char* batch_doc =
        "Batch over OHLC columns. Returns shape `(k, 6)` of `[open, high, low, close, imbalance, direction]`.";
    static constexpr auto getters = std::tuple{Getter{"threshold", &State::threshold}};
};
BRENZO_CLASS(ImbalanceBarsClass)

struct RunBarsClass : OhlcBuilder {
    using State = core::RunBars;
    static constexpr const char* signature = "RunBars(run_length)";
    using Params = py::Params<usize>;
    static constexpr const char* update_doc =
        "Feed one candle; returns bars completed as `(open, high, low, close, length, direction)`.";
    static constexpr const char* batch_doc =
        "Batch over OHLC columns. Returns shape `(k, 6)` of `[open, high, low, close, length, direction]`.";
    static constexpr auto getters = std::tuple{Getter{"run_length", &State::run_length}};
};
BRENZO_CLASS(RunBarsClass)

// ---- the three-line break direction and the labels ----

struct ThreeLineBreakClass {
    using State = core::ThreeLineBreak;
    static constexpr const char* signature = "ThreeLineBreak(lines=3)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(ThreeLineBreakClass)

struct TrendLabelClass {
    using State = core::TrendLabel;
    static constexpr const char* signature = "TrendLabel(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(TrendLabelClass)

struct RegimeLabelClass {
    using State = core::RegimeLabel;
    static constexpr const char* signature = "RegimeLabel(vol_period=5, lookback=20)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters =
        std::tuple{Getter{"vol_period", &State::vol_period}, Getter{"lookback", &State::lookback}};
};
BRENZO_CLASS(RegimeLabelClass)

}  // namespace brenzo::py
