// Small dense solvers for the least-squares fits of the pair family: the
// normal equations of a regression (Gaussian elimination without row
// exchanges) and a 4 x 4 solve with partial pivoting.
//
// Singularity is judged relative to the matrix's own scale, so that a fit
// gives the same verdict in any units of its data: a pivot is negligible when
// it is at most `tolerance` times the original diagonal element of its column
// (the pivot of a normal matrix is what is left of that diagonal once the
// earlier columns are projected out), or at most an absolute `floor` that a
// caller may set from the rounding level of derived regressors. Exactly
// collinear columns leave a pivot of rounding size, well below the tolerance.
#pragma once
#include <array>
#include <cstddef>

namespace brenzo::core {

// The relative pivot tolerance for a normal matrix accumulated over `rows`
// observations of `k` regressors: a few units of rounding per accumulated
// term and per elimination step.
inline double normal_pivot_tolerance(std::size_t rows, std::size_t k) {
    return 8.0 * static_cast<double>(rows + k) * 0x1p-52;
}

// The sums of a least-squares fit, from +0.0 over the rows x (k values) and
// responses y in order: rhs[i] += y * x[i], m[i][j] += x[j] * x[i] (each term
// a product, then a sum). The matrix is symmetric term by term, so only its
// upper triangle is summed and mirror_normal_matrix copies it below.
inline void clear_normal_equations(double* m, double* rhs, std::size_t k) {
    for (std::size_t i = 0; i < k * k; ++i) m[i] = 0.0;
    for (std::size_t i = 0; i < k; ++i) rhs[i] = 0.0;
}
inline void add_normal_row(double* m, double* rhs, const double* x, double y, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) {
        rhs[i] = rhs[i] + y * x[i];
        for (std::size_t j = i; j < k; ++j) m[i * k + j] = m[i * k + j] + x[j] * x[i];
    }
}
inline void mirror_normal_matrix(double* m, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < i; ++j) m[i * k + j] = m[j * k + i];
}
// y - x . coef, the dot product summed in index order from -0.0.
inline double fit_residual(const double* x, const double* coef, double y, std::size_t k) {
    double fitted = -0.0;
    for (std::size_t j = 0; j < k; ++j) fitted = fitted + x[j] * coef[j];
    return y - fitted;
}

// Forward elimination of the k x k row-major m and the right-hand side r (may
// be null) without row exchanges: for each pivot column j and later row i,
// f = m[i][j] / m[j][j], m[i][c] -= m[j][c] * f for c >= j, r[i] -= f * r[j].
// `diag` (k values) receives the original diagonal. False, as soon as a pivot
// p has |p| <= tolerance * |its original diagonal| or |p| <= floor; a NaN
// pivot is not singular.
bool eliminate_without_exchanges(double* m, double* r, std::size_t k, double tolerance, double floor, double* diag);

// Solves m x = r by the elimination above and back substitution (x[i] = (r[i]
// - sum over c > i of m[i][c] * x[c], summed from -0.0 in increasing c) /
// m[i][i]). m and r are overwritten; x has k values. False when singular (x
// then holds nothing of use).
bool solve_normal_equations(double* m, double* r, double* x, std::size_t k, double tolerance, double floor);

// True when the symmetric 4 x 4 normal matrix m is singular by the rule above.
bool normal_matrix_singular4(const std::array<double, 16>& m, double tolerance);

// Solves m x = r (4 x 4, row-major) by Gaussian elimination with partial
// pivoting: the pivot row of column i is the row at or below i with the
// largest |m[r][i]|, the last one on ties. False when the normal matrix is
// singular by the rule above (tested before eliminating) or a chosen pivot is
// exactly zero; a NaN pivot does not fail.
bool solve4_partial_pivoting(std::array<double, 16> m, std::array<double, 4> r, std::array<double, 4>& x,
                             double tolerance);

}  // namespace brenzo::core
