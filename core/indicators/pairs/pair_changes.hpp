// The co-moment window over the changes of two series from one accepted pair
// to the next, and the classes that read it: each accepted pair after the
// first pushes (a - a_prev, b - b_prev).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct PairChanges {
    std::optional<CoMomentPair> prev;  // the last accepted pair
    AnchoredCoMoments w;

    PairChanges() = default;
    explicit PairChanges(std::size_t n) : w(n) {}

    // False (nothing changed) for a non-finite a or b; otherwise the pair is
    // accepted and true when its change filled the window. A change that
    // overflows is pushed all the same; the window heals once it has left.
    [[gnu::always_inline]] bool push(double a, double b) {
        if (!is_finite(a) || !is_finite(b)) return false;
        const std::optional<CoMomentPair> before = prev;
        prev = CoMomentPair{a, b};
        if (!before) return false;
        w.push_term(a - before->a, b - before->b);
        return w.full();
    }
    void reset() {
        prev.reset();
        w.reset();
    }
};

// A batch over the changes, bit for bit step(a, b) row by row (the class's
// update): the lap kernel runs on the changes of stretches of accepted rows,
// formed block by block as the step forms them, `kind` its readout.
// The lap kernel takes independent laps side by side, which the row-by-row
// step cannot (benchmarks/).
template <class Step>
void pair_change_batch(PairChanges& c, const double* a, const double* b, std::size_t n, double* out,
                       CoMomentReadout kind, Step&& step) {
    const std::size_t p = c.w.period;
    const std::size_t group = 8 * p;
    const std::size_t block = std::max<std::size_t>(4096 / group, 1) * group;
    const std::unique_ptr<double[]> u = lap_scratch(p, n, 2);
    std::unique_ptr<double[]> d;
    if (u) d.reset(new (std::nothrow) double[2 * (p + block)]);
    lap_batch(
        n, p, p + 1, d != nullptr,
        [&](std::size_t i) {
            const std::optional<double> v = step(a[i], b[i]);
            out[i] = v ? *v : NO_VALUE;
            return is_finite(a[i]) && is_finite(b[i]);
        },
        [&] { return c.w.at_lap_start(); },
        [&](std::size_t i) {
            std::size_t taken = 0;
            // The changes are formed a group at first, twice as many after
            // each stretch the kernel takes whole: where the guard acts
            // often (a quiet cents grid), a call ends soon and forms little.
            std::size_t ahead = group;
            while (n - (i + taken) >= group) {
                const std::size_t s = i + taken;
                const std::size_t m = std::min(n - s, ahead);
                ahead = std::min(2 * ahead, block);
                // The changes of rows s - p .. s + m, each from the row before.
                double* const ca = d.get();
                double* const cb = ca + p + block;
                for (std::size_t j = 0; j < p + m; ++j) {
                    ca[j] = a[s - p + j] - a[s - p + j - 1];
                    cb[j] = b[s - p + j] - b[s - p + j - 1];
                }
                const std::size_t k = co_moment_laps(c.w, ca + p, cb + p, m, kind, u.get(), out + s);
                taken += k;
                if (k < m / group * group) break;
            }
            if (taken != 0) c.prev = CoMomentPair{a[i + taken - 1], b[i + taken - 1]};
            return taken;
        });
}

// A class over the changes: Traits::minimum_message for a period below 2 and
// Traits::readout(window) for the answer of a full window; Traits::lap_readout
// where the lap kernel computes it.
template <class Traits>
struct PairChangeMoments {
    PairChanges changes;

    static Result<PairChangeMoments> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, Traits::minimum_message)) return *e;
        return PairChangeMoments{PairChanges(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!changes.push(a, b)) return std::nullopt;
        return Traits::readout(changes.w);
    }
    void batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len)
        requires requires { Traits::lap_readout; }
    {
        BRZ_ASSERT(cols[1].size() == cols[0].size() && out_len == cols[0].size(),
                   "both series and the output must be equal length");
        pair_change_batch(changes, cols[0].data(), cols[1].data(), cols[0].size(), out, Traits::lap_readout,
                          [&](double x, double y) { return update(x, y); });
    }
    void reset() { changes.reset(); }
    bool is_ready() const { return changes.w.full(); }
    std::size_t warmup_period() const { return changes.w.period + 1; }
    std::size_t period() const { return changes.w.period; }
};

}  // namespace brenzo::core
