// Kase permission stochastic: the raw stochastic of the window, smoothed by
// one exponential average (the fast line) and again by a second (the slow
// line).
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/williams_r.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Places the close within the high-low range of the last `length` bars, then passes that
// percentage through two averages in series. Each stage runs only when the one before it gave a
// finite value, so the slow line starts last and decides readiness. The answer holds the fast line
// first, then the slow one.
struct KasePermissionStochastic {
    Ring<HighLow> window;
    ExponentialAverage fast_avg;
    ExponentialAverage slow_avg;
    std::size_t length = 9;
    std::size_t smooth = 3;

    static Result<KasePermissionStochastic> create(std::size_t length, std::size_t smooth) {
        if (Status e = check_period(length)) return *e;
        if (Status e = check_period(smooth)) return *e;
        return KasePermissionStochastic{Ring<HighLow>(length), ExponentialAverage(smooth),
                                        ExponentialAverage(smooth), length, smooth};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        if (window.full()) window.pop_front();
        window.push_back({c.high, c.low});
        if (!window.full()) return std::nullopt;
        const HighLow e = scan_high_low(window);
        // A high of 12, a low of 8 and a close of 11 give 75; a flat window takes the middle, 50,
        // instead of dividing by zero.
        const double raw = e.high > e.low ? ((c.close - e.low) * 100.0) / (e.high - e.low) : 50.0;
        // A non-finite value would stay in the recursive averages, so it stops here, though its
        // bar remains in the window.
        if (!is_finite(raw)) return std::nullopt;
        const std::optional<double> fast = fast_avg.step(raw);
        if (!fast || !is_finite(*fast)) return std::nullopt;
        const std::optional<double> slow = slow_avg.step(*fast);
        if (!slow) return std::nullopt;
        return std::array<double, 2>{*fast, *slow};
    }
    void reset() {
        window.clear();
        fast_avg.reset();
        slow_avg.reset();
    }
    bool is_ready() const { return slow_avg.seeded; }
    std::size_t warmup_period() const { return length + 2 * smooth - 2; }
};

}  // namespace brenzo::core
