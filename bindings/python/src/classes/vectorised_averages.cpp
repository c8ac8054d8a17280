// Python classes of the vectorised moving averages and RSI.
#include "core/indicators/dema.hpp"
#include "core/indicators/hma.hpp"
#include "core/indicators/rsi.hpp"
#include "core/indicators/smma.hpp"
#include "core/indicators/tema.hpp"
#include "core/indicators/trima.hpp"
#include "core/indicators/wma.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct WmaClass {
    using State = core::Wma;
    static constexpr const char* signature = "WMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(WmaClass)

struct HmaClass {
    using State = core::Hma;
    static constexpr const char* signature = "HMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
    };
};
BRENZO_CLASS(HmaClass)

struct DemaClass {
    using State = core::Dema;
    static constexpr const char* signature = "DEMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
    };
};
BRENZO_CLASS(DemaClass)

struct TemaClass {
    using State = core::Tema;
    static constexpr const char* signature = "TEMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
    };
};
BRENZO_CLASS(TemaClass)

struct SmmaClass {
    using State = core::Smma;
    static constexpr const char* signature = "SMMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(SmmaClass)

struct TrimaClass {
    using State = core::Trima;
    static constexpr const char* signature = "TRIMA(period)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(TrimaClass)

struct RsiClass {
    using State = core::Rsi;
    static constexpr const char* signature = "RSI(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(RsiClass)

}  // namespace brenzo::py
