// Klinger volume oscillator: a signed volume force from the direction of
// high + low + close and the bar's range against the range accumulated while
// that direction holds, answered as the fast minus the slow exponential
// average of the force. A force that is not finite feeds neither average.
// Sums that differ by no more than their rounding bound are equal (a tie of
// prices on a decimal grid): the trend is kept.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/decimal_ties.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Kvo {
    double prev_range = 0.0;
    bool started = false;  // a bar has come (prev_range is its range)
    ExponentialAverage fast_average;
    ExponentialAverage slow_average;
    std::size_t fast = 34;
    std::size_t slow = 55;
    double prev_hlc = 0.0;
    double cumulative_range = 0.0;
    std::int8_t trend = 0;
    double prev_bound = 0.0;  // the rounding bound of prev_hlc

    static Result<Kvo> create(std::size_t fast, std::size_t slow) {
        if (Status e = check_periods(fast, slow)) return *e;
        if (fast >= slow) return CoreError::invalid_period("KVO needs fast < slow");
        if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Kvo{0.0, false, ExponentialAverage(fast), ExponentialAverage(slow), fast, slow};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return kvo_step(c.high, c.low, c.close, c.volume); }

    [[gnu::always_inline]] std::optional<double> kvo_step(double h, double l, double c, double v) {
        const double force = volume_force(h, l, c, v);
        if (!is_finite(force)) return std::nullopt;
        return averages(force);
    }
    // The bar's volume force; NO_VALUE on the first bar (a force that is not
    // finite feeds no average either).
    [[gnu::always_inline]] double volume_force(double h, double l, double c, double v) {
        const double range = h - l;
        const double hlc = (h + l) + c;
        const double last_range = std::exchange(prev_range, range);
        const bool first = !std::exchange(started, true);
        const double bound = candle_sum_bound(h, l, c, hlc);
        const double last_hlc = std::exchange(prev_hlc, hlc);
        const double last_bound = std::exchange(prev_bound, bound);
        if (first) return NO_VALUE;
        const std::int8_t t = rises_beyond(last_hlc, last_bound, hlc, bound)   ? 1
                              : falls_beyond(last_hlc, last_bound, hlc, bound) ? -1
                                                                                : trend;
        cumulative_range = t == trend && trend != 0 ? cumulative_range + range : last_range + range;
        trend = t;
        double force = 0.0;
        if (cumulative_range != 0.0) {
            double q = range / cumulative_range;
            q = q + -1.0;
            q = q + q;
            q = std::fabs(q);
            q = q * v;
            q = static_cast<double>(t) * q;
            force = q * 100.0;
        }
        return force;
    }
    // The two averages of a finite force: their difference once both are seeded.
    [[gnu::always_inline]] std::optional<double> averages(double force) {
        const std::optional<double> f = fast_average.step(force);
        const std::optional<double> s = slow_average.step(force);
        if (f && s) return *f - *s;
        return std::nullopt;
    }
    // Columns high, low, close, volume of equal length; stops at the first
    // invalid row with its error, after the rows before it. A block the
    // vector pass vouches for (valid rows) takes the steps alone, on a copy
    // of the state that stays in registers.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size(), out_len);
        const std::size_t n = out_len;
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            if (valid_hlcv_block(h + from, l + from, c + from, v + from, to - from)) {
                // The forces first, then the averages over them: the loop
                // of the averages' calls of fma keeps few values to save
                // around them.
                double force[BLOCK];
                Kvo t = *this;
                for (std::size_t i = from; i < to; ++i) {
                    force[i - from] = t.volume_force(h[i], l[i], c[i], v[i]);
                }
                ExponentialAverage fa = t.fast_average, sa = t.slow_average;
                for (std::size_t i = from; i < to; ++i) {
                    const double x = force[i - from];
                    double r = NO_VALUE;
                    // A force that is not finite (none) feeds neither average.
                    if (is_finite(x)) [[likely]] {
                        const std::optional<double> fv = fa.step(x);
                        const std::optional<double> sv = sa.step(x);
                        if (fv && sv) r = *fv - *sv;
                    }
                    out[i] = r;
                }
                t.fast_average = fa;
                t.slow_average = sa;
                *this = t;
                continue;
            }
            for (std::size_t i = from; i < to; ++i) {
                if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
                const std::optional<double> r = kvo_step(h[i], l[i], c[i], v[i]);
                out[i] = r ? *r : NO_VALUE;
            }
        }
        return std::nullopt;
    }
    void reset() {
        prev_range = 0.0;
        started = false;
        fast_average.reset();
        slow_average.reset();
        prev_hlc = 0.0;
        cumulative_range = 0.0;
        trend = 0;
        prev_bound = 0.0;
    }
    bool is_ready() const { return fast_average.seeded && slow_average.seeded; }
    std::size_t warmup_period() const { return slow + 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast, slow}; }
};

}  // namespace brenzo::core
