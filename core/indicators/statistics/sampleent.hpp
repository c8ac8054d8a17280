// SAMPLEENT: sample entropy of the last `period` values, -ln(A / B) over the
// pairs of templates of m values that match within r_factor standard
// deviations (B) and still match extended by one value (A).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>

#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SampleEntropy : AnsweringRingIndicator {
    std::unique_ptr<double[]> scratch;  // the window oldest first, per answer
    std::size_t m = 1;
    double r_factor = 0.2;

    static Result<SampleEntropy> create(std::size_t period, std::size_t m, double r_factor);
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return answer(readout());
    }
    std::tuple<std::size_t, std::size_t, double> params() const { return {period(), m, r_factor}; }

private:
    double readout();
};

}  // namespace brenzo::core
