// Python classes of the bands and channels.
#include "core/indicators/acceleration_bands.hpp"
#include "core/indicators/andrews_pitchfork.hpp"
#include "core/indicators/atr_bands.hpp"
#include "core/indicators/bollinger_bands.hpp"
#include "core/indicators/bollinger_bandwidth.hpp"
#include "core/indicators/bomar_bands.hpp"
#include "core/indicators/donchian.hpp"
#include "core/indicators/double_bollinger.hpp"
#include "core/indicators/fractal_chaos_bands.hpp"
#include "core/indicators/hurst_channel.hpp"
#include "core/indicators/keltner.hpp"
#include "core/indicators/lin_reg_channel.hpp"
#include "core/indicators/ma_envelope.hpp"
#include "core/indicators/median_channel.hpp"
#include "core/indicators/percent_b.hpp"
#include "core/indicators/projection_bands.hpp"
#include "core/indicators/quartile_bands.hpp"
#include "core/indicators/standard_error_bands.hpp"
#include "core/indicators/starc_bands.hpp"
#include "core/indicators/ttm_squeeze.hpp"
#include "core/indicators/vwap_std_dev_bands.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct BollingerBandsClass {
    using State = core::BollingerBands;
    static constexpr const char* signature = "BollingerBands(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* update_doc = "Returns `(upper, middle, lower, stddev)` or `None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 4)` columns `[upper, middle, lower, stddev]`.";
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"multiplier", &State::multiplier},
    };
};
BRENZO_CLASS(BollingerBandsClass)

