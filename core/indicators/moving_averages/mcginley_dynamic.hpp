// McGinley dynamic: an average whose speed adapts to the ratio of the input to
// the average, seeded with the plain mean of the first n inputs (their value
// where they are equal). An input equal to the average leaves it as it is.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct McGinleyDynamic {
    std::optional<double> md;
    std::size_t seed_count = 0;
    std::size_t period_ = 1;
    double seed_sum = 0.0;
    double seed_level = 0.0;  // the seed's inputs while all are equal, else NaN

    static Result<McGinleyDynamic> create(std::size_t period);
    std::optional<double> update(double x);
    void reset() {
        md.reset();
        seed_count = 0;
        seed_sum = 0.0;
        seed_level = 0.0;
    }
    bool is_ready() const { return md.has_value(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
