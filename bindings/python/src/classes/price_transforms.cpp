// Python classes of the per-candle price transforms and candle features, and
// of the Heikin-Ashi candles and oscillator.
#include "core/indicators/price_transforms/avgprice.hpp"
#include "core/indicators/price_transforms/body_size_pct.hpp"
#include "core/indicators/price_transforms/close_vs_open.hpp"
#include "core/indicators/price_transforms/heikin_ashi.hpp"
#include "core/indicators/price_transforms/heikin_ashi_oscillator.hpp"
#include "core/indicators/price_transforms/high_low_range.hpp"
#include "core/indicators/price_transforms/median_price.hpp"
#include "core/indicators/price_transforms/smoothed_heikin_ashi.hpp"
#include "core/indicators/price_transforms/typical_price.hpp"
#include "core/indicators/price_transforms/weighted_close.hpp"
#include "core/indicators/price_transforms/wick_ratio.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using Ohlc = Candles<"open", "high", "low", "close">;
// Shared batch text of the price transform and candle feature classes that read all four columns.
// An inline variable has external linkage even though it is constexpr, so another definition of
// this name in brenzo::py must be identical to this one.
inline constexpr const char* OHLC_DOC = "Batch over input columns: open, high, low, close (all 1-D, equal length).";
// For the transforms without an open column. The column order in the text has to follow Hlc,
// because nothing here derives one from the other.
inline constexpr const char* HLC_DOC = "Batch over input columns high, low, close (all equal length).";

struct AvgpriceClass {
    using State = core::Avgprice;
    using Inputs = Ohlc;
    // Designated initializers must keep the order in which Options declares its members, so a new
    // entry has to go in its declared place or the file does not compile.
    static constexpr Options options{
        .signature = "AVGPRICE()",
        .batch_doc = OHLC_DOC,
    };
};
BRENZO_CLASS(AvgpriceClass)

struct TypicalPriceClass {
    using State = core::TypicalPrice;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "TypicalPrice()",
        .batch_doc = HLC_DOC,
    };
};
BRENZO_CLASS(TypicalPriceClass)

struct MedianPriceClass {
    using State = core::MedianPrice;
    using Inputs = Candles<"high", "low">;
    // The text is written out here because neither shared constant fits: this class takes no close
    // column.
    static constexpr Options options{
        .signature = "MedianPrice()",
        .batch_doc = "Batch over input columns high, low (both equal length).",
    };
};
BRENZO_CLASS(MedianPriceClass)

struct WeightedCloseClass {
    using State = core::WeightedClose;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "WeightedClose()",
        .batch_doc = HLC_DOC,
    };
};
BRENZO_CLASS(WeightedCloseClass)

template <class S>
struct CandleFeatureClass {
    using State = S;
    using Inputs = Ohlc;
};

// State and Inputs come from the base template, so only the options are left to declare. They
// cannot move into the base because the signature differs for each class.
struct CloseVsOpenClass : CandleFeatureClass<core::CloseVsOpen> {
    static constexpr Options options{
        .signature = "CloseVsOpen()",
        .batch_doc = OHLC_DOC,
    };
};
BRENZO_CLASS(CloseVsOpenClass)

struct HighLowRangeClass : CandleFeatureClass<core::HighLowRange> {
    // Inputs is inherited as Ohlc, so a batch takes open and close columns too, whatever the name
    // suggests.
    static constexpr Options options{
        .signature = "HighLowRange()",
        .batch_doc = OHLC_DOC,
    };
};
BRENZO_CLASS(HighLowRangeClass)

struct BodySizePctClass : CandleFeatureClass<core::BodySizePct> {
    static constexpr Options options{
        .signature = "BodySizePct()",
        .batch_doc = OHLC_DOC,
    };
};
BRENZO_CLASS(BodySizePctClass)

struct WickRatioClass : CandleFeatureClass<core::WickRatio> {
    static constexpr Options options{
        .signature = "WickRatio()",
        .batch_doc = OHLC_DOC,
    };
};
BRENZO_CLASS(WickRatioClass)

// ---- Heikin-Ashi ----

struct HeikinAshiClass {
    using State = core::HeikinAshi;
    using Inputs = Ohlc;
    // The tuple from update and the columns of a batch row list the four values in the same order,
    // so ha_close is item 3 of the tuple and column 3 of the matrix. A batch of 100 candles has
    // shape (100, 4).
    static constexpr Options options{
        .signature = "HeikinAshi()",
        .update_doc = "Returns `(ha_open, ha_high, ha_low, ha_close)`.",
        .batch_doc = "Batch over OHLC input columns. Returns shape `(n, 4)` with columns\n`[ha_open, ha_high, ha_low, ha_close]`.",
    };
};
BRENZO_CLASS(HeikinAshiClass)

struct SmoothedHeikinAshiClass {
    using State = core::SmoothedHeikinAshi;
    using Params = py::Params<usize>;
    using Inputs = Ohlc;
    // Params gives only the type of the argument; within this declaration the default of 5 appears
    // in the signature text alone. A changed default is therefore an edit to this string.
    static constexpr Options options{
        .signature = "SmoothedHeikinAshi(period=5)",
        .update_doc = "Returns `(open, high, low, close)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(SmoothedHeikinAshiClass)

struct HeikinAshiOscillatorClass {
    using State = core::HeikinAshiOscillator;
    using Params = py::Params<usize>;
    using Inputs = Ohlc;
    // Takes the same parameter and columns as SmoothedHeikinAshi, but documents no tuple for
    // update.
    static constexpr Options options{
        .signature = "HeikinAshiOscillator(period=5)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(HeikinAshiOscillatorClass)

}  // namespace brenzo::py
