#include "core/indicators/moving_averages/kama.hpp"

#include <cmath>
#include <limits>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> kama_step(KamaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) s.recent.pop_front();
    s.recent.push_back(x);
    if (!s.recent.full()) return std::nullopt;
    const Ring<double>& r = s.recent;
    double volatility = -0.0;
    for (std::size_t i = 1; i <= s.er_period; ++i) volatility = volatility + std::fabs(r[i] - r[i - 1]);
    const double er = volatility == 0.0 ? 0.0 : std::fabs(x - r[0]) / volatility;
    const double sc = (s.fast_sc - s.slow_sc) * er + s.slow_sc;
    const double sq = sc * sc;
    const double prev = s.value ? *s.value : r[0];
    const double v = sq * (x - prev) + prev;
    s.value = v;
    return v;
}

Result<Kama> Kama::create(std::size_t er_period, std::size_t fast, std::size_t slow) {
    if (Status e = check_periods(er_period, fast, slow)) return *e;
    if (fast >= slow) return CoreError::invalid_period("KAMA fast period must be strictly less than slow");
    // The window holds er_period + 1 values: that count must not wrap.
    if (er_period == std::numeric_limits<std::size_t>::max())
        return CoreError::invalid_period("KAMA er_period is too large");
    if (Status e = check_window_limits(er_period)) return *e;
    Kama k;
    k.state.recent = Ring<double>(er_period + 1);
    k.state.er_period = er_period;
    k.state.fast_sc = 2.0 / (static_cast<double>(fast) + 1.0);
    k.state.slow_sc = 2.0 / (static_cast<double>(slow) + 1.0);
    return k;
}

// Steps until the first value, and while a row's window reaches back before
// the column or over a skipped input; then blocks on the exact kernel, each
// judged in its own pass and, where it fails, taken by the step. An average
// that is not finite stays so: the step takes the rest. Values and state are
// those of the step row by row. The judged blocks read the column in place
// (no copy) and keep the branches out of the steady rows.
void Kama::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t m = state.er_period;
    std::size_t clean = 0;  // finite rows in a row just before the next row
    const double span = state.fast_sc - state.slow_sc;
    judged_road(
        n,
        [&](std::size_t) {
            if (!state.value || clean < m) return RoadAt::step;
            return is_finite(*state.value) ? RoadAt::kernel : RoadAt::rest;
        },
        [&](std::size_t i) {
            double v = *state.value;
            const std::size_t done = fast::kama_judged(in + i, n - i, m, span, state.slow_sc, &v, out + i);
            if (done) {
                const std::size_t end = i + done;
                const std::size_t keep = done < m + 1 ? done : m + 1;
                if (keep == m + 1) state.recent.clear();
                for (std::size_t j = end - keep; j < end; ++j) {
                    if (state.recent.full()) state.recent.pop_front();
                    state.recent.push_back(in[j]);
                }
                state.value = v;
                clean += done;
            }
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const std::optional<double> v = kama_step(state, in[i]);
                out[i] = v ? *v : NO_VALUE;
                clean = is_finite(in[i]) ? clean + 1 : 0;
            }
        });
}

}  // namespace brenzo::core
