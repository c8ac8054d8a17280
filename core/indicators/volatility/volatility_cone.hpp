// Volatility cone: the current rolling volatility of the closes with the
// minimum, median, maximum and percentile rank of its recent history.
//
// The rank compares the volatilities as the exact data give them: closes
// that alternate between two prices (r1, r2, r1 ... against r2, r1, r2 ...,
// r2 = -r1 in exact arithmetic) or a pattern that repeats give windows of one
// exact volatility, whose computed volatilities differ in their last places
// (a return is only within 2^-53 of its exact value, however small it is).
// So beside each return its exact rounding error is taken (the quotient's,
// known from an exact product), and the rank is counted on the volatilities
// of the returns so corrected, volatilities within the rounding bound of
// those counting as equal. The answer's volatility, minimum, median and
// maximum are the definition's own.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "core/blocks/exact_arithmetic.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The values of x[0 .. n) at or below `bound` (a count in any order is the
// same count), eight compares a step.
inline std::size_t count_at_most(const double* x, std::size_t n, double bound) {
    std::size_t k = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        const double* y = x + i;
        k += y[0] <= bound;
        k += y[1] <= bound;
        k += y[2] <= bound;
        k += y[3] <= bound;
        k += y[4] <= bound;
        k += y[5] <= bound;
        k += y[6] <= bound;
        k += y[7] <= bound;
    }
    for (; i < n; ++i) k += x[i] <= bound;
    return k;
}

struct VolConeState {
    using Answer = std::array<double, 5>;  // volatility, minimum, median, maximum, percentile
    PriceReturns closes;
    std::optional<Answer> last;
    AnchoredMoments returns;
    SortedWindow history;
    AnchoredMoments corrected;     // the returns corrected by their rounding error
    std::vector<double> ranked;    // their volatilities, the newest at ranked_next - 1 (cyclic)
    std::size_t ranked_next = 0;
    std::size_t window = 2;
    std::size_t lookback = 2;

    // No upper bound on either window: storage that cannot be had is a
    // bad_alloc (or length_error) for the caller.
    static Result<VolConeState> create(std::size_t window, std::size_t lookback) {
        if (Status e = check_periods(window, lookback)) return *e;
        if (window < 2 || lookback < 2)
            return CoreError::invalid_period("volatility cone window and lookback must both be >= 2");
        if (Status e = check_window_limits(window, lookback)) return *e;
        VolConeState s;
        s.returns = AnchoredMoments(window);
        s.history = SortedWindow(lookback);
        s.corrected = AnchoredMoments(window);
        s.ranked.reserve(lookback);
        s.window = window;
        s.lookback = lookback;
        return s;
    }

    // A close <= 0 answers the last answer again and changes nothing (the
    // candles come checked finite).
    [[gnu::flatten]] std::optional<Answer> step(double x) {
        if (x <= 0.0) return last;
        const std::optional<double> p = closes.prev;
        const std::optional<double> r = closes.next(x);
        if (!r) return std::nullopt;
        returns.push(*r);
        corrected.push(*r + quotient_error(x, *p));
        if (!returns.full()) return std::nullopt;
        const double v = std::sqrt(sample_variance(returns));
        const double w = std::sqrt(sample_variance(corrected));
        const double tie = w + 2.0 * volatility_bound(corrected, w);
        history.push(v);
        if (ranked.size() < lookback) {
            ranked.push_back(w);
        } else {
            ranked[ranked_next] = w;
        }
        ranked_next = ranked_next + 1 == lookback ? 0 : ranked_next + 1;
        if (!history.full()) return std::nullopt;
        const std::size_t L = lookback;
        const auto s = history.sorted();
        const double median = L % 2 == 1 ? s[L / 2] : midpoint(s[L / 2 - 1], s[L / 2]);
        const std::size_t k = count_at_most(ranked.data(), ranked.size(), tie);
        const double pct = (static_cast<double>(k) / static_cast<double>(L)) * 100.0;
        last = Answer{v, s[0], median, s[L - 1], pct};
        return last;
    }
    // ln(x / p) - ln(q) for the rounded quotient q = x / p, to first order
    // the quotient's relative error (x - q p) / x, the remainder taken
    // exactly. Where a price or the quotient lies beyond 2^900 or below
    // 2^-900, whose exact product could leave the normal range, none is taken.
    static double quotient_error(double x, double p) {
        const double q = x / p;
        const auto inside = [](double y) { return y < 0x1p900 && y > 0x1p-900; };
        if (!(inside(x) && inside(p) && inside(q))) return 0.0;
        const exact::Pair qp = exact::two_product(q, p);
        return ((x - qp.hi) - qp.lo) / x;
    }

    // The rounding bound of the volatility w of a full window of corrected
    // returns. Each is within about u |r| of the exact return of its prices
    // (u = 2^-53: the logarithm, the correction's addition), moving a sample
    // deviation by at most sqrt(n / (n - 1)) <= 2 times that, |r| taken at
    // most |K| + sqrt(S2 / n). And the running sums, since their last exact
    // rebuild (at most n pushes, two steps each on S1 and S2), carry up to
    // 2n u S2max on S2 and, through the mean, about 4n u S2max more (S2max
    // the largest S2 since that rebuild, as the sums' watch keeps it), the
    // rebuild and the formula a few u S2: the variance within
    // e = 8 (n + 1) u S2max / (n - 1), and w within e / max(w, sqrt(e))
    // (nothing when e is 0). The bounds of two volatilities that close are
    // alike, so two of them tie within twice the bound of one.
    static double volatility_bound(const AnchoredMoments& m, double w) {
        constexpr double u = 0x1p-53;
        const double n = static_cast<double>(m.period());
        const double rms = std::fabs(m.anchor) + std::sqrt(m.s2 / n);
        const double watched = m.watch.floor / (n * AnchoredMoments::tolerance);
        const double s2max = watched > m.s2 ? watched : m.s2;
        const double e = 8.0 * (n + 1.0) * u * s2max / (n + -1.0);
        const double root = std::sqrt(e);
        const double sums = e > 0.0 ? e / (w > root ? w : root) : 0.0;
        return 4.0 * u * rms + sums;
    }
    std::optional<Answer> update(const Candle& c) { return step(c.close); }
    void reset() {
        closes.reset();
        last.reset();
        returns.reset();
        history.reset();
        corrected.reset();
        ranked.clear();
        ranked_next = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return window + lookback; }
    std::tuple<std::size_t, std::size_t> windows() const { return {window, lookback}; }
};

}  // namespace brenzo::core
