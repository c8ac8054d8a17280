// SAMPLEENT: sample entropy of the last `period` values, -ln(A / B) over the
// pairs of templates of m values that match within r_factor standard
// deviations (B) and still match extended by one value (A).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct SampleEntropy {
    std::optional<double> last;
    Ring<double> ring;
    std::unique_ptr<double[]> scratch;  // the window oldest first, per answer
    std::size_t period = 3;
    std::size_t m = 1;
    double r_factor = 0.2;

    static Result<SampleEntropy> create(std::size_t period, std::size_t m, double r_factor);
    std::optional<double> update(double x);
    void reset() {
        last.reset();
        ring.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, std::size_t, double> params() const { return {period, m, r_factor}; }
    std::optional<double> value() const { return last; }

private:
    double readout();
};

}  // namespace brenzo::core
