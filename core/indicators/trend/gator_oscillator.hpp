// GatorOscillator: the distances between the Alligator's lines.
#pragma once
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/indicators/trend/alligator.hpp"

namespace brenzo::core {

namespace gator_passes {
// x[k] = midpoint(h[k], l[k]), both forms formed and one taken, so the pass
// runs on vectors.
[[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] inline void midpoints(const double* __restrict h,
                                                                   const double* __restrict l, std::size_t m,
                                                                   double* __restrict x) {
    for (std::size_t k = 0; k < m; ++k) {
        const double a = h[k], b = l[k];
        const double near = (a + b) * 0.5, far = a * 0.5 + b * 0.5;
        x[k] = (std::fabs(a) <= HALF_MAX) & (std::fabs(b) <= HALF_MAX) ? near : far;
    }
}
// Whether x[k] meets one of the averages' values of row k - 1, k in [1, m)
// (counted in a double, which the vectoriser takes); the gator's bars of
// each row.
[[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] inline bool bars_and_meets(const double* __restrict x,
                                                                        const double* __restrict lp,
                                                                        const double* __restrict tp,
                                                                        const double* __restrict jp, std::size_t m,
                                                                        double* __restrict out) {
    double met = 0.0;
    for (std::size_t k = 1; k < m; ++k)
        met += (x[k] == lp[k - 1]) | (x[k] == tp[k - 1]) | (x[k] == jp[k - 1]) ? 1.0 : 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        out[2 * k] = std::fabs(jp[k] - tp[k]);
        out[2 * k + 1] = -std::fabs(tp[k] - lp[k]);
    }
    return met != 0.0;
}
}  // namespace gator_passes

struct GatorOscillator {
    AlligatorState s;

    static Result<GatorOscillator> create(std::size_t jaw, std::size_t teeth, std::size_t lips) {
        auto st = alligator_state_new(jaw, teeth, lips);
        if (!st) return st.error();
        return GatorOscillator{std::move(st).value()};
    }
    // (|jaw - teeth|, -|teeth - lips|): the lower bar is never positive.
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        auto l = s.step(c.high, c.low);
        if (!l) return std::nullopt;
        return std::array<double, 2>{std::fabs((*l)[0] - (*l)[1]), -std::fabs((*l)[1] - (*l)[2])};
    }
    // The steps until the three averages are held; then blocks of rows: the
    // midpoints, the three averages as plain recursions side by side (each
    // its own chain), and in one pass after them the test of a midpoint
    // meeting an average's held value, a block with one taken again with the
    // rule. Finite midpoints keep the plain arithmetic the step's, an average
    // that overflows too. The rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 2, out_len);
        return hlc_valid_runs(h, l, c, n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !s.ready(); ++i) put_answer(out + 2 * i, update(hlc_bar(h[i], l[i], c[i])));
            while (i < end) {
                const std::size_t m = end - i < BLOCK ? end - i : BLOCK;
                held_rows(h + i, l + i, m, out + 2 * i);
                i += m;
            }
        });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.warmup(); }

private:
    static constexpr std::size_t BLOCK = 512;
    // Rows [0, m), m <= BLOCK, of valid bars once the averages are held.
    void held_rows(const double* h, const double* l, std::size_t m, double* out) {
        double x[BLOCK], lp[BLOCK], tp[BLOCK], jp[BLOCK];
        gator_passes::midpoints(h, l, m, x);
        const double nl = static_cast<double>(s.lips.period), nt = static_cast<double>(s.teeth.period),
                     nj = static_cast<double>(s.jaw.period);
        const double ml = nl + -1.0, mt = nt + -1.0, mj = nj + -1.0;
        double a = s.lips.value, b = s.teeth.value, e = s.jaw.value;
        for (std::size_t k = 0; k < m; ++k) {
            a = (x[k] + ml * a) / nl;
            b = (x[k] + mt * b) / nt;
            e = (x[k] + mj * e) / nj;
            lp[k] = a;
            tp[k] = b;
            jp[k] = e;
        }
        const bool met = x[0] == s.lips.value || x[0] == s.teeth.value || x[0] == s.jaw.value;
        if (gator_passes::bars_and_meets(x, lp, tp, jp, m, out) || met) [[unlikely]] {
            a = s.lips.value;
            b = s.teeth.value;
            e = s.jaw.value;
            for (std::size_t k = 0; k < m; ++k) {
                a = wilder_plain_next(a, x[k], nl);
                b = wilder_plain_next(b, x[k], nt);
                e = wilder_plain_next(e, x[k], nj);
                lp[k] = a;
                tp[k] = b;
                jp[k] = e;
            }
            for (std::size_t k = 0; k < m; ++k) {
                out[2 * k] = std::fabs(jp[k] - tp[k]);
                out[2 * k + 1] = -std::fabs(tp[k] - lp[k]);
            }
        }
        s.lips.value = a;
        s.teeth.value = b;
        s.jaw.value = e;
    }
};

}  // namespace brenzo::core