struct BollingerBandwidthClass {
    using State = core::BollingerBandwidth;
    static constexpr const char* signature = "BollingerBandwidth(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"multiplier", &State::multiplier},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(BollingerBandwidthClass)

struct PercentBClass {
    using State = core::PercentB;
    static constexpr const char* signature = "PercentB(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"multiplier", &State::multiplier},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(PercentBClass)

struct DoubleBollingerClass {
    using State = core::DoubleBollinger;
    static constexpr const char* signature = "DoubleBollinger(period=20, k_inner=1.0, k_outer=2.0)";
    using Params = py::Params<usize, f64, f64>;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(upper_outer, upper_inner, middle, lower_inner, lower_outer)`.";
    static constexpr const char* batch_doc =
        "Returns shape `(n, 5)` columns\n`[upper_outer, upper_inner, middle, lower_inner, lower_outer]`.";
};
BRENZO_CLASS(DoubleBollingerClass)

// Candle classes read their candle through the candle argument; their batch
// joins the named columns into candles row by row.
struct HlcBatch {
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
};
struct HlBatch {
    using Inputs = Candles<"high", "low">;
    static constexpr Repr repr_style = Repr::Default;
};

struct TtmSqueezeClass : HlcBatch {
    using State = core::TtmSqueeze;
    static constexpr const char* signature = "TtmSqueeze(period=20, bb_mult=2.0, kc_mult=1.5)";
    using Params = py::Params<usize, f64, f64>;
    static constexpr const char* update_doc =
        "Returns `(squeeze, momentum)` or `None` during warmup. `squeeze` is\n`1.0` while BB \u2282 KC, `0.0` otherwise.";
    static constexpr const char* batch_doc = "Returns shape `(n, 2)` columns `[squeeze, momentum]`.";
};
BRENZO_CLASS(TtmSqueezeClass)

struct KeltnerClass : HlcBatch {
    using State = core::Keltner;
    static constexpr const char* signature = "Keltner(ema_period=20, atr_period=10, multiplier=2.0)";
    using Params = py::Params<usize, usize, f64>;
    static constexpr const char* name_text = "KeltnerChannels";
    static constexpr const char* update_doc = "Returns `(upper, middle, lower)` or None during warmup.";
    static constexpr const char* batch_doc = "Returns shape `(n, 3)` for `[upper, middle, lower]`.";
};
BRENZO_CLASS(KeltnerClass)

struct AtrBandsClass : HlcBatch {
    using State = core::AtrBands;
    static constexpr const char* signature = "AtrBands(period=14, multiplier=3.0)";
    using Params = py::Params<usize, f64>;
};
BRENZO_CLASS(AtrBandsClass)

struct StarcBandsClass : HlcBatch {
    using State = core::StarcBands;
    static constexpr const char* signature = "StarcBands(sma_period=6, atr_period=15, multiplier=2.0)";
    using Params = py::Params<usize, usize, f64>;
};
BRENZO_CLASS(StarcBandsClass)

struct MaEnvelopeClass {
    using State = core::MaEnvelope;
    static constexpr const char* signature = "MaEnvelope(period=20, percent=0.025)";
    using Params = py::Params<usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc = "Returns `(upper, middle, lower)` or `None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 3)` columns `[upper, middle, lower]`.";
};
BRENZO_CLASS(MaEnvelopeClass)

struct AccelerationBandsClass : HlcBatch {
    using State = core::AccelerationBands;
    static constexpr const char* signature = "AccelerationBands(period=20, factor=4.0)";
    using Params = py::Params<usize, f64>;
};
BRENZO_CLASS(AccelerationBandsClass)

struct HurstChannelClass : HlcBatch {
    using State = core::HurstChannel;
    static constexpr const char* signature = "HurstChannel(period=10, multiplier=0.5)";
    using Params = py::Params<usize, f64>;
};
BRENZO_CLASS(HurstChannelClass)

struct DonchianClass : HlBatch {
    using State = core::Donchian;
    static constexpr const char* signature = "Donchian(period=20)";
    using Params = py::Params<usize>;
    static constexpr const char* name_text = "DonchianChannels";
};
BRENZO_CLASS(DonchianClass)

struct FractalChaosBandsClass : HlBatch {
    using State = core::FractalChaosBands;
    static constexpr const char* signature = "FractalChaosBands(k=2)";
    using Params = py::Params<usize>;
    static constexpr const char* update_doc = "Returns `(upper, lower)` or `None` until both fractals have confirmed.";
    static constexpr const char* batch_doc = "Returns shape `(n, 2)` columns `[upper, lower]`.";
};
BRENZO_CLASS(FractalChaosBandsClass)

struct LinRegChannelClass {
    using State = core::LinRegChannel;
    static constexpr const char* signature = "LinRegChannel(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(LinRegChannelClass)

struct StandardErrorBandsClass {
    using State = core::StandardErrorBands;
    static constexpr const char* signature = "StandardErrorBands(period=21, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(StandardErrorBandsClass)

struct QuartileBandsClass {
    using State = core::QuartileBands;
    static constexpr const char* signature = "QuartileBands(period=20)";
    using Params = py::Params<usize>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(QuartileBandsClass)

struct MedianChannelClass {
    using State = core::MedianChannel;
    static constexpr const char* signature = "MedianChannel(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(MedianChannelClass)

struct BomarBandsClass {
    using State = core::BomarBands;
    static constexpr const char* signature = "BomarBands(period=20, coverage=0.85)";
    using Params = py::Params<usize, f64>;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(BomarBandsClass)

struct ProjectionBandsClass : HlBatch {
    using State = core::ProjectionChannel;
    static constexpr const char* signature = "ProjectionBands(period=14)";
    using Params = py::Params<usize>;
};
BRENZO_CLASS(ProjectionBandsClass)

struct AndrewsPitchforkClass : HlBatch {
    using State = core::AndrewsPitchfork;
    static constexpr const char* signature = "AndrewsPitchfork(strength=2)";
    using Params = py::Params<usize>;
    static constexpr const char* update_doc = "Returns `(median, upper, lower)`.";
};
BRENZO_CLASS(AndrewsPitchforkClass)

struct VwapStdDevBandsClass {
    using State = core::VwapStdDevBands;
    static constexpr const char* signature = "VwapStdDevBands(multiplier=2.0)";
    using Params = py::Params<f64>;
    using Inputs = Candles<"high", "low", "close", "volume">;
    static constexpr Repr repr_style = Repr::Default;
    static constexpr const char* update_doc =
        "Returns `(upper, middle, lower, stddev)` or `None` until volume is non-zero.";
    static constexpr const char* batch_doc = "Returns shape `(n, 4)` columns `[upper, middle, lower, stddev]`.";
};
BRENZO_CLASS(VwapStdDevBandsClass)

}  // namespace brenzo::py
