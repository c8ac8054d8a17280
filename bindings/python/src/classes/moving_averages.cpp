// Python classes of the moving averages and smoothers.
#include "core/indicators/moving_averages/adaptive_laguerre.hpp"
#include "core/indicators/moving_averages/alma.hpp"
#include "core/indicators/moving_averages/dema.hpp"
#include "core/indicators/moving_averages/ehma.hpp"
#include "core/indicators/moving_averages/ema.hpp"
#include "core/indicators/moving_averages/evwma.hpp"
#include "core/indicators/moving_averages/frama.hpp"
#include "core/indicators/moving_averages/gd.hpp"
#include "core/indicators/moving_averages/gma.hpp"
#include "core/indicators/moving_averages/hma.hpp"
#include "core/indicators/moving_averages/holt_winters.hpp"
#include "core/indicators/moving_averages/jma.hpp"
#include "core/indicators/moving_averages/kama.hpp"
#include "core/indicators/moving_averages/mcginley_dynamic.hpp"
#include "core/indicators/moving_averages/median_ma.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/indicators/moving_averages/smma.hpp"
#include "core/indicators/moving_averages/swma.hpp"
#include "core/indicators/moving_averages/t3.hpp"
#include "core/indicators/moving_averages/tema.hpp"
#include "core/indicators/moving_averages/trima.hpp"
#include "core/indicators/moving_averages/vidya.hpp"
#include "core/indicators/moving_averages/vwma.hpp"
#include "core/indicators/moving_averages/wma.hpp"
#include "core/indicators/moving_averages/zlema.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// Declares the Python side of the moving averages and smoothers through one descriptor struct per
// indicator, which holds types and constants but no computation. State names the core type that
// does the work, Params the constructor argument types, Inputs the columns where more than one
// series is read, and options the signature, getters and bulk path. BRENZO_CLASS then takes the
// finished descriptor by name. The descriptors do not depend on each other, so their order is
// free, but inside one of them State has to precede options wherever the initializer uses it.
struct SmaClass {
    using State = core::Sma;
    using Params = py::Params<usize>;
    // Designated initializers must follow the order in which Options declares its fields, here
    // signature, fast, getters; swapping two of them does not compile. Options is written without
    // template arguments, so its exact type follows from the getter list it receives.
    static constexpr Options options{
        .signature = "SMA(period)",
        .fast = Fast::Kernel,
        .getters = period_and_value<State>,
    };
};
// Has to stand after the closing brace, because the macro is handed the struct by name. A new
// average needs a line like this too: nothing else here refers to its descriptor.
BRENZO_CLASS(SmaClass)

struct EmaClass {
    using State = core::Ema;
    using Params = py::Params<usize>;
    // A Getter pairs a Python attribute name with a member of State. The compiler checks the
    // member but not the quoted name, so a typo in the string still builds and shows up only in
    // Python. The list is spelled out because alpha goes beyond period and value.
    static constexpr Options options{
        .signature = "EMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"alpha", &State::alpha},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(EmaClass)

struct WmaClass {
    using State = core::Wma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "WMA(period)",
        .fast = Fast::Kernel,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(WmaClass)

struct HmaClass {
    using State = core::Hma;
    using Params = py::Params<usize>;
    // Names period alone, with no value entry. DEMA and TEMA below do the same; to add value, the
    // core type must have a member to point at.
    static constexpr Options options{
        .signature = "HMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
        },
    };
};
BRENZO_CLASS(HmaClass)

struct DemaClass {
    using State = core::Dema;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "DEMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
        },
    };
};
BRENZO_CLASS(DemaClass)

struct TemaClass {
    using State = core::Tema;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TEMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
        },
    };
};
BRENZO_CLASS(TemaClass)

struct SmmaClass {
    using State = core::Smma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "SMMA(period)",
        .fast = Fast::Kernel,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(SmmaClass)

struct TrimaClass {
    using State = core::Trima;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TRIMA(period)",
        .fast = Fast::Kernel,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(TrimaClass)

struct ZlemaClass {
    using State = core::Zlema;
    using Params = py::Params<usize>;
    // From here on the averages over a single series ask for Fast::SameAsBatch, where those above
    // ask for Fast::Kernel. The lag getter reads a member of State that is not a constructor
    // argument, since period is the sole parameter.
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
    // Params and signature describe the same arguments and must agree in count and order: period
    // is the usize, v the f64 with default 0.7. The argument is called v, but the attribute that
    // goes with it is volume_factor.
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
    // Takes the same arguments as GD and adds value to the attributes.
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
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(McGinleyDynamicClass)

struct SwmaClass {
    using State = core::Swma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "SWMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(SwmaClass)

struct AlmaClass {
    using State = core::Alma;
    using Params = py::Params<usize, f64, f64>;
    // The arguments map by position: period=9 to usize, then offset=0.85 and sigma=6.0 to the two
    // f64 slots. Since offset and sigma share a type, swapping them by mistake would still
    // compile.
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
    // power is a u32 and phase an f64, which is why their defaults read 2 and 0.0. No getters are
    // set, so none of the three arguments is listed as an attribute.
    static constexpr Options options{
        .signature = "JMA(period=14, phase=0.0, power=2)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(JmaClass)

struct VidyaClass {
    using State = core::Vidya;
    using Params = py::Params<usize, usize>;
    // Both arguments are usize, so position alone tells period=14 from cmo_period=9.
    static constexpr Options options{
        .signature = "VIDYA(period=14, cmo_period=9)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(VidyaClass)

struct HoltWintersClass {
    using State = core::HoltWinters;
    using Params = py::Params<f64, f64>;
    // The only average here without a usize argument: alpha=0.2 and beta=0.1 are both f64. The
    // getters level, trend and value are further members of State, not arguments.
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
    // Inputs names the two columns, and batch_doc tells callers that they must be equally long. As
    // with EVWMA, the other two-column class here, fast is left unset; the single-series classes
    // all set it.
    static constexpr Options options{
        .signature = "VWMA(period)",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(VwmaClass)

struct KamaClass {
    using State = core::Kama;
    using Params = py::Params<usize, usize, usize>;
    // In the signature, fast is an argument with default 2, unrelated to the fast field of
    // Options. The order is er_period, fast, slow, all usize. KAMA is also the one average here
    // that sets repr_style.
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
    // period_only is a getter list shared with classes in the other files as well, so a change to
    // it reaches far beyond this class.
    static constexpr Options options{
        .signature = "FRAMA(period=16)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(FramaClass)

struct EhmaClass {
    using State = core::Ehma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "EHMA(period=9)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(EhmaClass)

struct EvwmaClass {
    using State = core::Evwma;
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    // Reads close and volume like VWMA but sets no batch_doc, so Inputs is the place to look up
    // which columns it takes and in which order.
    static constexpr Options options{
        .signature = "EVWMA(period=20)",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(EvwmaClass)

struct GmaClass {
    using State = core::Gma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "GMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(GmaClass)

struct AdaptiveLaguerreClass {
    using State = core::AdaptiveLaguerre;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "AdaptiveLaguerre(period=13)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(AdaptiveLaguerreClass)

struct MedianMaClass {
    using State = core::MedianMa;
    using Params = py::Params<usize>;
    // The signature spells MedianMA while the core type is MedianMa. The string is independent of
    // the C++ names, so renaming the type leaves it unchanged.
    static constexpr Options options{
        .signature = "MedianMA(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(MedianMaClass)

}  // namespace brenzo::py
