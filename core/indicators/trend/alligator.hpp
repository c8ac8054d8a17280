// The Alligator: three Wilder averages (plain form) of the median price, and
// the gator oscillator built on the same state.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// x[k] = midpoint(h[k], l[k]), both forms formed and one taken, so the pass
// runs on vectors.
[[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] inline void alligator_midpoints(
    const double* __restrict h, const double* __restrict l, std::size_t m, double* __restrict x) {
    for (std::size_t k = 0; k < m; ++k) {
        const double a = h[k], b = l[k];
        const double near = (a + b) * 0.5, far = a * 0.5 + b * 0.5;
        x[k] = (std::fabs(a) <= HALF_MAX) & (std::fabs(b) <= HALF_MAX) ? near : far;
    }
}

struct AlligatorState {
    WilderAveragePlain jaw;
    WilderAveragePlain teeth;
    WilderAveragePlain lips;
    std::size_t jaw_period = 13;
    std::size_t teeth_period = 8;
    std::size_t lips_period = 5;
    // The periods as doubles and less one, so that a step converts nothing.
    std::array<double, 3> n{13.0, 8.0, 5.0};  // jaw, teeth, lips
    std::array<double, 3> n1{12.0, 7.0, 4.0};

    [[gnu::always_inline]] std::optional<std::array<double, 3>> step(double high, double low) {
        const double m = midpoint(high, low);
        if (!is_finite(m)) return std::nullopt;
        advance(lips, m, n[2], n1[2]);
        advance(teeth, m, n[1], n1[1]);
        advance(jaw, m, n[0], n1[0]);
        if (!ready()) return std::nullopt;
        return std::array<double, 3>{jaw.value, teeth.value, lips.value};
    }
    bool ready() const { return jaw.seeded && teeth.seeded && lips.seeded; }
    void reset() {
        jaw.reset();
        teeth.reset();
        lips.reset();
    }
    std::size_t warmup() const { return std::max({jaw_period, teeth_period, lips_period}); }

    // Rows [0, m), m <= BLOCK, of valid bars once the averages are held: the
    // midpoints into x, the three averages as plain recursions side by side
    // (each its own chain) into jp, tp and lp; then pass(), which writes the
    // rows' answers and tells whether a midpoint meets an average's value of
    // the row before (row 0's against the held values is asked here), and
    // where one does, the block taken again with the rule and pass() again.
    static constexpr std::size_t BLOCK = 512;
    template <class Pass>
    void held_rows(const double* h, const double* l, std::size_t m, double* x, double* jp, double* tp, double* lp,
                   Pass&& pass) {
        alligator_midpoints(h, l, m, x);
        const double nj = n[0], nt = n[1], nl = n[2], mj = n1[0], mt = n1[1], ml = n1[2];
        double a = lips.value, b = teeth.value, e = jaw.value;
        for (std::size_t k = 0; k < m; ++k) {
            a = (x[k] + ml * a) / nl;
            b = (x[k] + mt * b) / nt;
            e = (x[k] + mj * e) / nj;
            lp[k] = a;
            tp[k] = b;
            jp[k] = e;
        }
        const bool met = x[0] == lips.value || x[0] == teeth.value || x[0] == jaw.value;
        if (pass() || met) [[unlikely]] {
            a = lips.value;
            b = teeth.value;
            e = jaw.value;
            for (std::size_t k = 0; k < m; ++k) {
                a = wilder_plain_next(a, x[k], nl);
                b = wilder_plain_next(b, x[k], nt);
                e = wilder_plain_next(e, x[k], nj);
                lp[k] = a;
                tp[k] = b;
                jp[k] = e;
            }
            pass();
        }
        lips.value = a;
        teeth.value = b;
        jaw.value = e;
    }

private:
    // The average's step: wilder_plain_next with the period's doubles held.
    [[gnu::always_inline]] static void advance(WilderAveragePlain& a, double x, double p, double p1) {
        if (!a.seeded) {
            a.seed(x);
            return;
        }
        const double w = (x + p1 * a.value) / p;
        if (x != a.value) [[likely]] a.value = w;
    }
};

inline Result<AlligatorState> alligator_state_new(std::size_t jaw, std::size_t teeth, std::size_t lips) {
    if (Status e = check_periods(jaw, teeth, lips)) return *e;
    if (jaw > MAX_PERIOD || teeth > MAX_PERIOD || lips > MAX_PERIOD)
        return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    AlligatorState s;
    s.jaw = WilderAveragePlain(jaw, 0.0);
    s.teeth = WilderAveragePlain(teeth, 0.0);
    s.lips = WilderAveragePlain(lips, 0.0);
    s.jaw_period = jaw;
    s.teeth_period = teeth;
    s.lips_period = lips;
    s.n = {static_cast<double>(jaw), static_cast<double>(teeth), static_cast<double>(lips)};
    s.n1 = {s.n[0] + -1.0, s.n[1] + -1.0, s.n[2] + -1.0};
    return s;
}

struct Alligator {
    AlligatorState s;

    static Result<Alligator> create(std::size_t jaw, std::size_t teeth, std::size_t lips) {
        auto st = alligator_state_new(jaw, teeth, lips);
        if (!st) return st.error();
        return Alligator{std::move(st).value()};
    }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> update(const Candle& c) { return s.step(c.high, c.low); }
    // The steps until the three averages are held; then blocks of rows
    // (AlligatorState::held_rows), the lines written out beside the test of
    // a midpoint meeting one of them. The rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 3, out_len);
        // A bar of high and low passes the rules of one whose close is its low.
        return hlc_valid_runs(h, l, l, n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !s.ready(); ++i) put_answer(out + 3 * i, update(hl_bar(h[i], l[i])));
            constexpr std::size_t B = AlligatorState::BLOCK;
            double x[B], jp[B], tp[B], lp[B];
            while (i < end) {
                const std::size_t m = end - i < B ? end - i : B;
                double* o = out + 3 * i;
                s.held_rows(h + i, l + i, m, x, jp, tp, lp, [&] { return lines_and_meets(x, jp, tp, lp, m, o); });
                i += m;
            }
        });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.warmup(); }

private:
    // The rows' lines (jaw, teeth, lips), and whether x[k] meets one of the
    // averages' values of row k - 1, k in [1, m) (counted in a double, which
    // the vectoriser takes).
    [[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] static bool lines_and_meets(
        const double* __restrict x, const double* __restrict jp, const double* __restrict tp,
        const double* __restrict lp, std::size_t m, double* __restrict out) {
        double met = 0.0;
        for (std::size_t k = 1; k < m; ++k)
            met += (x[k] == lp[k - 1]) | (x[k] == tp[k - 1]) | (x[k] == jp[k - 1]) ? 1.0 : 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            out[3 * k] = jp[k];
            out[3 * k + 1] = tp[k];
            out[3 * k + 2] = lp[k];
        }
        return met != 0.0;
    }
};

}  // namespace brenzo::core
