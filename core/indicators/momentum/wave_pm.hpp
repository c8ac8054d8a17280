// WAVE_PM: the squared `length`-bar change against its own exponential
// average through 1 - exp(-q / 2v), smoothed and scaled to 0..100.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct WavePm {
    Ring<double> history;  // length + 1 accepted inputs
    ExponentialAverage power, score;
    std::size_t length_, smoothing_;

    static Result<WavePm> create(std::size_t length, std::size_t smoothing) {
        if (Status e = check_period(length)) return *e;
        if (Status e = check_period(smoothing)) return *e;
        // The extra slot keeps the value from exactly length bars ago at the front while the
        // newest is at the back.
        return WavePm{Ring<double>(length + 1), ExponentialAverage(length), ExponentialAverage(smoothing), length,
                      smoothing};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (history.full()) {
            history.replace_front(x);
        } else {
            history.push_back(x);
            // With length 3 the first three inputs only fill the window; the fourth gives the
            // first change, against the first input.
            if (history.size() <= length_) return std::nullopt;
        }
        const double delta = x - history.front();
        const double q = delta * delta;
        // A change whose square overflows is kept out of both averages, though the input already
        // stands in the history.
        if (!is_finite(q)) return std::nullopt;
        std::optional<double> v = power.step(q);
        if (!v) return std::nullopt;
        // An average power of zero would divide by zero, so it scores 0. Otherwise q = 4 against v
        // = 2 gives 1 - exp(-1), about 0.632.
        const double r = *v > 0.0 ? 1.0 - std::exp(-q / (*v + *v)) : 0.0;
        if (!is_finite(r)) return std::nullopt;
        std::optional<double> s = score.step(r);
        if (!s) return std::nullopt;
        return *s * 100.0;
    }
    void reset() {
        history.clear();
        power.reset();
        score.reset();
    }
    bool is_ready() const { return score.seeded; }
    // For length 3 and smoothing 2: the first change comes at bar 4, power seeds on its third at
    // bar 6, score on its second at bar 7, and 2 + 6 - 1 = 7.
    std::size_t warmup_period() const { return smoothing_ + 2 * length_ - 1; }
    std::size_t length() const { return length_; }
    std::size_t smoothing() const { return smoothing_; }
};

}  // namespace brenzo::core
