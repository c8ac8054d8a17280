// StochasticCCI: the stochastic of the CCI over its window.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/blocks/zero_spread.hpp"
#include "core/indicators/oscillators/cci.hpp"

namespace brenzo::core {

// Stochastic of the CCI over its own last `period` values. A quiet window
// of at least 3 typical prices (their range within QUIET of their largest
// magnitude: a few ticks at a price of thousands) has a mean deviation so
// small that the rounding the CCI's running sum kept of the motion before (a
// few units of 2^-53 of the price, until its next re-sum) moves the CCI in
// its tenth digit, and the stochastic's extremes with it: its CCI is taken
// about the window summed again, the same after any history. Screened by
// the newest typical price against the running mean (within 2 QUIET of it
// in a quiet window).
struct StochasticCci {
    static constexpr double QUIET = 0x1p-16;

    // The last CCI values: filled from slot 0, then each new one takes the
    // oldest's slot, so the scan for the extremes runs over two plain spans,
    // oldest first.
    struct Values {
        std::vector<double> slots;
        std::size_t head = 0;  // the oldest, once full
        std::size_t count = 0;

        Values() = default;
        explicit Values(std::size_t n) : slots(n, 0.0) {}
        bool full() const { return count == slots.size(); }
        void push(double v) {
            if (count < slots.size()) {
                slots[count++] = v;
                return;
            }
            slots[head] = v;
            if (++head == slots.size()) head = 0;
        }
        void clear() {
            head = 0;
            count = 0;
        }
    };

    CciState cci;
    Values values;
    std::size_t period = 14;
    double count = 14.0;  // the period as a double, for the screen
    double screen = 2.0 * QUIET * 14.0;  // (2 QUIET) count, the screen's share

    static Result<StochasticCci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        const double count = static_cast<double>(period);
        return StochasticCci{std::move(r).value(), Values(period), period, count, (2.0 * QUIET) * count};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        std::optional<double> cv = cci_step(cci, c);
        if (!cv) return std::nullopt;
        const double tp = cci.tp_ring.back();
        if (std::fabs(tp * count - cci.sum) <= screen * std::fabs(tp)) [[unlikely]]
            cv = quiet_cci(*cv);
        values.push(*cv);
        if (!values.full()) return std::nullopt;
        double hi = -std::numeric_limits<double>::max();
        double lo = std::numeric_limits<double>::max();
        const double* w = values.slots.data();
        auto scan = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const double v = w[i];
                if (v > hi) hi = v;
                if (v < lo) lo = v;
            }
        };
        scan(values.head, values.count);
        scan(0, values.head);
        if (hi - lo == 0.0) return 50.0;
        return ((*cv - lo) / (hi - lo)) * 100.0;
    }
    // The CCI of a full window that passed the screen: where it is quiet,
    // about its mean summed again, oldest first; a window of equal typical
    // prices or of two keeps the step's answer, which is its window's
    // already.
    [[gnu::cold, gnu::noinline]] double quiet_cci(double cv) const {
        const std::size_t n = cci.period;
        const Ring<double>& w = cci.tp_ring;
        if (n < 3 || cci.watch.flat(n) || cci.pair.holds_two(n)) return cv;
        const ValueRange r = value_range(w);
        const double top = std::fabs(r.lo) > std::fabs(r.hi) ? std::fabs(r.lo) : std::fabs(r.hi);
        if (!(r.hi - r.lo <= QUIET * top)) return cv;
        double sum = -0.0;
        for (std::size_t i = 0; i < n; ++i) sum = sum + w[i];
        const double nf = static_cast<double>(n);
        const double mean = sum / nf;
        double dev = -0.0;
        for (std::size_t i = 0; i < n; ++i) dev = dev + std::fabs(w[i] - mean);
        const double md = dev / nf;
        if (md == 0.0) return 0.0;
        return (w.back() - mean) / (md * cci.scale);
    }
    void reset() {
        cci.reset();
        values.clear();
    }
    bool is_ready() const { return values.full(); }
    std::size_t warmup_period() const { return 2 * period - 1; }
};

}  // namespace brenzo::core
