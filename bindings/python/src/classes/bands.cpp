// Python classes of the bands and channels.
#include "core/indicators/bands/acceleration_bands.hpp"
#include "core/indicators/bands/andrews_pitchfork.hpp"
#include "core/indicators/bands/atr_bands.hpp"
#include "core/indicators/bands/bollinger_bands.hpp"
#include "core/indicators/bands/bollinger_bandwidth.hpp"
#include "core/indicators/bands/bomar_bands.hpp"
#include "core/indicators/bands/donchian.hpp"
#include "core/indicators/bands/double_bollinger.hpp"
#include "core/indicators/bands/fractal_chaos_bands.hpp"
#include "core/indicators/bands/hurst_channel.hpp"
#include "core/indicators/bands/keltner.hpp"
#include "core/indicators/bands/lin_reg_channel.hpp"
#include "core/indicators/bands/ma_envelope.hpp"
#include "core/indicators/bands/median_channel.hpp"
#include "core/indicators/bands/percent_b.hpp"
#include "core/indicators/bands/projection_bands.hpp"
#include "core/indicators/bands/quartile_bands.hpp"
#include "core/indicators/bands/standard_error_bands.hpp"
#include "core/indicators/bands/starc_bands.hpp"
#include "core/indicators/bands/ttm_squeeze.hpp"
#include "core/indicators/bands/vwap_std_dev_bands.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// Holds no data of its own: it ties a core indicator (State) to the types of its constructor
// arguments (Params) and its Python-facing texts (options), and the macro below the struct takes
// it by name. The other structs follow the same pattern. Params must list its types in the order
// of the arguments in the signature text. The alias has the same name as the template it uses,
// which is why the template is written with py:: in front.
struct BollingerBandsClass {
    using State = core::BollingerBands;
    using Params = py::Params<usize, f64>;
    // Designated initializers must follow the order in which Options declares its fields, so a new
    // entry goes in its declared place: name_text, for one, comes between signature and
    // update_doc. Each getter pairs a Python name with a pointer to a member of State, so renaming
    // that member in the core class stops this from compiling, while the quoted name can change on
    // its own.
    static constexpr Options options{
        .signature = "BollingerBands(period=20, multiplier=2.0)",
        .update_doc = "Returns `(upper, middle, lower, stddev)` or `None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 4)` columns `[upper, middle, lower, stddev]`.",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"multiplier", &State::multiplier},
        },
    };
};
BRENZO_CLASS(BollingerBandsClass)

