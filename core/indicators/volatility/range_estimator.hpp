// The window shared by the range-based OHLC estimators: the per-bar terms of
// the last `period` candles with their running sum, re-summed exactly every
// `period` pushes, answered as sqrt(trading_periods) * sqrt(mean) * 100.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The Rogers-Satchell bar term: ln(h/c) ln(h/o) + ln(l/c) ln(l/o), the second
// product rounded first.
inline double rogers_satchell_term(double open, double high, double low, double close) {
    return std::fma(std::log(high / close), std::log(high / open), std::log(low / close) * std::log(low / open));
}

struct RangeWindow {
    std::optional<double> last;
    Ring<double> terms;
    std::size_t period = 1;
    std::size_t trading_periods = 1;
    double sum = 0.0;
    std::size_t pushes = 0;
    std::size_t nonzero = 0;  // terms in the ring that are not 0 (a NaN counts)

    // No upper bound on period: storage that cannot be had is a bad_alloc.
    static Result<RangeWindow> create(std::size_t period, std::size_t trading_periods) {
        if (Status e = check_periods(period, trading_periods)) return *e;
        if (Status e = check_window_limits(period)) return *e;
        RangeWindow w;
        w.terms = Ring<double>(period);
        w.period = period;
        w.trading_periods = trading_periods;
        return w;
    }

    // Pushes a term; answers the window's term sum once `period` are held:
    // exactly 0 where every term is (one-price bars), whatever the running
    // sum kept of the terms that have left.
    std::optional<double> push(double t) {
        bool stale = false;
        if (terms.full()) {
            const double old = terms.pop_front();
            sum = sum - old;
            nonzero -= old != 0.0;
            // A non-finite term leaves the sum NaN for good; subtracting
            // cannot undo it, so the window is summed again below.
            stale = !is_finite(old);
        }
        terms.push_back(t);
        sum = sum + t;
        nonzero += t != 0.0;
        if (++pushes == period) {
            resum();
            pushes = 0;
        } else if (stale) {
            resum();
        }
        if (!terms.full()) return std::nullopt;
        if (nonzero == 0) sum = 0.0;
        return sum;
    }
    void resum() {
        double s = 0.0;
        for (std::size_t i = 0; i < terms.size(); ++i) s = s + terms[i];
        sum = s;
    }
    double answer(double mean) {
        const double m = mean >= 0.0 ? mean : 0.0;  // negative or NaN counts as 0
        const double v = std::sqrt(static_cast<double>(trading_periods)) * std::sqrt(m) * 100.0;
        last = v;
        return v;
    }
    void reset() {
        last.reset();
        terms.clear();
        sum = 0.0;
        pushes = 0;
        nonzero = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {period, trading_periods}; }
};

}  // namespace brenzo::core
