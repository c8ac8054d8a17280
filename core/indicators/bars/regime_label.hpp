// The volatility regime of a positive price stream: the sample deviation of
// the last `vol_period` log returns against the quartiles of its own last
// `lookback` values: -1 below the lower quartile, +1 above the upper one, 0
// between (both comparisons strict). A window of equal returns has the
// deviation 0.0, told by the run of equal returns ending with the newest: the
// sums kept about an anchor of earlier returns need not cancel exactly. Returns
// equal as decimals (a rise r and the fall back, -r, made from the same two
// prices) come out a few units of rounding apart: a deviation, or a
// difference of deviations, within that bound is none.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/sorted_window.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/numeric.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The returns window with its sums about an anchor K: S1 = sum(r - K) and
// S2 = sum((r - K)^2), re-centred on the window mean every `n` pushes (from
// the push that first fills it), on a fixed schedule and nothing else.
struct ReturnSums {
    Ring<double> window;
    double anchor = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    std::size_t pushes = 0;
    bool anchored = false;

    ReturnSums() = default;
    explicit ReturnSums(std::size_t n) : window(n) {}

    void push(double r) {
        if (window.full()) {
            const double o = window.pop_front() - anchor;
            s1 = s1 - o;
            s2 = s2 - o * o;
        }
        window.push_back(r);
        if (!anchored) {
            anchor = r;
            anchored = true;
        }
        const double d = r - anchor;
        s1 = d + s1;
        s2 = d * d + s2;
        if (++pushes == window.capacity()) rebuild();
    }
    void rebuild() {
        const std::size_t m = window.size();
        double sum = 0.0;
        for (std::size_t i = 0; i < m; ++i) sum = sum + window[i];
        anchor = sum / static_cast<double>(m);
        double a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            const double e = window[i] - anchor;
            a = a + e;
            b = b + e * e;
        }
        s1 = a;
        s2 = b;
        pushes = 0;
    }
    void reset() {
        window.clear();
        anchor = s1 = s2 = 0.0;
        pushes = 0;
        anchored = false;
    }
};

struct RegimeLabel {
    std::optional<double> prev;
    std::optional<double> last;
    ReturnSums returns;       // the last vol_period log returns
    SeriesWatch equal;        // the run of equal returns ending with the newest
    SortedWindow history;     // the last lookback deviations

    static Result<RegimeLabel> create(std::size_t vol_period, std::size_t lookback) {
        if (vol_period < 2) return CoreError::invalid_period("regime label needs vol_period >= 2");
        if (vol_period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (lookback < 2) return CoreError::invalid_period("regime label needs lookback >= 2");
        if (lookback > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        RegimeLabel r;
        r.returns = ReturnSums(vol_period);
        r.history = SortedWindow(lookback);
        return r;
    }

    // Prices that are not finite and positive are ignored.
    std::optional<double> update(double p) {
        if (!is_finite(p) || !(p > 0.0)) return std::nullopt;
        if (!prev) {
            prev = p;
            return std::nullopt;
        }
        const double r = std::log(p / *prev);
        prev = p;
        returns.push(r);
        equal.value(r, returns.window.capacity());
        if (!returns.window.full()) return std::nullopt;
        double sigma = 0.0;
        const double n = static_cast<double>(returns.window.capacity());
        if (!equal.flat(returns.window.capacity())) {
            const double m = returns.s1 / n;
            const double v = std::fma(n, (-m) * m, returns.s2) / (n - 1.0);
            sigma = std::sqrt(v > 0.0 ? v : 0.0);
            if (return_deviation_may_be_zero(sigma)) [[unlikely]]
                if (window_is_level(returns.window, 0, magnitude())) sigma = 0.0;
        }
        history.push(sigma);
        if (!history.full()) return std::nullopt;
        const double q1 = interpolated_quantile(history.sorted(), 0.25);
        const double q3 = interpolated_quantile(history.sorted(), 0.75);
        // A deviation beyond a quartile by no more than rounding is between.
        last = sigma < q1 ? -1.0 : sigma > q3 ? 1.0 : 0.0;
        if (last != 0.0) [[unlikely]]
            if (sign_beyond(last < 0.0 ? q1 - sigma : sigma - q3, magnitude()) == 0.0) last = 0.0;
        return last;
    }

    // The magnitude of the returns, made from prices: 1 + |their mean|.
    double magnitude() const {
        return return_magnitude(returns.anchor + returns.s1 / static_cast<double>(returns.window.capacity()));
    }
    void reset() {
        prev.reset();
        last.reset();
        returns.reset();
        equal.reset();
        history.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return returns.window.capacity() + history.capacity(); }
    std::size_t vol_period() const { return returns.window.capacity(); }
    std::size_t lookback() const { return history.capacity(); }
};

}  // namespace brenzo::core
