/*
 * Runs each input through a PPO, steps a signal average on the PPO's finite results and answers
 * the PPO less that signal. Both stages must answer before last is set.
 */
#include "core/indicators/momentum/ppo_histogram.hpp"

#include <cmath>

#include "core/indicators/momentum/ppo.hpp"

namespace brenzo::core {

Result<PpoHistogram> PpoHistogram::create(std::size_t fast, std::size_t slow, std::size_t signal) {
    if (Status e = check_period(signal)) return *e;
    Result<Ppo> p = Ppo::create(fast, slow);
    if (!p) return p.error();
    return PpoHistogram{std::move(p).value(), std::nullopt, ExponentialAverage(signal), signal};
}

std::optional<double> PpoHistogram::update(double x) {
    std::optional<double> p = ppo.update(x);
    // The percent can overflow while both averages are finite. ppo.last then holds the infinity,
    // but signal and last stay as they were.
    if (!p || !is_finite(*p)) return std::nullopt;
    std::optional<double> g = signal.step(*p);
    if (!g) return std::nullopt;
    const double h = *p - *g;
    last = h;
    return h;
}

void PpoHistogram::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    average_pair_road(
        ppo.pair.fast, ppo.pair.slow, &signal, ppo.pair.halt, 4, in, n, out,
        [&](double p, double g) {
            // Sets both values, as the nested updates do in the row-by-row path.
            ppo.last = p;
            last = p - g;
        },
        [&](std::size_t i) {
            const std::optional<double> v = update(in[i]);
            out[i] = v ? *v : NO_VALUE;
        });
}

}  // namespace brenzo::core
