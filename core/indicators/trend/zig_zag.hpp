// ZigZag: percent-reversal swings on the bar's high and low; answers the
// pivot confirmed on a bar, if any.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ZigZag {
    double threshold_ = 0.05;
    bool has_leg = false;
    double direction = 1.0;
    double extreme = 0.0;
    bool confirmed = false;

    static Result<ZigZag> create(double threshold) {
        if (!(is_finite(threshold) && threshold > 0.0 && threshold < 1.0))
            return CoreError::invalid_period("ZigZag threshold must be a finite fraction in (0, 1)");
        ZigZag z;
        z.threshold_ = threshold;
        return z;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double h, double l) {
        if (!has_leg) {
            has_leg = true;
            direction = 1.0;
            extreme = h;
            return std::nullopt;
        }
        const double e = extreme;
        if (direction > 0.0) {
            if (h > e) {
                extreme = h;
                return std::nullopt;
            }
            if (l <= (1.0 - threshold_) * e) {
                direction = -1.0;
                extreme = l;
                confirmed = true;
                return std::array<double, 2>{e, 1.0};
            }
            return std::nullopt;
        }
        if (l < e) {
            extreme = l;
            return std::nullopt;
        }
        if (h >= (threshold_ + 1.0) * e) {
            direction = 1.0;
            extreme = h;
            confirmed = true;
            return std::array<double, 2>{e, -1.0};
        }
        return std::nullopt;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        has_leg = false;
        direction = 1.0;
        extreme = 0.0;
        confirmed = false;
    }
    bool is_ready() const { return confirmed; }
    std::size_t warmup_period() const { return 2; }
    double threshold() const { return threshold_; }
};

}  // namespace brenzo::core
