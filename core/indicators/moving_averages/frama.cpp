/*
 * Keeps a window of recent finite inputs and, once it is full, compares the ranges of its older
 * and newer halves with the range of the whole. That ratio sets how strongly the newest input
 * moves the average. Create must size the window and set half, because the step divides by both
 * lengths.
 */
#include "core/indicators/moving_averages/frama.hpp"

#include <cmath>
#include <limits>

#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> frama_step(FramaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) s.recent.pop_front();
    s.recent.push_back(x);
    if (!s.recent.full()) return std::nullopt;
    constexpr double INF = std::numeric_limits<double>::infinity();
    double hi = -INF, lo = INF, hi1 = -INF, lo1 = INF, hi2 = -INF, lo2 = INF;
    for (std::size_t j = 0; j < s.period; ++j) {
        const double v = s.recent[j];
        if (v > hi) hi = v;
        if (v < lo) lo = v;
        if (j < s.half) {
            if (v > hi1) hi1 = v;
            if (v < lo1) lo1 = v;
        } else {
            if (v > hi2) hi2 = v;
            if (v < lo2) lo2 = v;
        }
    }
    const double half = static_cast<double>(s.half);
    const double n3 = (hi - lo) / static_cast<double>(s.period);
    const double n1 = (hi1 - lo1) / half;
    const double n2 = (hi2 - lo2) / half;
    // A flat window or half has no range to take a ratio or log of, so the slowest weight stands.
    double alpha = 0.01;
    if (n3 > 0.0 && n1 > 0.0 && n2 > 0.0) {
        // The log of the ratio, not a difference of logs: the same prices
        // times 2^k give the same ratio and so the same bits.
        const double dim = std::log((n1 + n2) / n3) / 0.6931471805599453;
        // Dimension 1 gives exp(0) = 1 and dimension 2 gives exp(-4.6), about 0.01. A straight run
        // 1, 2, 3, 4 has ratio (0.5 + 0.5) / 0.75, dimension about 0.415, and is capped at 1.
        const double a = std::exp((dim + -1.0) * -4.6);
        alpha = std::fmin(1.0, std::fmax(0.01, a));
    }
    const double prev = s.value ? *s.value : x;
    const double v = (1.0 - alpha) * prev + x * alpha;
    s.value = v;
    return v;
}

Result<Frama> Frama::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    if (period == 1) return CoreError::invalid_period("FRAMA period must be at least 2");
    if (period % 2 != 0) return CoreError::invalid_period("FRAMA period must be even");
    Frama f;
    f.state.recent = Ring<double>(period);
    f.state.period = period;
    f.state.half = period / 2;
    return f;
}


}  // namespace brenzo::core
