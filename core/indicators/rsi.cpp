/*
 * Computes a relative strength index with Wilder smoothing, one value at a time or over whole
 * arrays. Both routes work on one RsiState, so a stream may begin with a batch call and continue
 * with single steps. The first `period` changes are averaged into a seed, and later changes are
 * blended into the two averages. The array routes use bulk kernels only on a fresh state with more
 * than `period` inputs, and otherwise fall back towards the single step.
 */
#include "core/indicators/rsi.hpp"

#include <cmath>

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

// Equal to 100 - 100 / (1 + gain / loss) but with no division by a zero loss: averages 3 and 1
// give 300 / 4 = 75. A flat series would be 0 / 0, so it answers the midpoint 50.
inline double rsi_of(double avg_gain, double avg_loss) {
    const double total = avg_gain + avg_loss;
    if (total == 0.0) return 50.0;
    return (avg_gain * 100.0) / total;
}

// Seeds from in[0 .. period]: NaN for the first `period` outputs, the seed
// value at out[period]; the changes go to the seed buffers.
void rsi_seed(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    const std::size_t p = s.period;
    BRZ_ASSERT(n > p && out_n > p, "the seed needs period + 1 inputs");
    // These writes come before in[0] is read, so `out` must not overlap `in`.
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

bool fresh(const RsiState& s) { return !s.has_prev && !s.seeded && s.gains.empty(); }

bool all_finite(const double* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!is_finite(x[i])) return false;
    return true;
}

// Needs n > 0, which both callers ensure by requiring period < n.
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
    // Must precede the arithmetic below: for a period of 0, period - 1 would wrap and the inverse
    // would be infinite.
    if (Status e = check_period(period)) return *e;
    RsiState s;
    s.gains.reserve(period);
    s.losses.reserve(period);
    s.period = period;
    s.period_minus_one = static_cast<double>(period - 1);
    s.inv_period = 1.0 / static_cast<double>(period);
    return s;
}

std::optional<double> rsi_step(RsiState& s, double x) {
    // A non-finite input leaves the state untouched, so the next change is measured from the last
    // finite value.
    if (!is_finite(x)) return std::nullopt;
    if (!s.has_prev) {
        s.prev = x;
        s.has_prev = true;
        return std::nullopt;
    }
    const double diff = x - s.prev;
    s.prev = x;
    const double gain = diff > 0.0 ? diff : 0.0;
    const double loss = diff < -diff ? -diff : 0.0;
    if (s.seeded) {
        // With period 4, an average of 2 and a gain of 6 become (2 * 3 + 6) * 0.25 = 3.
        s.avg_gain = std::fma(s.avg_gain, s.period_minus_one, gain) * s.inv_period;
        s.avg_loss = std::fma(s.avg_loss, s.period_minus_one, loss) * s.inv_period;
    } else {
        s.gains.push_back(gain);
        s.losses.push_back(loss);
        // The first input yields no change, so the seed completes on finite input period + 1.
        if (s.gains.size() < s.period) return std::nullopt;
        double gs = -0.0;
        double ls = -0.0;
        for (double g : s.gains) gs = gs + g;
        for (double l : s.losses) ls = ls + l;
        const double pf = static_cast<double>(s.period);
        s.avg_gain = gs / pf;
        s.avg_loss = ls / pf;
        s.seeded = true;
    }
    const double v = rsi_of(s.avg_gain, s.avg_loss);
    s.value = v;
    return v;
}

void rsi_batch(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // The step loop also handles NaN or infinity, writing NO_VALUE at that position and carrying
    // on.
    if (!(fresh(s) && s.period < n && all_finite(in, n))) {
        for (std::size_t i = 0; i < n; ++i) {
            auto v = rsi_step(s, in[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        return;
    }
    rsi_seed(s, in, n, out, out_n);
    double prev = s.prev, ag = s.avg_gain, al = s.avg_loss;
    fast::rsi_wilder_fma(in, s.period + 1, n, s.period_minus_one, s.inv_period, &prev, &ag, &al, out);
    s.avg_gain = ag;
    s.avg_loss = al;
    finish(s, in, n, out);
}

void rsi_fast_kernel(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // Freshness and length are tested first, so the input is scanned only when the kernel could
    // run.
    if (!(fresh(s) && s.period < n) || !fast_input_bounded(in, n)) {
        rsi_batch(s, in, n, out, out_n);
        return;
    }
    rsi_seed(s, in, n, out, out_n);
    // Weight of the old average, (period - 1) / period: 0.75 for period 4.
    const double r = s.period_minus_one * s.inv_period;
    double ag = s.avg_gain, al = s.avg_loss;
    fast::rsi_blocks(in, s.period + 1, n, r, s.inv_period, &ag, &al, out);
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
