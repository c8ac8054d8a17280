/*
 * Steps a signal average with each finite percentage from Ppo and returns the percentage less that
 * average, once both have answered.
 */
#include "core/indicators/ppo_histogram.hpp"

#include <cmath>

#include "core/indicators/ppo.hpp"

namespace brenzo::core {

Result<PpoHistogram> PpoHistogram::create(std::size_t fast, std::size_t slow, std::size_t signal) {
    if (Status e = check_period(signal)) return *e;
    Result<Ppo> p = Ppo::create(fast, slow);
    if (!p) return p.error();
    return PpoHistogram{std::move(p).value(), std::nullopt, ExponentialAverage(signal), signal};
}

std::optional<double> PpoHistogram::update(double x) {
    std::optional<double> p = ppo.update(x);
    // An overflowed percentage is kept out of the signal average, though ppo has already taken x;
    // last keeps its earlier value.
    if (!p || !is_finite(*p)) return std::nullopt;
    std::optional<double> g = signal.step(*p);
    if (!g) return std::nullopt;
    const double h = *p - *g;
    last = h;
    return h;
}

}  // namespace brenzo::core
