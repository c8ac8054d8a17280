// Jurik-style adaptive moving average: an exponential pre-filter and two
// smoothed correction terms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

// Carries the filter's factors, fixed by create, beside the running terms that update moves. The
// optional value is both the last answer and the mark that a first input has been taken.
struct Jma {
    std::optional<double> value;
    std::size_t period = 14;
    double phase = 0.0;
    double beta = 0.0;
    double alpha = 0.0;
    double phase_ratio = 1.5;
    double ma1 = 0.0;
    double det0 = 0.0;
    double det1 = 0.0;
    std::uint32_t power = 2;

    static Result<Jma> create(std::size_t period, double phase, std::uint32_t power);
    std::optional<double> update(double x);
    // The correction terms must be zeroed here, since the first update sets just ma1 and value.
    void reset() {
        value.reset();
        ma1 = det0 = det1 = 0.0;
    }
    bool is_ready() const { return value.has_value(); }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
