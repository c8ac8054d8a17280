// JARQUEBERA: the Jarque-Bera normality statistic of the last `period`
// values, n / 6 * (S^2 + K^2 / 4) from their population skewness S and excess
// kurtosis K, recomputed from the window at every value.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/window_mean.hpp"
#include "core/indicators/statistics/shape_moments.hpp"
#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

inline double jarque_bera_readout(const Ring<double>& w) {
    const std::size_t count = w.size();
    const double n = static_cast<double>(count);
    WindowMean sum(-0.0, w[0]);
    for (std::size_t i = 0; i < count; ++i) sum.add(w[i]);
    const double mean = sum.mean(count);
    double s2 = 0.0, s3 = 0.0, s4 = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = w[i] - mean;
        const double d2 = d * d;
        s2 = s2 + d2;
        s3 = s3 + d * d2;
        s4 = s4 + d2 * d2;
    }
    const double m2 = s2 / n;
    if (m2 == 0.0) return 0.0;
    const double m3 = s3 / n;
    const double m4 = s4 / n;
    double skew = m3 / (std::sqrt(m2) * m2);
    double kurt = m4 / (m2 * m2) - 3.0;
    if (!is_finite(s4) || outside_normal_range(m2 * m2) || !is_finite(skew) || !is_finite(kurt)) {
        // Fourth powers of the deviations beyond the range of a double: the
        // same shape from the window at a scale of its own.
        const ShapeMoments s = scaled_shape_moments(w);
        if (s.m2 == 0.0) return 0.0;
        skew = s.skewness();
        kurt = s.excess_kurtosis();
    }
    return (kurt * kurt * 0.25 + skew * skew) * (n / 6.0);
}

struct JarqueBera : AnsweringRingIndicator {
    static Result<JarqueBera> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        if (period < 4) return CoreError::invalid_period("Jarque-Bera needs period >= 4");
        return JarqueBera{{{Ring<double>(period)}, std::nullopt}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return answer(jarque_bera_readout(ring));
    }
};

}  // namespace brenzo::core
