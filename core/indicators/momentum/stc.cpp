#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/stc.hpp"

#include <limits>

namespace brenzo::core {

namespace {
// A flat window answers `held`, the pass's previous raw stochastic, which is
// then kept; otherwise the new one is stored there. A window whose values lie
// no more than `flat` apart differs by rounding only and is flat.
double stochastic(const Ring<double>& w, double v, double& held, double flat) {
    double hi = -std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = w[i];
        if (x > hi) hi = x;
        if (x < lo) lo = x;
    }
    if (hi - lo > flat) held = ((v - lo) * 100.0) / (hi - lo);
    return held;
}

// The first-pass values at the top of their window are 100 up to the
// rounding of (range * 100) / range, and the smoothing rounds once more: a
// second-pass window of values within this of each other is flat.
constexpr double PASS_ROUNDING = 100.0 * (16.0 * 0x1p-52);

double smooth(double k, const std::optional<double>& prev, double factor) {
    if (!prev) return k;
    return (k - *prev) * factor + *prev;
}

void push(Ring<double>& w, double v) {
    if (w.full()) w.pop_front();
    w.push_back(v);
}
}  // namespace

Result<Stc> Stc::create(std::size_t fast, std::size_t slow, std::size_t schaff_period, double factor) {
    if (Status e = check_periods(fast, slow, schaff_period)) return *e;
    if (fast >= slow) return CoreError::invalid_period("STC fast period must be strictly less than slow");
    if (!is_finite(factor) || !(factor > 0.0) || factor > 1.0)
        return CoreError::invalid_period("STC factor must be a finite value in (0, 1]");
    if (Status e = check_window_limits(fast, slow, schaff_period)) return *e;
    Ring<double> m(schaff_period);
    Ring<double> p(schaff_period);
    return Stc{std::nullopt,
               std::nullopt,
               0.0,
               0.0,
               std::move(m),
               std::move(p),
               ExponentialAverage(fast),
               ExponentialAverage(slow),
               fast,
               slow,
               schaff_period,
               factor};
}

std::optional<double> Stc::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    fast_avg.step(x);
    const std::optional<double> s = slow_avg.step(x);
    if (!s) return std::nullopt;
    // fast < slow: the fast average is seeded whenever the slow one is.
    const double m = fast_avg.value - *s;
    push(macd_window, m);
    if (!macd_window.full()) return std::nullopt;
    const double k = smooth(stochastic(macd_window, m, first_raw, 0.0), first_pass, factor);
    first_pass = k;
    push(pass_window, k);
    if (!pass_window.full()) return std::nullopt;
    const double d = smooth(stochastic(pass_window, k, second_raw, PASS_ROUNDING), second_pass, factor);
    second_pass = d;
    return d < 0.0 ? 0.0 : (d > 100.0 ? 100.0 : d);
}

void Stc::reset() {
    first_pass.reset();
    second_pass.reset();
    first_raw = 0.0;
    second_raw = 0.0;
    macd_window.clear();
    pass_window.clear();
    fast_avg.reset();
    slow_avg.reset();
}

}  // namespace brenzo::core
