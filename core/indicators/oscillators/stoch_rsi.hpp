// Stochastic RSI: where the latest RSI sits within the range of the last
// `stoch_period` RSI values.
#pragma once
#include <cstddef>
#include <limits>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct StochRsi {
    RsiState rsi;
    std::optional<double> last;
    Ring<double> window;
    std::size_t rsi_period = 14;
    std::size_t stoch_period = 14;
    // The most that rounding moves the RSI values of a window of steps
    // without change, relative to the largest: each such step moves the
    // ratio of the averages by at most 4 units of 2^-53 and each quotient
    // rounds by at most 3, so (4 (n - 1) + 6) units over n values; twice
    // that, rounded up, is 8 n units of 2^-53.
    double flat_factor = 0.0;

    // stoch_period has no upper limit: storage that cannot be had throws
    // std::bad_alloc.
    static Result<StochRsi> create(std::size_t rp, std::size_t sp) {
        if (Status e = check_periods(rp, sp)) return *e;
        auto r = rsi_new(rp);
        if (!r) return r.error();
        if (Status e = check_window_limits(sp)) return *e;
        StochRsi s;
        s.window = Ring<double>(sp);
        s.rsi = std::move(r).value();
        s.rsi_period = rp;
        s.stoch_period = sp;
        s.flat_factor = 4.0 * static_cast<double>(sp) * 0x1p-52;
        return s;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(*r);
        if (!window.full()) return std::nullopt;
        double hi = -std::numeric_limits<double>::infinity();
        double lo = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < window.size(); ++i) {
            const double v = window[i];
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
        // A range within the RSI's own rounding over the window is no range:
        // a step without change keeps the exact RSI, yet may move the computed
        // one by a few units in the last place. (A window of NaN values only
        // leaves hi - lo at -infinity and keeps its NaN answer.)
        const double range = hi - lo;
        const bool flat = range <= hi * flat_factor && range >= 0.0;
        last = flat ? 50.0 : ((*r - lo) * 100.0) / range;
        return last;
    }
    void reset() {
        rsi.reset();
        window.clear();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    // Cannot wrap: rsi_period <= MAX_PERIOD and a ring near SIZE_MAX entries
    // is never allocated.
    std::size_t warmup_period() const { return rsi_period + stoch_period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {rsi_period, stoch_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
