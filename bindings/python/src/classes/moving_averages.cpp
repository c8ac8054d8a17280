// Python classes of the moving averages.
#include "core/indicators/ema.hpp"
#include "core/indicators/sma.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct SmaClass {
    using State = core::Sma;
    static constexpr const char* signature = "SMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(SmaClass)

struct EmaClass {
    using State = core::Ema;
    static constexpr const char* signature = "EMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"alpha", &State::alpha},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(EmaClass)

}  // namespace brenzo::py
