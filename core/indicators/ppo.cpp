#include "core/indicators/ppo.hpp"

#include <cmath>

namespace brenzo::core {

namespace {
Status check_pair(std::size_t fast, std::size_t slow, const char* order_message) {
    if (fast == 0 || slow == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period(order_message);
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
    if (!is_finite(x)) return std::nullopt;
    auto fs = pair.step(x);
    if (!fs) return std::nullopt;
    return fs->first - fs->second;
}

// Per-row steps until the slow average is seeded; then, for a column within
// the steady bound, the same arithmetic without the step's tests.
template <class Ind, class Steady>
void pair_batch(Ind& ind, AveragePair& pair, const double* in, std::size_t n, double* out, std::size_t out_n,
                Steady steady) {
    assert_batch_lengths(n, out_n);
    if (!fast::bounded(in, n, STEADY_INPUT_BOUND)) {
        default_batch_loop(ind, in, n, out, out_n);
        return;
    }
    std::size_t i = 0;
    for (; i < n && !pair.slow.seeded; ++i) {
        std::optional<double> v = ind.update(in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    if (i == n) return;
    double f = pair.fast.value, s = pair.slow.value;
    for (; i < n; ++i) {
        const double x = in[i];
        pair.fast.value = f = std::fma(pair.fast.alpha, x, pair.fast.one_minus_alpha * f);
        pair.slow.value = s = std::fma(pair.slow.alpha, x, pair.slow.one_minus_alpha * s);
        out[i] = steady(f, s);
    }
}

void Apo::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    pair_batch(*this, pair, in, n, out, out_n, [](double f, double s) { return f - s; });
}

void Ppo::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    pair_batch(*this, pair, in, n, out, out_n,
               [](double f, double s) { return s == 0.0 ? 0.0 : ((f - s) * 100.0) / s; });
    // A PPO is never NaN: a NaN last row is a row without an answer.
    if (n > 0 && !std::isnan(out[n - 1])) last = out[n - 1];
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
