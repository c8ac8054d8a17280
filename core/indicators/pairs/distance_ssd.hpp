// Sum of squared differences of two price paths rebased to 1 at the oldest
// of the last `period` pairs; 0.0 while that pair holds a zero price.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DistanceSsd {
    Ring<CoMomentPair> ring;

    static Result<DistanceSsd> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "distance SSD needs period >= 2")) return *e;
        return DistanceSsd{Ring<CoMomentPair>(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!is_finite(a) || !is_finite(b)) return std::nullopt;
        // A full window takes the pair in one step of the ring.
        if (ring.full()) [[likely]] {
            ring.replace_front({a, b});
        } else {
            ring.push_back({a, b});
            if (!ring.full()) return std::nullopt;
        }
        const double a0 = ring.front().a;
        const double b0 = ring.front().b;
        if (a0 == 0.0 || b0 == 0.0) return 0.0;
        // Oldest first, in two runs of slots without a wrap test a pair.
        double sum = -0.0;
        ring.each([&](const CoMomentPair& p) __attribute__((always_inline)) {
            const double d = p.a / a0 - p.b / b0;
            sum = sum + d * d;
        });
        return sum;
    }
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return ring.capacity(); }
    std::size_t period() const { return ring.capacity(); }
};

}  // namespace brenzo::core
