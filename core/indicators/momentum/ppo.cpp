/*
 * Steps a fast and a slow average on each finite input and answers their difference in percent of
 * the slow one. update takes one input and batch a column, both moving the same pair and last.
 */
#include "core/indicators/momentum/ppo.hpp"

#include <cmath>

namespace brenzo::core {

namespace {
constexpr const char* PPO_ORDER = "PPO fast period must be < slow period";
}  // namespace

Result<Ppo> Ppo::create(std::size_t fast, std::size_t slow) {
    if (Status e = check_pair(fast, slow, PPO_ORDER)) return *e;
    return Ppo{std::nullopt, {ExponentialAverage(fast), ExponentialAverage(slow), InputHalt{}, false}, fast, slow};
}

std::optional<double> Ppo::update(double x) {
    // Returns before the pair moves, so a non-finite input changes neither the averages nor last.
    if (!is_finite(x)) return std::nullopt;
    if (pair.slow.seeded) [[likely]] {
        pair.seeded_step(x);
        const double f = pair.fast.value, s = pair.slow.value;
        // A zero slow average answers 0.0 instead of dividing; f = 11, s = 10 gives 100 / 10 = 10.
        const double p = pair.settled || s == 0.0 ? 0.0 : ((f - s) * 100.0) / s;
        last = p;
        return p;
    }
    auto fs = pair.step(x);
    if (!fs) return std::nullopt;
    const auto [f, s] = *fs;
    const double p = pair.settled || s == 0.0 ? 0.0 : ((f - s) * 100.0) / s;
    last = p;
    return p;
}

void Ppo::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    average_pair_road(
        pair.fast, pair.slow, nullptr, pair.halt, 1, in, n, out, [&](double p, double) { last = p; },
        [&](std::size_t i) {
            const std::optional<double> v = update(in[i]);
            out[i] = v ? *v : NO_VALUE;
        });
}

}  // namespace brenzo::core
