// GatorOscillator: the distances between the Alligator's lines.
#pragma once
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/indicators/trend/alligator.hpp"

namespace brenzo::core {

namespace gator_passes {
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
    // The steps until the three averages are held; then blocks of rows
    // (AlligatorState::held_rows), the bars written out beside the test of a
    // midpoint meeting one of the averages. The rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 2, out_len);
        return hlc_valid_runs(h, l, c, n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !s.ready(); ++i) put_answer(out + 2 * i, update(hlc_bar(h[i], l[i], c[i])));
            constexpr std::size_t B = AlligatorState::BLOCK;
            double x[B], jp[B], tp[B], lp[B];
            while (i < end) {
                const std::size_t m = end - i < B ? end - i : B;
                double* o = out + 2 * i;
                s.held_rows(h + i, l + i, m, x, jp, tp, lp,
                            [&] { return gator_passes::bars_and_meets(x, lp, tp, jp, m, o); });
                i += m;
            }
        });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.warmup(); }
};

}  // namespace brenzo::core
