// Python classes of the volume and money-flow family.
#include "core/indicators/ad_oscillator.hpp"
#include "core/indicators/adl.hpp"
#include "core/indicators/anchored_vwap.hpp"
#include "core/indicators/better_volume.hpp"
#include "core/indicators/candle_volume.hpp"
#include "core/indicators/chaikin_money_flow.hpp"
#include "core/indicators/chaikin_oscillator.hpp"
#include "core/indicators/demand_index.hpp"
#include "core/indicators/ease_of_movement.hpp"
#include "core/indicators/equivolume.hpp"
#include "core/indicators/force_index.hpp"
#include "core/indicators/intraday_intensity.hpp"
#include "core/indicators/kvo.hpp"
#include "core/indicators/market_facilitation_index.hpp"
#include "core/indicators/mfi.hpp"
#include "core/indicators/nvi.hpp"
#include "core/indicators/obv.hpp"
#include "core/indicators/pvi.hpp"
#include "core/indicators/rolling_vwap.hpp"
#include "core/indicators/trade_volume_index.hpp"
#include "core/indicators/tsv.hpp"
#include "core/indicators/twiggs_money_flow.hpp"
#include "core/indicators/volume_oscillator.hpp"
#include "core/indicators/volume_price_trend.hpp"
#include "core/indicators/volume_weighted_macd.hpp"
#include "core/indicators/vwap.hpp"
#include "core/indicators/vzo.hpp"
#include "core/indicators/wad.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// The column sets of the family.
struct CloseVolume {
    using Inputs = Candles<"close", "volume">;
};
struct Hlcv {
    using Inputs = Candles<"high", "low", "close", "volume">;
};
struct Hlc {
    using Inputs = Candles<"high", "low", "close">;
};
struct Hlv {
    using Inputs = Candles<"high", "low", "volume">;
};

constexpr auto period_getter = std::tuple{Getter{"period", [](const auto& s) { return s.period(); }}};

}  // namespace

// ---- cumulative lines over close and volume ----

struct ObvClass : CloseVolume {
    using State = core::Obv;
    static constexpr const char* signature = "OBV()";
    static constexpr const char* batch_doc = "Batch over close + volume series.";
    static constexpr auto getters = std::tuple{Getter{"value", &State::value}};
};
BRENZO_CLASS(ObvClass)

struct VolumePriceTrendClass : CloseVolume {
    using State = core::VolumePriceTrend;
    static constexpr const char* signature = "VolumePriceTrend()";
    static constexpr const char* name_text = "VPT";
    static constexpr const char* batch_doc = "Batch over close + volume series (both 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"value", &State::value}};
};
BRENZO_CLASS(VolumePriceTrendClass)

struct NviClass : CloseVolume {
    using State = core::Nvi;
    static constexpr const char* signature = "NVI(baseline=1000.0)";
    using Params = py::Params<f64>;
    static constexpr Repr repr_style = Repr::Parens;
    static constexpr const char* batch_doc = "Batch over close + volume series.";
};
BRENZO_CLASS(NviClass)

struct PviClass : CloseVolume {
    using State = core::Pvi;
    static constexpr const char* signature = "PVI(baseline=1000.0)";
    using Params = py::Params<f64>;
    static constexpr Repr repr_style = Repr::Parens;
};
BRENZO_CLASS(PviClass)

struct TradeVolumeIndexClass : CloseVolume {
    using State = core::TradeVolumeIndex;
    static constexpr const char* signature = "TradeVolumeIndex(min_tick=0.25)";
    using Params = py::Params<f64>;
    static constexpr const char* batch_doc = "Batch over close + volume series (both 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"min_tick", &State::min_tick}};
};
BRENZO_CLASS(TradeVolumeIndexClass)

// ---- accumulation/distribution ----

struct AdlClass : Hlcv {
    using State = core::Adl;
    static constexpr const char* signature = "ADL()";
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close, volume (all equal length).";
    static constexpr auto getters = std::tuple{Getter{"value", &State::value}};
};
BRENZO_CLASS(AdlClass)

struct IntradayIntensityClass : Hlcv {
    using State = core::IntradayIntensity;
    static constexpr const char* signature = "IntradayIntensity()";
    static constexpr const char* batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).";
};
BRENZO_CLASS(IntradayIntensityClass)

struct WadClass : Hlc {
    using State = core::Wad;
    static constexpr const char* signature = "Wad()";
    static constexpr const char* batch_doc = "Batch over high, low, close series (all 1-D, equal length).";
};
BRENZO_CLASS(WadClass)

struct AdOscillatorClass : Hlc {
    using State = core::AdOscillator;
    static constexpr const char* signature = "AdOscillator()";
    static constexpr const char* name_text = "WilliamsAdOscillator";
    static constexpr const char* batch_doc = "Batch over high/low/close input columns.";
};
BRENZO_CLASS(AdOscillatorClass)

// Every row is judged before the first is applied: a bad row leaves the
// object as it was. The whole-column routines do the judging and the rows;
// batch_fast takes the vectorised tail when the object is fresh.
struct ChaikinOscillatorClass : Hlcv {
    using State = core::ChaikinOscillator;
    static constexpr const char* signature = "ChaikinOscillator(fast=3, slow=10)";
    using Params = py::Params<usize, usize>;
    static constexpr bool check_all_rows_first = true;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close, volume (all equal length).";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
    static core::Status batch(State& s, const std::array<std::span<const double>, 4>& c, double* out,
                              std::size_t out_len, bool fast) {
        const std::size_t n = c[0].size();
        if (fast) return s.batch_fast(c[0].data(), c[1].data(), c[2].data(), c[3].data(), n, out, out_len);
        return s.batch(c[0].data(), c[1].data(), c[2].data(), c[3].data(), n, out, out_len);
    }
};
BRENZO_CLASS(ChaikinOscillatorClass)

