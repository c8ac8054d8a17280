// Python classes of the remaining moving averages and smoothers.
#include "core/indicators/adaptive_laguerre.hpp"
#include "core/indicators/alma.hpp"
#include "core/indicators/ehma.hpp"
#include "core/indicators/evwma.hpp"
#include "core/indicators/frama.hpp"
#include "core/indicators/gd.hpp"
#include "core/indicators/gma.hpp"
#include "core/indicators/holt_winters.hpp"
#include "core/indicators/jma.hpp"
#include "core/indicators/kama.hpp"
#include "core/indicators/mcginley_dynamic.hpp"
#include "core/indicators/median_ma.hpp"
#include "core/indicators/swma.hpp"
#include "core/indicators/t3.hpp"
#include "core/indicators/vidya.hpp"
#include "core/indicators/vwma.hpp"
#include "core/indicators/zlema.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// Describes moving averages and smoothers to the Python binding frame as plain data, with no
// calculation done here. Each struct names a core type as State and the constructor argument types
// as Params, and the two averages fed with close and volume also name their columns as Inputs. The
// constexpr options add the Python signature, the docs and the readable attributes. BRENZO_CLASS
// takes the finished struct, so it has to follow it. Params and the signature text describe the
// same arguments in the same order, so a change to one needs the same change to the other.
struct ZlemaClass {
    using State = core::Zlema;
    using Params = py::Params<usize>;
    // ZLEMA(20) is built from the period alone, as Params holds a single usize. The lag getter
    // therefore reads something the State holds or works out, not a second argument.
    static constexpr Options options{
        .signature = "ZLEMA(period)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"lag", &State::lag},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(ZlemaClass)

struct GdClass {
    using State = core::Gd;
    using Params = py::Params<usize, f64>;
    // The constructor keyword is v but the attribute is volume_factor, so Python code writes
    // GD(10, v=0.5) and reads the setting back under the longer name. The period has no default
    // and must be passed.
    static constexpr Options options{
        .signature = "GD(period, v=0.7)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"volume_factor", &State::volume_factor},
        },
    };
};
BRENZO_CLASS(GdClass)

struct T3Class {
    using State = core::T3;
    using Params = py::Params<usize, f64>;
    static constexpr Options options{
        .signature = "T3(period, v=0.7)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"volume_factor", &State::volume_factor},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(T3Class)

struct McGinleyDynamicClass {
    using State = core::McGinleyDynamic;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "McGinleyDynamic(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(McGinleyDynamicClass)

struct SwmaClass {
    using State = core::Swma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "SWMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(SwmaClass)

struct AlmaClass {
    using State = core::Alma;
    using Params = py::Params<usize, f64, f64>;
    // Offset and sigma are both f64, so the types can't catch a swap: ALMA(9, 6.0, 0.85) would
    // hand 6.0 to offset. The getters sit in a tuple and not an array because pointers to members
    // of different types make different Getter types.
    static constexpr Options options{
        .signature = "ALMA(period=9, offset=0.85, sigma=6.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"offset", &State::offset},
            Getter{"sigma", &State::sigma},
        },
    };
};
BRENZO_CLASS(AlmaClass)

struct JmaClass {
    using State = core::Jma;
    using Params = py::Params<usize, f64, u32>;
    // The power is a u32 while the period is a usize, so the last Params entry is not
    // interchangeable with the first. No getters are listed, so the settings passed in are not
    // offered as attributes here.
    static constexpr Options options{
        .signature = "JMA(period=14, phase=0.0, power=2)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(JmaClass)

struct VidyaClass {
    using State = core::Vidya;
    using Params = py::Params<usize, usize>;
    // Both arguments are usize and only their position tells them apart: VIDYA(14, 9) means period
    // 14 and cmo_period 9.
    static constexpr Options options{
        .signature = "VIDYA(period=14, cmo_period=9)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(VidyaClass)

struct HoltWintersClass {
    using State = core::HoltWinters;
    using Params = py::Params<f64, f64>;
    // There is no window here, only two f64 factors. The alpha and beta getters return what the
    // constructor was given, while level, trend and value belong to the running state.
    static constexpr Options options{
        .signature = "HoltWinters(alpha=0.2, beta=0.1)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"alpha", &State::alpha},
            Getter{"beta", &State::beta},
            Getter{"level", &State::level},
            Getter{"trend", &State::trend},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(HoltWintersClass)

struct VwmaClass {
    using State = core::Vwma;
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    // The order in Inputs is the order of the columns, close first and volume second, and the
    // batch text has to name them the same way. No fast mode is set, so the default of Options
    // applies.
    static constexpr Options options{
        .signature = "VWMA(period)",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(VwmaClass)

struct KamaClass {
    using State = core::Kama;
    using Params = py::Params<usize, usize, usize>;
    // The fast in the signature is a constructor argument and has nothing to do with the .fast
    // option below it. All three arguments are usize, so KAMA(10, 30, 2) would compile and pass 30
    // as fast and 2 as slow.
    static constexpr Options options{
        .signature = "KAMA(er_period=10, fast=2, slow=30)",
        .repr_style = Repr::Bare,
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(KamaClass)

struct FramaClass {
    using State = core::Frama;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "FRAMA(period=16)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(FramaClass)

struct EhmaClass {
    using State = core::Ehma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "EHMA(period=9)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(EhmaClass)

struct EvwmaClass {
    using State = core::Evwma;
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    // Takes the same two columns as VWMA, but its period defaults to 20 where VWMA demands one.
    static constexpr Options options{
        .signature = "EVWMA(period=20)",
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(EvwmaClass)

struct GmaClass {
    using State = core::Gma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "GMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(GmaClass)

struct AdaptiveLaguerreClass {
    using State = core::AdaptiveLaguerre;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "AdaptiveLaguerre(period=13)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(AdaptiveLaguerreClass)

struct MedianMaClass {
    using State = core::MedianMa;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "MedianMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period}},
    };
};
BRENZO_CLASS(MedianMaClass)

}  // namespace brenzo::py
