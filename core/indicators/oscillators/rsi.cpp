#include "core/indicators/oscillators/rsi.hpp"

#include <cfloat>
#include <cmath>

#include "core/blocks/bounded_ratio.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

// 50 where both averages are zero, 100 where no loss is left, at most 100:
// the plain quotient, and the rules where it comes near 100.
[[gnu::cold, gnu::noinline]] double rsi_rule(const RsiState& s) { return percent_share(s.avg_gain, s.avg_loss, 50.0); }
inline double rsi_of(double avg_gain, double avg_loss) { return percent_share(avg_gain, avg_loss, 50.0); }
// A row without loss, the rule's common case (every rise of RSI(1)), is
// answered here; the others go to the cold rule.
inline double rsi_now(const RsiState& s) {
    const double q = plain_share(s.avg_gain, s.avg_loss);
    if (plain_stands(q)) [[likely]]
        return q;
    if (s.avg_loss == 0.0 && finite_side(s.avg_gain)) return 100.0;
    return rsi_rule(s);
}

// Seeds from in[0 .. period]: NaN for the first `period` outputs, the seed
// value at out[period]; the changes go to the seed buffers.
void rsi_seed(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    const std::size_t p = s.period;
    BRZ_ASSERT(n > p && out_n > p, "the seed needs period + 1 inputs");
    for (std::size_t i = 0; i < p; ++i) out[i] = NO_VALUE;
    double prev = in[0];
    double gain_sum = 0.0;
    double loss_sum = 0.0;
    for (std::size_t i = 1; i <= p; ++i) {
        const double diff = in[i] - prev;
        const double gain = diff > 0.0 ? diff : 0.0;
        const double loss = diff < 0.0 ? -diff : 0.0;
        s.gains.push_back(gain);
        s.losses.push_back(loss);
        gain_sum = gain_sum + gain;
        loss_sum = loss_sum + loss;
        prev = in[i];
    }
    const double pf = static_cast<double>(p);
    s.prev = prev;
    s.avg_gain = gain_sum / pf;
    s.avg_loss = loss_sum / pf;
    out[p] = rsi_of(s.avg_gain, s.avg_loss);
}

// Where the kernels hand the rows to the step: averages that have faded
// (never, with a period of 1).
double fade_floor(const RsiState& s) { return s.period_minus_one != 0.0 ? FADE_FLOOR : 0.0; }

bool fresh(const RsiState& s) { return !s.has_prev && !s.seeded && s.gains.empty(); }

void finish(RsiState& s, const double* in, std::size_t n, double* out) {
    s.has_prev = true;
    s.seeded = true;
    s.prev = in[n - 1];
    s.value = out[n - 1];
}

}  // namespace

void RsiState::reset() {
    value.reset();
    gains.clear();
    losses.clear();
    prev = 0.0;
    avg_gain = 0.0;
    avg_loss = 0.0;
    has_prev = false;
    seeded = false;
}

Result<RsiState> rsi_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    RsiState s;
    s.gains.reserve(period);
    s.losses.reserve(period);
    s.period = period;
    s.period_minus_one = static_cast<double>(period - 1);
    s.inv_period = 1.0 / static_cast<double>(period);
    return s;
}

namespace {
// The steps before the averages are seeded: the first input, then the
// changes into the seed buffers; the seed's answer on the period-th change.
[[gnu::noinline]] std::optional<double> seed_step(RsiState& s, double x) {
    if (!s.has_prev) {
        s.prev = x;
        s.has_prev = true;
        return std::nullopt;
    }
    const double diff = x - s.prev;
    s.prev = x;
    s.gains.push_back(diff > 0.0 ? diff : 0.0);
    s.losses.push_back(diff < -diff ? -diff : 0.0);
    if (s.gains.size() < s.period) return std::nullopt;
    double gs = -0.0;
    double ls = -0.0;
    for (double g : s.gains) gs = gs + g;
    for (double l : s.losses) ls = ls + l;
    const double pf = static_cast<double>(s.period);
    s.avg_gain = gs / pf;
    s.avg_loss = ls / pf;
    s.seeded = true;
    const double v = rsi_now(s);
    s.value = v;
    return v;
}
}  // namespace

std::optional<double> rsi_step(RsiState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (!s.seeded) [[unlikely]]
        return seed_step(s, x);
    const double diff = x - s.prev;
    s.prev = x;
    const double gain = diff > 0.0 ? diff : 0.0;
    const double loss = diff < -diff ? -diff : 0.0;
    if (s.period_minus_one == 0.0 && s.avg_gain + s.avg_loss <= DBL_MAX) {
        // A period of 1 on finite averages: fma(a, 0, x) * 1 is x.
        s.avg_gain = gain;
        s.avg_loss = loss;
    } else {
        s.avg_gain = std::fma(s.avg_gain, s.period_minus_one, gain) * s.inv_period;
        s.avg_loss = std::fma(s.avg_loss, s.period_minus_one, loss) * s.inv_period;
        if (s.avg_gain + s.avg_loss < FADE_FLOOR && diff == 0.0 && s.period_minus_one != 0.0) [[unlikely]]
            return s.value;
    }
    const double v = rsi_now(s);
    s.value = v;
    return v;
}

// Steps until seeded, and after a skipped input; then blocks on the exact
// kernel, each judged in its own pass and, where it fails, taken by the step.
// Averages that have overflowed stay so: the step takes the rest. Values and
// state are those of the step row by row. The judged blocks keep the
// branches out of the steady rows.
void rsi_batch(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const double faded = fade_floor(s);
    judged_road(
        n,
        [&](std::size_t i) {
            // The kernel reads the previous input from the column, and takes
            // no averages that have faded.
            if (!s.seeded || i == 0 || !is_finite(in[i - 1]) || s.avg_gain + s.avg_loss < faded) return RoadAt::step;
            return is_finite(s.avg_gain) && is_finite(s.avg_loss) ? RoadAt::kernel : RoadAt::rest;
        },
        [&](std::size_t i) {
            double st[2] = {s.avg_gain, s.avg_loss};
            const std::size_t done =
                s.period == 1 ? fast::rsi_unit_rows(in + i, n - i, st, out + i)
                              : fast::rsi_judged(in + i, n - i, s.period_minus_one, s.inv_period, faded, st, out + i);
            if (done) {
                s.prev = in[i + done - 1];
                s.avg_gain = st[0];
                s.avg_loss = st[1];
                s.value = out[i + done - 1];
            }
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from, [&](double x) { return rsi_step(s, x); });
        });
}

void rsi_fast_kernel(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // RSI(1)'s exact road is as fast as a kernel can be.
    if (!(fresh(s) && s.period < n) || s.period == 1) {
        rsi_batch(s, in, n, out, out_n);
        return;
    }
    rsi_seed(s, in, n, out, out_n);
    const double r = s.period_minus_one * s.inv_period;
    double ag = s.avg_gain, al = s.avg_loss;
    // The blockwise recurrences, the input bound judged block by block on
    // the way; a column that fails goes to the exact road from the fresh
    // state it was given (the seed undone).
    if (!fast::rsi_bounded(in, s.period + 1, n, r, s.inv_period, FAST_INPUT_BOUND, fade_floor(s), &ag, &al, out)) {
        s.reset();
        rsi_batch(s, in, n, out, out_n);
        return;
    }
    s.avg_gain = ag;
    s.avg_loss = al;
    finish(s, in, n, out);
}

Result<Rsi> Rsi::create(std::size_t period) {
    auto s = rsi_new(period);
    if (!s) return s.error();
    return Rsi{std::move(s).value()};
}

}  // namespace brenzo::core
