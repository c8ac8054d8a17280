/*
 * Solves small dense systems by Gaussian elimination on row-major arrays. One routine judges the
 * pivots and does the forward pass; the general solver adds back substitution to it, and the 4 x 4
 * singularity test runs it on a copy with no right-hand side. The pivoting solver asks that test
 * first, then eliminates its own still untouched matrix with row exchanges.
 */
#include "core/indicators/pairs/normal_equations.hpp"

#include <cmath>

namespace brenzo::core {

bool eliminate_without_exchanges(double* m, double* r, std::size_t k, double tolerance, double floor, double* diag) {
    // Saved up front because the elimination below overwrites the later diagonals, and each pivot
    // is measured against its original.
    for (std::size_t j = 0; j < k; ++j) diag[j] = std::fabs(m[j * k + j]);
    for (std::size_t j = 0; j < k; ++j) {
        const double* pj = m + j * k;
        const double p = pj[j];
        const double mag = std::fabs(p);
        // With <=, a zero pivot fails even when tolerance and floor are both 0, before anything is
        // divided by it.
        if (mag <= tolerance * diag[j] || mag <= floor) return false;
        for (std::size_t i = j + 1; i < k; ++i) {
            double* pi = m + i * k;
            const double f = pi[j] / p;
            for (std::size_t c = j; c < k; ++c) pi[c] = pi[c] - pj[c] * f;
            if (r) r[i] = r[i] - f * r[j];
        }
    }
    return true;
}

bool solve_normal_equations(double* m, double* r, double* x, std::size_t k, double tolerance, double floor) {
    // x holds the original diagonal until back substitution overwrites it.
    if (!eliminate_without_exchanges(m, r, k, tolerance, floor, x)) return false;
    // Counts k - 1 down to 0 without wrapping the unsigned index; every x[c] with c > i is already
    // solved.
    for (std::size_t i = k; i-- > 0;) {
        const double* pi = m + i * k;
        double s = -0.0;
        for (std::size_t c = i + 1; c < k; ++c) s = s + pi[c] * x[c];
        x[i] = (r[i] - s) / pi[i];
    }
    return true;
}

bool normal_matrix_singular4(const std::array<double, 16>& m, double tolerance) {
    std::array<double, 16> copy = m;
    std::array<double, 4> diag{};
    return !eliminate_without_exchanges(copy.data(), nullptr, 4, tolerance, 0.0, diag.data());
}

bool solve4_partial_pivoting(std::array<double, 16> m, std::array<double, 4> r, std::array<double, 4>& x,
                             double tolerance) {
    if (normal_matrix_singular4(m, tolerance)) return false;
    auto at = [&](std::size_t row, std::size_t col) -> double& { return m[row * 4 + col]; };
    for (std::size_t i = 0; i < 4; ++i) {
        std::size_t pivot = i;
        double best = std::fabs(at(i, i));
        for (std::size_t row = i + 1; row < 4; ++row) {
            const double v = std::fabs(at(row, i));
            // A NaN below the diagonal compares false and is never picked; a NaN on it stays the
            // pivot.
            if (v >= best) {
                best = v;
                pivot = row;
            }
        }
        if (best == 0.0) return false;
        if (pivot != i) {
            // The right-hand side moves with its row, while the unknowns keep their order.
            for (std::size_t c = 0; c < 4; ++c) std::swap(at(i, c), at(pivot, c));
            std::swap(r[i], r[pivot]);
        }
        const double p = at(i, i);
        for (std::size_t j = i + 1; j < 4; ++j) {
            const double f = at(j, i) / p;
            at(j, i) = at(j, i) - f * p;
            for (std::size_t c = i + 1; c < 4; ++c) at(j, c) = at(j, c) - at(i, c) * f;
            r[j] = r[j] - f * r[i];
        }
    }
    // Back substitution written out from the last unknown, reading only the upper triangle.
    x[3] = r[3] / at(3, 3);
    x[2] = (r[2] - at(2, 3) * x[3]) / at(2, 2);
    x[1] = (r[1] - (at(1, 2) * x[2] + at(1, 3) * x[3])) / at(1, 1);
    x[0] = (r[0] - ((at(0, 1) * x[1] + at(0, 2) * x[2]) + at(0, 3) * x[3])) / at(0, 0);
    return true;
}

}  // namespace brenzo::core
