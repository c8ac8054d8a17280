#include "core/indicators/momentum/macd.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

void write_row(double* out, std::size_t i, const MacdTriple& t) {
    out[3 * i] = t[0];
    out[3 * i + 1] = t[1];
    out[3 * i + 2] = t[2];
}

void write_nan_row(double* out, std::size_t i) {
    out[3 * i] = NO_VALUE;
    out[3 * i + 1] = NO_VALUE;
    out[3 * i + 2] = NO_VALUE;
}

// Coefficients in the order the bodies take them, with the tolerances of
// the averages settled on a halt.
std::array<double, 8> coefficients(const MacdState& s) {
    return {s.fast.alpha,
            s.fast.one_minus_alpha,
            s.slow.alpha,
            s.slow.one_minus_alpha,
            s.signal.alpha,
            s.signal.one_minus_alpha,
            settle_tolerance(s.fast.period),
            settle_tolerance(s.slow.period)};
}

}  // namespace

Result<MacdState> MacdState::create(std::size_t fast, std::size_t slow, std::size_t signal) {
    if (Status e = check_periods(fast, slow, signal)) return *e;
    if (fast >= slow) return CoreError::invalid_period("fast period must be strictly less than slow period");
    if (fast > MAX_PERIOD || slow > MAX_PERIOD || signal > MAX_PERIOD)
        return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    MacdState s;
    s.fast = ExponentialAverage(fast);
    s.slow = ExponentialAverage(slow);
    s.signal = ExponentialAverage(signal);
    s.fast_period = fast;
    s.slow_period = slow;
    s.signal_period = signal;
    return s;
}

Result<MacdState> MacdState::create_fix(std::size_t signal) {
    if (signal == 0) return CoreError::period_zero();
    if (signal > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    MacdState s;
    s.fast = ExponentialAverage(12);
    s.fast.alpha = 0.15;
    s.fast.one_minus_alpha = 0.85;
    s.slow = ExponentialAverage(26);
    s.slow.alpha = 0.075;
    s.slow.one_minus_alpha = 0.925;
    s.signal = ExponentialAverage(signal);
    s.fast_period = 12;
    s.slow_period = 26;
    s.signal_period = signal;
    return s;
}

std::optional<MacdTriple> macd_step_finite(MacdState& s, double x) {
    const bool halt = s.halt.take(x);
    std::optional<double> f = s.fast.step(x);
    std::optional<double> sl = s.slow.step(x);
    if (!f || !sl) return std::nullopt;
    const double m = halt && pair_settled(x, *f, s.fast.period, *sl, s.slow.period) ? 0.0 : *f - *sl;
    if (!is_finite(m)) return std::nullopt;
    std::optional<double> g = s.signal.step(m);
    if (!g) return std::nullopt;
    const MacdTriple t{m, *g, m - *g};
    s.last = t;
    return t;
}

std::optional<MacdTriple> MacdState::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    return macd_step_finite(*this, x);
}

void MacdState::reset() {
    last.reset();
    fast.reset();
    slow.reset();
    signal.reset();
    halt.reset();
}

void MacdState::batch(const double* in, std::size_t n, double* out, std::size_t out_len) {
    batch_macd(*this, in, n, out, out_len);
}

void MacdState::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_len) {
    macd_fast_kernel(*this, in, n, out, out_len);
}

// The exact road of MACD (form 2: rows of three) or of its histogram (form 3:
// one value a row).
void macd_road(MacdState& s, int form, const double* in, std::size_t n, double* out) {
    average_pair_road(
        s.fast, s.slow, &s.signal, s.halt, form, in, n, out,
        [&](double line, double g) { s.last = MacdTriple{line, g, line - g}; },
        [&](std::size_t i) {
            const std::optional<MacdTriple> t = s.update(in[i]);
            if (form == 3) out[i] = t ? (*t)[2] : NO_VALUE;
            else if (t) write_row(out, i, *t);
            else write_nan_row(out, i);
        });
}

// Rows through the step until the three averages are seeded; then blocks of
// the exact kernel, each judged in its own pass, at any column and state
// (faster than a whole-column routine with a bound pass of its own; MACDFIX
// alike).
void batch_macd(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len) {
    BRZ_ASSERT(n <= out_len / 3 && out_len == 3 * n, "batch_macd output must hold three values per input");
    macd_road(s, 2, in, n, out);
}

void macd_fast_kernel(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len) {
    BRZ_ASSERT(n <= out_len / 3 && out_len == 3 * n, "batch_macd output must hold three values per input");
    // The kernel judges the bound on its way; one that fails leaves only
    // scrap in the output, which the exact path then fills: no bound pass of
    // its own.
    const auto c = coefficients(s);
    double end[3];
    if (!(s.fresh() && n >= s.warmup_period() &&
          fast::macd_lookahead_bounded(in, n, s.fast_period, s.slow_period, s.signal_period, c.data(),
                                       FAST_INPUT_BOUND, out, end))) {
        batch_macd(s, in, n, out, out_len);
        return;
    }
    s.fast.value = end[0];
    s.slow.value = end[1];
    s.signal.value = end[2];
    s.fast.seeded = s.slow.seeded = s.signal.seeded = true;
    s.halt.previous = in[n - 1];
    s.last = MacdTriple{out[3 * (n - 1)], out[3 * (n - 1) + 1], out[3 * (n - 1) + 2]};
}

}  // namespace brenzo::core
