// A chain of exponential averages of one period, each averaging the one
// before it (the first the input), started on a fresh column at once: the
// seeds of the whole-column kernels of DEMA and TEMA.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>

#include "core/numeric.hpp"

namespace brenzo::core {

// The chain's values where its last average seeds, formed as the steps form
// them: each average seeds on the mean of its first p inputs summed from
// -0.0 (their value where they are equal), while those before it step on by
// fma(alpha, x, (1 - alpha) * v) (v where x is v). Reads the first
// D * (p - 1) + 1 inputs; e[k] is average k's value at the last of them.
template <std::size_t D>
std::array<double, D> ema_chain_seeds(const double* in, std::size_t p, double alpha, double one_minus_alpha) {
    static_assert(D >= 1);
    std::array<double, D> e{};
    auto step = [&](double x, double v) {
        const double w = std::fma(alpha, x, one_minus_alpha * v);
        return x == v ? v : w;
    };
    double sum = -0.0;
    for (std::size_t i = 0; i < p; ++i) sum = in[i] + sum;
    e[0] = level_mean(sum, column_level(in, p), p);
    std::size_t i = p;
    for (std::size_t k = 1; k < D; ++k) {
        sum = e[k - 1] + -0.0;
        double level = e[k - 1];
        for (std::size_t j = 1; j < p; ++j, ++i) {
            e[0] = step(in[i], e[0]);
            for (std::size_t q = 1; q < k; ++q) e[q] = step(e[q - 1], e[q]);
            sum = e[k - 1] + sum;
            level = next_seed_level(level, e[k - 1], j);
        }
        e[k] = level_mean(sum, level, p);
    }
    return e;
}

// The averages take the values of a run that has seeded them all.
template <std::size_t D>
void take_chain_values(const std::array<ExponentialAverage*, D>& averages, const std::array<double, D>& e) {
    for (std::size_t k = 0; k < D; ++k) {
        averages[k]->value = e[k];
        averages[k]->seeded = true;
    }
}

}  // namespace brenzo::core
