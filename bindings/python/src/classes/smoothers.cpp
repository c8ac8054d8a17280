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

struct ZlemaClass {
    using State = core::Zlema;
    static constexpr const char* signature = "ZLEMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"lag", &State::lag},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(ZlemaClass)

struct GdClass {
    using State = core::Gd;
    static constexpr const char* signature = "GD(period, v=0.7)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"volume_factor", &State::volume_factor},
    };
};
BRENZO_CLASS(GdClass)

struct T3Class {
    using State = core::T3;
    static constexpr const char* signature = "T3(period, v=0.7)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"volume_factor", &State::volume_factor},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(T3Class)

struct McGinleyDynamicClass {
    using State = core::McGinleyDynamic;
    static constexpr const char* signature = "McGinleyDynamic(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(McGinleyDynamicClass)

struct SwmaClass {
    using State = core::Swma;
    static constexpr const char* signature = "SWMA(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(SwmaClass)

struct AlmaClass {
    using State = core::Alma;
    static constexpr const char* signature = "ALMA(period=9, offset=0.85, sigma=6.0)";
    using Params = py::Params<usize, f64, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"offset", &State::offset},
        Getter{"sigma", &State::sigma},
    };
};
BRENZO_CLASS(AlmaClass)

struct JmaClass {
    using State = core::Jma;
    static constexpr const char* signature = "JMA(period=14, phase=0.0, power=2)";
    using Params = py::Params<usize, f64, u32>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(JmaClass)

struct VidyaClass {
    using State = core::Vidya;
    static constexpr const char* signature = "VIDYA(period=14, cmo_period=9)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(VidyaClass)

struct HoltWintersClass {
    using State = core::HoltWinters;
    static constexpr const char* signature = "HoltWinters(alpha=0.2, beta=0.1)";
    using Params = py::Params<f64, f64>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"alpha", &State::alpha},
        Getter{"beta", &State::beta},
        Getter{"level", &State::level},
        Getter{"trend", &State::trend},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(HoltWintersClass)

struct VwmaClass {
    using State = core::Vwma;
    static constexpr const char* signature = "VWMA(period)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    static constexpr const char* batch_doc = "Batch over close + volume series (both 1-D, equal length).";
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(VwmaClass)

struct KamaClass {
    using State = core::Kama;
    static constexpr const char* signature = "KAMA(er_period=10, fast=2, slow=30)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Bare;
};
BRENZO_CLASS(KamaClass)

struct FramaClass {
    using State = core::Frama;
    static constexpr const char* signature = "FRAMA(period=16)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(FramaClass)

struct EhmaClass {
    using State = core::Ehma;
    static constexpr const char* signature = "EHMA(period=9)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(EhmaClass)

struct EvwmaClass {
    using State = core::Evwma;
    static constexpr const char* signature = "EVWMA(period=20)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(EvwmaClass)

struct GmaClass {
    using State = core::Gma;
    static constexpr const char* signature = "GMA(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(GmaClass)

struct AdaptiveLaguerreClass {
    using State = core::AdaptiveLaguerre;
    static constexpr const char* signature = "AdaptiveLaguerre(period=13)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(AdaptiveLaguerreClass)

struct MedianMaClass {
    using State = core::MedianMa;
    static constexpr const char* signature = "MedianMA(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(MedianMaClass)

}  // namespace brenzo::py
