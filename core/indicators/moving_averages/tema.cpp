#include "core/indicators/moving_averages/tema.hpp"

#include <array>

#include "core/blocks/ema_chain.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<TemaState> tema_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return TemaState(period);
}

std::optional<double> tema_step(TemaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.ema3.seeded) [[likely]] {
        // All three seeded (each only ever after the one before it): the
        // steps straight, each keeping a value it is fed.
        const double e1 = s.ema1.next(s.ema1.value, x);
        s.ema1.value = e1;
        if (!is_finite(e1)) [[unlikely]]
            return std::nullopt;
        const double e2 = s.ema2.next(s.ema2.value, e1);
        s.ema2.value = e2;
        if (!is_finite(e2)) [[unlikely]]
            return std::nullopt;
        const double e3 = s.ema3.next(s.ema3.value, e2);
        s.ema3.value = e3;
        return (e1 * 3.0 - e2 * 3.0) + e3;
    }
    const auto e1 = s.ema1.level_step(x);
    if (!e1 || !is_finite(*e1)) return std::nullopt;
    const auto e2 = s.ema2.level_step(*e1);
    if (!e2 || !is_finite(*e2)) return std::nullopt;
    const auto e3 = s.ema3.level_step(*e2);
    if (!e3) return std::nullopt;
    return (*e1 * 3.0 - *e2 * 3.0) + *e3;
}

// tema_step over a column: steps until the three averages are seeded; then
// blocks on the exact kernel, each judged in its own pass and, where it
// fails, taken by the step. A first or second average that has overflowed
// stays so: the step takes the rest. Values and state are those of the step
// row by row. The judged blocks keep the branches out of the steady rows
// (the three chains bind).
void tema_batch_exact(TemaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n,
        [&](std::size_t) {
            if (!s.ema3.seeded) return RoadAt::step;
            return is_finite(s.ema1.value) && is_finite(s.ema2.value) ? RoadAt::kernel : RoadAt::rest;
        },
        [&](std::size_t i) {
            double st[3] = {s.ema1.value, s.ema2.value, s.ema3.value};
            const std::size_t done =
                fast::tema_judged(in + i, n - i, s.ema1.alpha, s.ema1.one_minus_alpha, st, out + i);
            s.ema1.value = st[0];
            s.ema2.value = st[1];
            s.ema3.value = st[2];
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            default_batch_loop(in + from, to - from, out + from, to - from, [&](double x) { return tema_step(s, x); });
        });
}

void tema_fast_kernel(TemaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    const std::size_t need = 3 * p - 2;
    if (!(s.ema1.fresh() && s.ema2.fresh() && s.ema3.fresh() && n >= need)) {
        tema_batch_exact(s, in, n, out, out_n);
        return;
    }
    const double alpha = s.ema1.alpha;
    const double oma = s.ema1.one_minus_alpha;
    std::array<double, 3> e = ema_chain_seeds<3>(in, p, alpha, oma);
    const double first = (e[0] * 3.0 - e[1] * 3.0) + e[2];
    // The rest: the three averages in one sweep of the vectorised body, the
    // input bound judged block by block on the way.
    if (!fast::tema_bounded(in, need, n, alpha, oma, FAST_INPUT_BOUND, &e[0], &e[1], &e[2], out)) {
        tema_batch_exact(s, in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < need; ++i) out[i] = NO_VALUE;
    out[need - 1] = first;
    take_chain_values<3>({&s.ema1, &s.ema2, &s.ema3}, e);
}

Result<Tema> Tema::create(std::size_t period) {
    auto s = tema_new(period);
    if (!s) return s.error();
    return Tema{std::move(s).value()};
}

void Tema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    tema_batch_exact(st, in, n, out, out_n);
}

}  // namespace brenzo::core
