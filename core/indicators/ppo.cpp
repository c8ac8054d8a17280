/*
 * Turns a stream of values into the gap between a fast and a slow exponential average, plain in
 * Apo and as a percentage of the slow one in Ppo; PpoHistogram takes from that percentage its own
 * average. Each create checks its periods and returns an error instead of an object. An update
 * answers nothing until the averages it needs have answered.
 */
#include "core/indicators/ppo.hpp"

#include <cmath>

namespace brenzo::core {

namespace {
Status check_pair(std::size_t fast, std::size_t slow, const char* order_message) {
    if (fast == 0 || slow == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period(order_message);
    // fast is below slow by now, so this one bound holds for both.
    if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}
constexpr const char* PPO_ORDER = "PPO fast period must be < slow period";
}  // namespace

Result<Apo> Apo::create(std::size_t fast, std::size_t slow) {
    if (Status e = check_pair(fast, slow, "APO fast period must be strictly less than slow")) return *e;
    return Apo{fast, slow, {ExponentialAverage(fast), ExponentialAverage(slow)}};
}

std::optional<double> Apo::update(double x) {
    // A NaN or infinity stops here, before it can enter the averages and carry into later values.
    if (!is_finite(x)) return std::nullopt;
    auto fs = pair.step(x);
    if (!fs) return std::nullopt;
    return fs->first - fs->second;
}

Result<Ppo> Ppo::create(std::size_t fast, std::size_t slow) {
    if (Status e = check_pair(fast, slow, PPO_ORDER)) return *e;
    return Ppo{std::nullopt, {ExponentialAverage(fast), ExponentialAverage(slow)}, fast, slow};
}

std::optional<double> Ppo::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    auto fs = pair.step(x);
    if (!fs) return std::nullopt;
    const auto [f, s] = *fs;
    // A slow average of zero answers 0 instead of dividing; fast 11 and slow 10 give (1 × 100) /
    // 10 = 10.
    const double p = s == 0.0 ? 0.0 : ((f - s) * 100.0) / s;
    last = p;
    return p;
}

Result<PpoHistogram> PpoHistogram::create(std::size_t fast, std::size_t slow, std::size_t signal) {
    if (Status e = check_period(signal)) return *e;
    Result<Ppo> p = Ppo::create(fast, slow);
    if (!p) return p.error();
    return PpoHistogram{std::move(p).value(), std::nullopt, ExponentialAverage(signal), signal};
}

std::optional<double> PpoHistogram::update(double x) {
    std::optional<double> p = ppo.update(x);
    if (!p || !is_finite(*p)) return std::nullopt;
    std::optional<double> g = signal.step(*p);
    if (!g) return std::nullopt;
    const double h = *p - *g;
    last = h;
    return h;
}

}  // namespace brenzo::core
