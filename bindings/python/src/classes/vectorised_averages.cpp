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

// Declares the Python classes of seven indicators as compile-time tables rather than as code that
// runs. Each struct ties a core state type to its constructor argument types and an Options table,
// and BRENZO_CLASS is then applied to the finished struct. No arithmetic happens here: the getters
// point at members of the core state, which supplies the numbers. The single usize in Params must
// stay in step with the single name in the signature text.
struct WmaClass {
    using State = core::Wma;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "WMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(WmaClass)

struct HmaClass {
    using State = core::Hma;
    using Params = py::Params<usize>;
    // Unlike WmaClass, this table publishes the period but no current value. A Getter takes the
    // address of a State member, so renaming that member in core::Hma stops this from compiling,
    // while the Python name in quotes stays the same.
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
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(SmmaClass)

struct TrimaClass {
    using State = core::Trima;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TRIMA(period)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(TrimaClass)

struct RsiClass {
    using State = core::Rsi;
    using Params = py::Params<usize>;
    // The default sits in the signature text and not in Params, so RSI() stands for RSI(14). The
    // averages above name a period without a default, so their callers have to pass one.
    static constexpr Options options{
        .signature = "RSI(period=14)",
        .fast = Fast::Kernel,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(RsiClass)

}  // namespace brenzo::py
