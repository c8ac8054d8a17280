#include "core/indicators/moving_averages/wma.hpp"

#include <cstdint>

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

// Oldest-first weighted sum and plain sum of a ring in position order.
void resum_in_order(WmaState& s) {
    double sum = -0.0;
    double ws = -0.0;
    for (std::size_t i = 0; i < s.period; ++i) {
        sum = sum + s.ring[i];
        ws = ws + static_cast<double>(i + 1) * s.ring[i];
    }
    s.sum = sum;
    s.weighted_sum = ws;
}

// The same with the oldest value at ring[head], after a spike has left the
// window (spike_left): weights 1 (oldest) to n, as the periodic re-sum. A
// window of one keeps its sums. By value, so that a caller's sums stay in
// registers.
struct WmaSums {
    double sum, ws;
};
[[gnu::cold, gnu::noinline]] WmaSums spike_resum(const double* ring, std::size_t p, std::size_t head, WmaSums now) {
    if (p == 1) return now;
    double rs = -0.0;
    double rw = -0.0;
    for (std::size_t j = 0; j < p; ++j) {
        const std::size_t at = head + j < p ? head + j : head + j - p;
        rs = rs + ring[at];
        rw = rw + static_cast<double>(j + 1) * ring[at];
    }
    return {rs, rw};
}

// The full-window step: the new weighted sum's quotient.
[[gnu::always_inline]] inline double advance_full(WmaState& s, double x) {
    const std::size_t p = s.period;
    const double old = s.ring[s.head];
    s.ring[s.head] = x;
    s.weighted_sum = (s.weighted_sum - s.sum) + static_cast<double>(p) * x;
    s.sum = (s.sum - old) + x;
    const bool spike = spike_left(old, s.sum);
    if (++s.head == p) s.head = 0;
    if (spike) [[unlikely]] {
        const WmaSums r = spike_resum(s.ring.data(), p, s.head, {s.sum, s.weighted_sum});
        s.sum = r.sum;
        s.weighted_sum = r.ws;
    }
    if (s.head == 0) {
        if (++s.laps_since_reseed == RESEED_LAPS) {
            resum_in_order(s);
            s.laps_since_reseed = 0;
        }
    }
    return s.weighted_sum / s.denominator;
}

}  // namespace

Result<WmaState> wma_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return WmaState(period);
}

double wma_advance_full(WmaState& s, double x) { return advance_full(s, x); }

namespace {

// The filling steps: the weighted sum once the window is full.
std::optional<double> fill(WmaState& s, double x) {
    const std::size_t p = s.period;
    s.ring[s.head] = x;
    if (++s.head == p) s.head = 0;
    s.sum = s.sum + x;
    ++s.filled;
    if (s.filled < p) return std::nullopt;
    double ws = -0.0;
    for (std::size_t j = 0; j < p; ++j) {
        std::size_t at = s.head + j;
        if (at >= p) at -= p;
        ws = ws + static_cast<double>(j + 1) * s.ring[at];
    }
    s.weighted_sum = ws;
    return ws / s.denominator;
}

}  // namespace

std::optional<double> wma_step(WmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    s.equal.take(x);
    if (s.filled == s.period) [[likely]] {
        const double w = advance_full(s, x);
        return s.equal.level_at(s.period) ? x : w;
    }
    const std::optional<double> v = fill(s, x);
    return v ? std::optional<double>(s.equal.level(*v, s.period)) : v;
}

std::optional<double> wma_sum_step(WmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    s.equal.take(x);
    if (s.filled == s.period) [[likely]] return advance_full(s, x);
    return fill(s, x);
}

void wma_batch_exact(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    std::size_t i = 0;
    for (; i < n && !s.full(); ++i) {
        auto v = wma_step(s, in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    if (i == n) return;
    BRZ_ASSERT(s.full(), "a steady run needs a full window");
    const std::size_t p = s.period;
    const double nf = static_cast<double>(p);
    const double den = s.denominator;
    double* ring = s.ring.data();
    std::size_t head = s.head;
    double ws = s.weighted_sum;
    double sum = s.sum;
    std::size_t laps = s.laps_since_reseed;
    LevelRun equal = s.equal;
    const std::size_t level_from = p > 1 ? p : SIZE_MAX;
    for (; i < n; ++i) {
        const double x = in[i];
        if (!is_finite(x)) {
            out[i] = NO_VALUE;
            continue;
        }
        const std::size_t run = equal.take(x);
        const double old = ring[head];
        ring[head] = x;
        ws = (ws - sum) + nf * x;
        sum = (sum - old) + x;
        const bool spike = spike_left(old, sum);
        if (++head == p) head = 0;
        if (spike) [[unlikely]] {
            const WmaSums r = spike_resum(ring, p, head, {sum, ws});
            sum = r.sum;
            ws = r.ws;
        }
        if (head == 0) {
            if (++laps == RESEED_LAPS) {
                double rs = -0.0;
                double rw = -0.0;
                for (std::size_t j = 0; j < p; ++j) {
                    rs = rs + ring[j];
                    rw = rw + static_cast<double>(j + 1) * ring[j];
                }
                sum = rs;
                ws = rw;
                laps = 0;
            }
        }
        const double w = ws / den;
        out[i] = run >= level_from ? x : w;
    }
    s.equal = equal;
    s.head = head;
    s.weighted_sum = ws;
    s.sum = sum;
    s.laps_since_reseed = laps;
}

void wma_fast_kernel(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.filled == 0 && fast_input_bounded(in, n))) {
        wma_batch_exact(s, in, n, out, out_n);
        return;
    }
    fast::wma(in, n, p, out);
    LevelRun equal;
    fast::level_rows(in, n, p, &equal.last, &equal.run, out);
    s.reset();
    for (std::size_t k = n - p; k < n; ++k) wma_step(s, in[k]);
}

Result<Wma> Wma::create(std::size_t period) {
    auto s = wma_new(period);
    if (!s) return s.error();
    return Wma{std::move(s).value()};
}

}  // namespace brenzo::core
