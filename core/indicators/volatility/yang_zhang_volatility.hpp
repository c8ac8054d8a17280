// Yang-Zhang volatility: overnight and open-to-close return variances and
// the mean Rogers-Satchell term, weighted by k.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/indicators/volatility/range_estimator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct YangZhangVolatility {
    std::optional<double> prev_close;
    std::optional<double> last;
    AnchoredMoments overnight;
    AnchoredMoments open_close;
    Ring<double> terms;
    std::size_t period = 2;
    std::size_t trading_periods = 1;
    double k = 0.0;
    double term_sum = 0.0;
    std::size_t nonzero_terms = 0;  // terms in the ring that are not 0 (a NaN counts)

    static Result<YangZhangVolatility> create(std::size_t period, std::size_t trading_periods) {
        if (Status e = check_periods(period, trading_periods)) return *e;
        if (period == 1) return CoreError::invalid_period("Yang-Zhang period must be >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        YangZhangVolatility y;
        y.overnight = AnchoredMoments(period);
        y.open_close = AnchoredMoments(period);
        y.terms = Ring<double>(period);
        y.period = period;
        y.trading_periods = trading_periods;
        const double n = static_cast<double>(period);
        y.k = 0.34 / ((1.0 + n) / (n - 1.0) + 1.34);
        return y;
    }

    std::optional<double> update(const Candle& c) {
        if (!prev_close) {
            prev_close = c.close;
            return std::nullopt;
        }
        const double ro = std::log(c.open / *prev_close);
        const double rc = std::log(c.close / c.open);
        const double t = rogers_satchell_term(c.open, c.high, c.low, c.close);
        prev_close = c.close;
        overnight.push(ro);
        open_close.push(rc);
        bool stale = false;
        if (terms.full()) {
            const double old = terms.pop_front();
            term_sum = term_sum - old;
            nonzero_terms -= old != 0.0;
            stale = !is_finite(old);
        }
        terms.push_back(t);
        term_sum = term_sum + t;
        nonzero_terms += t != 0.0;
        if (stale) {
            // Subtraction cannot take a non-finite term back out of the sum:
            // sum the ring again once such a term has left it.
            double s = 0.0;
            for (std::size_t i = 0; i < terms.size(); ++i) s = s + terms[i];
            term_sum = s;
        }
        if (!terms.full()) return std::nullopt;
        // Terms that are all 0 (one-price bars) sum to exactly 0, whatever
        // the running sum kept of the terms that have left.
        if (nonzero_terms == 0) term_sum = 0.0;
        const double n = static_cast<double>(period);
        const double so = sample_variance(overnight);
        const double sc = sample_variance(open_close);
        double m = term_sum / n;
        if (!(m >= 0.0)) m = 0.0;
        double s2 = (1.0 - k) * m + (sc * k + so);
        if (!(s2 >= 0.0)) s2 = 0.0;
        const double v = std::sqrt(static_cast<double>(trading_periods)) * std::sqrt(s2) * 100.0;
        last = v;
        return v;
    }
    void reset() {
        prev_close.reset();
        last.reset();
        overnight.reset();
        open_close.reset();
        terms.clear();
        term_sum = 0.0;
        nonzero_terms = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {period, trading_periods}; }
    double weight() const { return k; }
};

}  // namespace brenzo::core