struct BollingerBandwidthClass {
    using State = core::BollingerBandwidth;
    using Params = py::Params<usize, f64>;
    // Within this struct the defaults 20 and 2.0 stand only in the signature text; Params carries
    // the types and no values.
    static constexpr Options options{
        .signature = "BollingerBandwidth(period=20, multiplier=2.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"multiplier", &State::multiplier},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(BollingerBandwidthClass)

struct PercentBClass {
    using State = core::PercentB;
    using Params = py::Params<usize, f64>;
    // The same three getters as BollingerBandwidth, but State is another class here, so value
    // refers to the member of core::PercentB.
    static constexpr Options options{
        .signature = "PercentB(period=20, multiplier=2.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"multiplier", &State::multiplier},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(PercentBClass)

struct DoubleBollingerClass {
    using State = core::DoubleBollinger;
    using Params = py::Params<usize, f64, f64>;
    // k_inner and k_outer are both f64, so swapping them in the text would still compile and
    // quietly exchange their meaning. The five results run from the top line to the bottom one,
    // with the middle at index 2 in the tuple and in the batch columns alike.
    static constexpr Options options{
        .signature = "DoubleBollinger(period=20, k_inner=1.0, k_outer=2.0)",
        .update_doc = "Returns `(upper_outer, upper_inner, middle, lower_inner, lower_outer)`.",
        .batch_doc = "Returns shape `(n, 5)` columns\n`[upper_outer, upper_inner, middle, lower_inner, lower_outer]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(DoubleBollingerClass)

// Candle classes read their candle through the candle argument; their batch
// joins the named columns into candles row by row.
struct HlBatch {
    using Inputs = Candles<"high", "low">;
};

// Inputs names the candle columns that a batch call joins; the structs above, which work without
// candles, declare none.
struct TtmSqueezeClass {
    using State = core::TtmSqueeze;
    using Params = py::Params<usize, f64, f64>;
    using Inputs = Hlc;
    // The squeeze flag is a number and not a bool, so that it can share one (n, 2) array with
    // momentum. The escape in the text is the subset sign: the flag is 1.0 while the Bollinger
    // Bands lie inside the Keltner Channels.
    static constexpr Options options{
        .signature = "TtmSqueeze(period=20, bb_mult=2.0, kc_mult=1.5)",
        .update_doc = "Returns `(squeeze, momentum)` or `None` during warmup. `squeeze` is\n`1.0` while BB \u2282 KC, `0.0` otherwise.",
        .batch_doc = "Returns shape `(n, 2)` columns `[squeeze, momentum]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(TtmSqueezeClass)

struct KeltnerClass {
    using State = core::Keltner;
    using Params = py::Params<usize, usize, f64>;
    using Inputs = Hlc;
    // name_text differs from the name in the signature, so a rename has to consider both strings.
    // The two periods are both usize, and only their position tells the EMA length (20) from the
    // ATR length (10).
    static constexpr Options options{
        .signature = "Keltner(ema_period=20, atr_period=10, multiplier=2.0)",
        .name_text = "KeltnerChannels",
        .update_doc = "Returns `(upper, middle, lower)` or None during warmup.",
        .batch_doc = "Returns shape `(n, 3)` for `[upper, middle, lower]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(KeltnerClass)

struct AtrBandsClass {
    using State = core::AtrBands;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    // No update_doc or batch_doc is given, so the order of the returned values has to be looked up
    // in core::AtrBands.
    static constexpr Options options{
        .signature = "AtrBands(period=14, multiplier=3.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(AtrBandsClass)

struct StarcBandsClass {
    using State = core::StarcBands;
    using Params = py::Params<usize, usize, f64>;
    using Inputs = Hlc;
    // As in Keltner, two usize lengths stand side by side: the SMA's 6 comes first and the ATR's
    // 15 second.
    static constexpr Options options{
        .signature = "StarcBands(sma_period=6, atr_period=15, multiplier=2.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(StarcBandsClass)

struct MaEnvelopeClass {
    using State = core::MaEnvelope;
    using Params = py::Params<usize, f64>;
    // Tuple and batch columns share one order, so index 1 is the middle line in both.
    static constexpr Options options{
        .signature = "MaEnvelope(period=20, percent=0.025)",
        .update_doc = "Returns `(upper, middle, lower)` or `None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 3)` columns `[upper, middle, lower]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(MaEnvelopeClass)

struct AccelerationBandsClass {
    using State = core::AccelerationBands;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "AccelerationBands(period=20, factor=4.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(AccelerationBandsClass)

struct HurstChannelClass {
    using State = core::HurstChannel;
    using Params = py::Params<usize, f64>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "HurstChannel(period=10, multiplier=0.5)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(HurstChannelClass)

struct DonchianClass : HlBatch {
    using State = core::Donchian;
    using Params = py::Params<usize>;
    // Inputs comes from the HlBatch base, so a batch takes high and low but no close. As with
    // Keltner, name_text and the signature carry different names.
    static constexpr Options options{
        .signature = "Donchian(period=20)",
        .name_text = "DonchianChannels",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(DonchianClass)

struct FractalChaosBandsClass : HlBatch {
    using State = core::FractalChaosBands;
    using Params = py::Params<usize>;
    // Results start only once an upper and a lower fractal have both confirmed, so the length of
    // the warmup depends on the data and not on k alone.
    static constexpr Options options{
        .signature = "FractalChaosBands(k=2)",
        .update_doc = "Returns `(upper, lower)` or `None` until both fractals have confirmed.",
        .batch_doc = "Returns shape `(n, 2)` columns `[upper, lower]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(FractalChaosBandsClass)

struct LinRegChannelClass {
    using State = core::LinRegChannel;
    using Params = py::Params<usize, f64>;
    static constexpr Options options{
        .signature = "LinRegChannel(period=20, multiplier=2.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(LinRegChannelClass)

struct StandardErrorBandsClass {
    using State = core::StandardErrorBands;
    using Params = py::Params<usize, f64>;
    // The default period is 21 here, not the 20 of LinRegChannel above.
    static constexpr Options options{
        .signature = "StandardErrorBands(period=21, multiplier=2.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(StandardErrorBandsClass)

struct QuartileBandsClass {
    using State = core::QuartileBands;
    using Params = py::Params<usize>;
    // Params has a single type because the period is the only argument; there is no width
    // multiplier to pass.
    static constexpr Options options{
        .signature = "QuartileBands(period=20)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(QuartileBandsClass)

struct MedianChannelClass {
    using State = core::MedianChannel;
    using Params = py::Params<usize, f64>;
    static constexpr Options options{
        .signature = "MedianChannel(period=20, multiplier=2.0)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(MedianChannelClass)

struct BomarBandsClass {
    using State = core::BomarBands;
    using Params = py::Params<usize, f64>;
    // The f64 is a coverage of 0.85 where the neighbours take a multiplier of 2.0. Params has the
    // same types in both cases, so the compiler cannot catch a mix-up.
    static constexpr Options options{
        .signature = "BomarBands(period=20, coverage=0.85)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(BomarBandsClass)

struct ProjectionBandsClass : HlBatch {
    using State = core::ProjectionChannel;
    using Params = py::Params<usize>;
    // The core class is called ProjectionChannel, while Python users see ProjectionBands; search
    // for both names when changing either.
    static constexpr Options options{
        .signature = "ProjectionBands(period=14)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(ProjectionBandsClass)

struct AndrewsPitchforkClass : HlBatch {
    using State = core::AndrewsPitchfork;
    using Params = py::Params<usize>;
    // The median comes first here, unlike the (upper, middle, lower) order of the other classes,
    // so code that unpacks by position cannot be shared with them.
    static constexpr Options options{
        .signature = "AndrewsPitchfork(strength=2)",
        .update_doc = "Returns `(median, upper, lower)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(AndrewsPitchforkClass)

struct VwapStdDevBandsClass {
    using State = core::VwapStdDevBands;
    using Params = py::Params<f64>;
    using Inputs = Candles<"high", "low", "close", "volume">;
    // There is no period among the arguments, only the multiplier. The columns are spelled out
    // because volume is needed beside high, low and close: it weights the average price, which is
    // undefined while the summed volume is zero, hence the None until then. The four results keep
    // the order of BollingerBands.
    static constexpr Options options{
        .signature = "VwapStdDevBands(multiplier=2.0)",
        .update_doc = "Returns `(upper, middle, lower, stddev)` or `None` until volume is non-zero.",
        .batch_doc = "Returns shape `(n, 4)` columns `[upper, middle, lower, stddev]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(VwapStdDevBandsClass)

}  // namespace brenzo::py
