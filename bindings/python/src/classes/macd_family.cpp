// Python classes of the rate-of-change and moving-average oscillators.
#include "core/indicators/macd.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
constexpr const char* MACD_UPDATE_DOC = "Returns `(macd, signal, histogram)` or `None` during warmup.";
constexpr const char* MACD_BATCH_DOC =
    "Batch over a series of closes. Returns a 2D array of shape `(n, 3)`\n"
    "with columns `[macd, signal, histogram]`. Warmup rows are NaN.";
}  // namespace

struct MacdClass {
    using State = core::MacdState;
    static constexpr const char* signature = "MACD(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr std::size_t batch_width = 3;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* update_doc = MACD_UPDATE_DOC;
    static constexpr const char* batch_doc = MACD_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(MacdClass)

struct MacdFixClass {
    using State = core::MacdState;
    static constexpr const char* signature = "MACDFIX(signal=9)";
    using Params = py::Params<usize>;
    static core::Result<State> create(std::size_t signal) { return State::create_fix(signal); }
    static constexpr std::size_t batch_width = 3;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* update_doc = MACD_UPDATE_DOC;
    static constexpr const char* batch_doc = MACD_BATCH_DOC;
    static constexpr const char* batch_fast_doc =
        "Opt-in fast batch, shape `(n, 3)` like `batch`; each value agrees with\n"
        "`batch` to within a few units in the last place.";
    static constexpr auto getters =
        std::tuple{Getter{"signal_period", [](const State& s) { return s.signal_period; }}};
};
BRENZO_CLASS(MacdFixClass)

struct MacdHistogramClass {
    using State = core::MacdHistogram;
    static constexpr const char* signature = "MacdHistogram(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(MacdHistogramClass)

}  // namespace brenzo::py
