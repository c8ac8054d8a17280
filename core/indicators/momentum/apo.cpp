/*
 * Answers the fast exponential average minus the slow one, or exactly 0.0 while the pair counts as
 * settled, one input at a time or over a whole column. Both ways work on the same averages and
 * halt state, so single updates and batches can follow each other.
 */
#include "core/indicators/momentum/apo.hpp"

#include <cmath>

#include "core/indicators/momentum/ppo.hpp"

namespace brenzo::core {

Result<Apo> Apo::create(std::size_t fast, std::size_t slow) {
    if (Status e = check_pair(fast, slow, "APO fast period must be strictly less than slow")) return *e;
    return Apo{fast, slow, {ExponentialAverage(fast), ExponentialAverage(slow), InputHalt{}, false}};
}

std::optional<double> Apo::update(double x) {
    // A non-finite input leaves before any state is touched, so the averages go on as if it had
    // not come.
    if (!is_finite(x)) return std::nullopt;
    // Both averages seeded (the slow one is seeded last): their plain steps
    // inline, the settle test only on a repeated input.
    if (pair.slow.seeded) [[likely]] {
        const bool h = pair.halt.take(x);
        ExponentialAverage& f = pair.fast;
        ExponentialAverage& s = pair.slow;
        // The fma rounds the first product and the sum together, once; splitting it could change
        // the last bits of the averages.
        f.value = std::fma(f.alpha, x, f.one_minus_alpha * f.value);
        s.value = std::fma(s.alpha, x, s.one_minus_alpha * s.value);
        pair.settled = h && pair_settled(x, f.value, f.period, s.value, s.period);
        return pair.settled ? 0.0 : f.value - s.value;
    }
    auto fs = pair.step(x);
    if (!fs) return std::nullopt;
    return pair.settled ? 0.0 : fs->first - fs->second;
}

void Apo::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    average_pair_road(
        pair.fast, pair.slow, nullptr, pair.halt, 0, in, n, out, [](double, double) {},
        [&](std::size_t i) {
            const std::optional<double> v = update(in[i]);
            out[i] = v ? *v : NO_VALUE;
        });
}

}  // namespace brenzo::core
