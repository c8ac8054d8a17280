// Python classes of the per-candle price transforms and candle features, and
// of the Heikin-Ashi candles and oscillator.
#include "core/indicators/avgprice.hpp"
#include "core/indicators/body_size_pct.hpp"
#include "core/indicators/close_vs_open.hpp"
#include "core/indicators/heikin_ashi.hpp"
#include "core/indicators/heikin_ashi_oscillator.hpp"
#include "core/indicators/high_low_range.hpp"
#include "core/indicators/median_price.hpp"
#include "core/indicators/smoothed_heikin_ashi.hpp"
#include "core/indicators/typical_price.hpp"
#include "core/indicators/weighted_close.hpp"
#include "core/indicators/wick_ratio.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using Ohlc = Candles<"open", "high", "low", "close">;
inline constexpr const char* OHLC_DOC = "Batch over input columns: open, high, low, close (all 1-D, equal length).";
inline constexpr const char* HLC_DOC = "Batch over input columns high, low, close (all equal length).";

struct AvgpriceClass {
    using State = core::Avgprice;
    static constexpr const char* signature = "AVGPRICE()";
    using Inputs = Ohlc;
    static constexpr const char* batch_doc = OHLC_DOC;
};
BRENZO_CLASS(AvgpriceClass)

struct TypicalPriceClass {
    using State = core::TypicalPrice;
    static constexpr const char* signature = "TypicalPrice()";
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = HLC_DOC;
};
BRENZO_CLASS(TypicalPriceClass)

struct MedianPriceClass {
    using State = core::MedianPrice;
    static constexpr const char* signature = "MedianPrice()";
    using Inputs = Candles<"high", "low">;
    static constexpr const char* batch_doc = "Batch over input columns high, low (both equal length).";
};
BRENZO_CLASS(MedianPriceClass)

struct WeightedCloseClass {
    using State = core::WeightedClose;
    static constexpr const char* signature = "WeightedClose()";
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = HLC_DOC;
};
BRENZO_CLASS(WeightedCloseClass)

template <class S>
struct CandleFeatureClass {
    using State = S;
    using Inputs = Ohlc;
    static constexpr const char* batch_doc = OHLC_DOC;
};

struct CloseVsOpenClass : CandleFeatureClass<core::CloseVsOpen> {
    static constexpr const char* signature = "CloseVsOpen()";
};
BRENZO_CLASS(CloseVsOpenClass)

struct HighLowRangeClass : CandleFeatureClass<core::HighLowRange> {
    static constexpr const char* signature = "HighLowRange()";
};
BRENZO_CLASS(HighLowRangeClass)

struct BodySizePctClass : CandleFeatureClass<core::BodySizePct> {
    static constexpr const char* signature = "BodySizePct()";
};
BRENZO_CLASS(BodySizePctClass)

struct WickRatioClass : CandleFeatureClass<core::WickRatio> {
    static constexpr const char* signature = "WickRatio()";
};
BRENZO_CLASS(WickRatioClass)

// ---- Heikin-Ashi ----

struct HeikinAshiClass {
    using State = core::HeikinAshi;
    static constexpr const char* signature = "HeikinAshi()";
    using Inputs = Ohlc;
    static constexpr const char* update_doc = "Returns `(ha_open, ha_high, ha_low, ha_close)`.";
    static constexpr const char* batch_doc =
        "Batch over OHLC input columns. Returns shape `(n, 4)` with columns\n`[ha_open, ha_high, ha_low, ha_close]`.";
};
BRENZO_CLASS(HeikinAshiClass)

struct SmoothedHeikinAshiClass {
    using State = core::SmoothedHeikinAshi;
    static constexpr const char* signature = "SmoothedHeikinAshi(period=5)";
    using Params = py::Params<usize>;
    using Inputs = Ohlc;
    static constexpr const char* update_doc = "Returns `(open, high, low, close)`.";
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(SmoothedHeikinAshiClass)

struct HeikinAshiOscillatorClass {
    using State = core::HeikinAshiOscillator;
    static constexpr const char* signature = "HeikinAshiOscillator(period=5)";
    using Params = py::Params<usize>;
    using Inputs = Ohlc;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(HeikinAshiOscillatorClass)

}  // namespace brenzo::py
