// Python classes of the bands and channels.
#include "core/indicators/bollinger.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct BollingerBandsClass {
    using State = core::BollingerBands;
    static constexpr const char* signature = "BollingerBands(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr std::size_t batch_width = 4;
    static constexpr const char* update_doc = "Returns `(upper, middle, lower, stddev)` or `None` during warmup.";
    static constexpr const char* batch_doc = "Batch returns shape `(n, 4)` columns `[upper, middle, lower, stddev]`.";
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"multiplier", &State::multiplier},
    };
};
BRENZO_CLASS(BollingerBandsClass)

struct BollingerBandwidthClass {
    using State = core::BollingerReading;
    static constexpr const char* signature = "BollingerBandwidth(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static core::Result<State> create(std::size_t period, double multiplier) {
        return State::create(State::Kind::Bandwidth, period, multiplier);
    }
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{
        Getter{"period", &State::period},
        Getter{"multiplier", &State::multiplier},
        Getter{"value", &State::value},
    };
};
BRENZO_CLASS(BollingerBandwidthClass)

struct PercentBClass {
    using State = core::BollingerReading;
    static constexpr const char* signature = "PercentB(period=20, multiplier=2.0)";
    using Params = py::Params<usize, f64>;
    static core::Result<State> create(std::size_t period, double multiplier) {
        return State::create(State::Kind::PercentB, period, multiplier);
    }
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
    static constexpr std::size_t batch_width = 5;
    static constexpr const char* update_doc = "Returns `(upper_outer, upper_inner, middle, lower_inner, lower_outer)`.";
    static constexpr const char* batch_doc =
        "Returns shape `(n, 5)` columns\n`[upper_outer, upper_inner, middle, lower_inner, lower_outer]`.";
};
BRENZO_CLASS(DoubleBollingerClass)

}  // namespace brenzo::py
