// Breadth thrust: the exponential average over `period` ticks of the
// advancing share A / (A + D) (0 when there is neither).
#pragma once
#include <cstddef>
#include <optional>

#include "core/inputs/cross_section.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct BreadthThrust {
    ExponentialAverage average;

    static Result<BreadthThrust> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return BreadthThrust{ExponentialAverage(period)};
    }
    static double advancing_share(const CrossSection& x) {
        const std::size_t total = x.advancers + x.decliners;
        return as_float(x.advancers) / as_float(total == 0 ? 1 : total);
    }
    std::optional<double> update(const CrossSection& x) { return average.step(advancing_share(x)); }
    void reset() { average.reset(); }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return average.period; }
};

}  // namespace brenzo::core
