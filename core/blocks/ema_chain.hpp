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
// -0.0, while those before it step on by fma(alpha, x, (1 - alpha) * v).
// Reads the first D * (p - 1) + 1 inputs; e[k] is average k's value at the
// last of them.
template <std::size_t D>
std::array<double, D> ema_chain_seeds(const double* in, std::size_t p, double alpha, double one_minus_alpha) {
    static_assert(D >= 1);
    std::array<double, D> e{};
    const double pf = static_cast<double>(p);
    double sum = -0.0;
    for (std::size_t i = 0; i < p; ++i) sum = in[i] + sum;
    e[0] = sum / pf;
    std::size_t i = p;
    for (std::size_t k = 1; k < D; ++k) {
        sum = e[k - 1] + -0.0;
        for (const std::size_t end = i + (p - 1); i < end; ++i) {
            e[0] = std::fma(alpha, in[i], one_minus_alpha * e[0]);
            for (std::size_t j = 1; j < k; ++j) e[j] = std::fma(alpha, e[j - 1], one_minus_alpha * e[j]);
            sum = e[k - 1] + sum;
        }
        e[k] = sum / pf;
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