// ---- volume-weighted prices ----

struct VwapClass : Hlcv {
    using State = core::Vwap;
    static constexpr const char* signature = "VWAP()";
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(VwapClass)

struct RollingVwapClass : Hlcv {
    using State = core::RollingVwap;
    static constexpr const char* signature = "RollingVWAP(period)";
    using Params = py::Params<usize>;
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(RollingVwapClass)

struct AnchoredVwapClass : Hlcv {
    using State = core::AnchoredVwap;
    static constexpr const char* signature = "AnchoredVWAP()";
    static constexpr const char* batch_doc = "Batch over high/low/close/volume input columns.";
    static constexpr auto methods = std::tuple{
        writer("set_anchor", &State::set_anchor, "Re-anchor the cumulative window at the next bar that arrives."),
    };
};
BRENZO_CLASS(AnchoredVwapClass)

// ---- money flow ----

struct MfiClass : Hlcv {
    using State = core::Mfi;
    static constexpr const char* signature = "MFI(period=14)";
    using Params = py::Params<usize>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(MfiClass)

struct ChaikinMoneyFlowClass : Hlcv {
    using State = core::ChaikinMoneyFlow;
    static constexpr const char* signature = "ChaikinMoneyFlow(period=20)";
    static constexpr const char* name_text = "CMF";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close, volume (all equal length).";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(ChaikinMoneyFlowClass)

struct TwiggsMoneyFlowClass : Hlcv {
    using State = core::TwiggsMoneyFlow;
    static constexpr const char* signature = "TwiggsMoneyFlow(period=21)";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(TwiggsMoneyFlowClass)

struct DemandIndexClass : Hlcv {
    using State = core::DemandIndex;
    static constexpr const char* signature = "DemandIndex(period=10)";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over high/low/close/volume input columns.";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(DemandIndexClass)

// ---- oscillators of volume ----

struct ForceIndexClass : CloseVolume {
    using State = core::ForceIndex;
    static constexpr const char* signature = "ForceIndex(period=13)";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over close + volume series (both 1-D, equal length).";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(ForceIndexClass)

// Reads the volume alone: update takes a candle, batch one volume column whose
// rows are judged by the volume's candle rules.
struct VolumeOscillatorClass {
    using State = core::VolumeOscillator;
    static constexpr const char* signature = "VolumeOscillator(fast=14, slow=28)";
    using Params = py::Params<usize, usize>;
    using Inputs = Values<"volume">;
    using Update = py::Params<candle>;
    static constexpr const char* update_signature = "update($self, candle)";
    static constexpr const char* batch_doc = "Batch over a 1-D volume series.";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
    static core::Result<std::optional<double>> update(State& s, double volume) {
        if (core::Status e = core::candle_check(0.0, 0.0, 0.0, 0.0, volume)) return *e;
        return s.step(volume);
    }
};
BRENZO_CLASS(VolumeOscillatorClass)

struct VzoClass : CloseVolume {
    using State = core::Vzo;
    static constexpr const char* signature = "VZO(period=14)";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over close + volume input columns.";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(VzoClass)

struct KvoClass : Hlcv {
    using State = core::Kvo;
    static constexpr const char* signature = "KVO(fast=34, slow=55)";
    using Params = py::Params<usize, usize>;
    static constexpr const char* batch_doc = "Batch over high/low/close/volume input columns.";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(KvoClass)

struct TsvClass : CloseVolume {
    using State = core::Tsv;
    static constexpr const char* signature = "TSV(period=18)";
    using Params = py::Params<usize>;
    static constexpr const char* batch_doc = "Batch over close + volume input columns.";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(TsvClass)

struct EaseOfMovementClass : Hlv {
    using State = core::EaseOfMovement;
    static constexpr const char* signature = "EaseOfMovement(period=14, divisor=100000000.0)";
    using Params = py::Params<usize, f64>;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, volume (all equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"divisor", &State::divisor},
    };
};
BRENZO_CLASS(EaseOfMovementClass)

struct VolumeWeightedMacdClass : CloseVolume {
    using State = core::VolumeWeightedMacd;
    static constexpr const char* signature = "VolumeWeightedMacd(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr const char* batch_doc =
        "Batch over close + volume series. Returns shape `(n, 3)` with\n"
        "columns `[macd, signal, histogram]`; warmup rows are `NaN`.";
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(VolumeWeightedMacdClass)

// ---- bars shaped and coded by volume ----

struct EquivolumeClass : Hlv {
    using State = core::Equivolume;
    static constexpr const char* signature = "Equivolume(period=20)";
    using Params = py::Params<usize>;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(height, width)`.";
};
BRENZO_CLASS(EquivolumeClass)

struct CandleVolumeClass {
    using State = core::CandleVolume;
    static constexpr const char* signature = "CandleVolume(period=20)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "close", "volume">;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(body, width)`.";
};
BRENZO_CLASS(CandleVolumeClass)

struct MarketFacilitationIndexClass : Hlv {
    using State = core::MarketFacilitationIndex;
    static constexpr const char* signature = "MarketFacilitationIndex()";
    static constexpr const char* batch_doc = "Batch over high/low/volume input columns.";
};
BRENZO_CLASS(MarketFacilitationIndexClass)

struct BetterVolumeClass {
    using State = core::BetterVolume;
    static constexpr const char* signature = "BetterVolume(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close", "volume">;
    static constexpr const char* batch_doc =
        "Batch over open, high, low, close, volume series (all 1-D, equal length).";
    static constexpr auto getters = period_getter;
};
BRENZO_CLASS(BetterVolumeClass)

}  // namespace brenzo::py
