// Vortex: sums of the vortex movements and the true range over the last
// period transitions. The sums are plain running sums, never recomputed; a
// sum whose entries in the window are all zero (its newest zero entries in a
// row are the whole window) is exactly zero, whatever rounding the running
// sum has kept.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Vortex {
    struct Entry {
        double vm_plus;
        double vm_minus;
        double tr;
    };
    std::optional<Candle> prev;
    std::optional<std::array<double, 2>> last;
    Ring<Entry> window;
    std::size_t n = 14;
    double sum_plus = 0.0;
    double sum_minus = 0.0;
    double sum_tr = 0.0;
    std::size_t plus_idle = 0;  // each sum's newest zero entries in a row (at most n)
    std::size_t minus_idle = 0;
    std::size_t tr_idle = 0;

    static Result<Vortex> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        Vortex v;
        v.window = Ring<Entry>(period);
        v.n = period;
        return v;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        if (!prev) {
            prev = c;
            return std::nullopt;
        }
        const Candle p = *prev;
        prev = c;
        if (window.full()) {
            const Entry old = window.pop_front();
            sum_plus = sum_plus - old.vm_plus;
            sum_minus = sum_minus - old.vm_minus;
            sum_tr = sum_tr - old.tr;
        }
        const Entry e{std::fabs(c.high - p.low), std::fabs(c.low - p.high), true_range(c.high, c.low, p.close)};
        window.push_back(e);
        sum_plus = sum_plus + e.vm_plus;
        sum_minus = sum_minus + e.vm_minus;
        sum_tr = e.tr + sum_tr;
        plus_idle = zero_run(plus_idle, !(e.vm_plus > 0.0), n);
        minus_idle = zero_run(minus_idle, !(e.vm_minus > 0.0), n);
        tr_idle = zero_run(tr_idle, !(e.tr > 0.0), n);
        if (!window.full()) return std::nullopt;
        if (tr_idle >= n || sum_tr == 0.0)
            last = std::array<double, 2>{0.0, 0.0};
        else
            last = std::array<double, 2>{(plus_idle < n ? sum_plus : 0.0) / sum_tr,
                                         (minus_idle < n ? sum_minus : 0.0) / sum_tr};
        return last;
    }
    void reset() {
        prev.reset();
        last.reset();
        window.clear();
        sum_plus = sum_minus = sum_tr = 0.0;
        plus_idle = minus_idle = tr_idle = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
