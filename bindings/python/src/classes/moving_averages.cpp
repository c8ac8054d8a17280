// Python classes of the moving averages.
#include "core/indicators/ema.hpp"
#include "core/indicators/sma.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct SmaClass {
    using State = core::Sma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "SMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(SmaClass)

struct EmaClass {
    using State = core::Ema;
    using Params = py::Params<usize>;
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

}  // namespace brenzo::py
