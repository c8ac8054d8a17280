// The small solvers: hand-worked systems, singular and near-singular ones,
// and the same verdicts in any units.
#include "core/indicators/pairs/normal_equations.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// Solves a copy of m x = r with the tolerance of `rows` observations.
bool solve(std::vector<double> m, std::vector<double> r, std::vector<double>& x, std::size_t rows = 10,
           double floor = 0.0) {
    const std::size_t k = r.size();
    x.assign(k, -7.0);
    return solve_normal_equations(m.data(), r.data(), x.data(), k, normal_pivot_tolerance(rows, k), floor);
}
// The normal matrix of the columns of a design (rows x k, row-major).
std::vector<double> normal_matrix(const std::vector<double>& design, std::size_t k) {
    std::vector<double> m(k * k, 0.0);
    for (std::size_t t = 0; t < design.size() / k; ++t)
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = 0; j < k; ++j) m[i * k + j] = m[i * k + j] + design[t * k + j] * design[t * k + i];
    return m;
}
bool close(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::fabs(b); }
}  // namespace

TEST(normal_equations_hand_worked) {
    // f = 1/2 then 1/2: every step exact; x = (1, 1, 1).
    std::vector<double> x;
    CHECK(solve({4, 2, 2, 2, 5, 3, 2, 3, 6}, {8, 10, 11}, x));
    CHECK_BITS(x[0], 1.0);
    CHECK_BITS(x[1], 1.0);
    CHECK_BITS(x[2], 1.0);
    // 2 x 2: f = 1/2, pivot 3 - 2 * 0.5 = 2, r1 = 1 - 0.5 * 2 = 0: x = (0.5, 0).
    CHECK(solve({4, 2, 2, 3}, {2, 1}, x));
    CHECK_BITS(x[0], 0.5);
    CHECK_BITS(x[1], 0.0);
    // One unknown: x = r / m.
    CHECK(solve({8}, {2}, x));
    CHECK_BITS(x[0], 0.25);
}

TEST(normal_equations_singular_and_near_singular) {
    std::vector<double> x;
    // Exactly dependent rows: the second pivot is 0.
    CHECK(!solve({1, 2, 2, 4}, {1, 2}, x));
    CHECK(!solve({0, 0, 0, 1}, {0, 1}, x));  // a zero column
    // A pivot of 2^-50 relative to its diagonal is rounding for 10 rows...
    CHECK(!solve({1, 1, 1, 1 + 0x1p-50}, {2, 2}, x));
    // ... one of 1e-9 is a genuine, if ill-conditioned, system: x = (1, 1).
    CHECK(solve({1, 1, 1, 1 + 1e-9}, {2, 2 + 1e-9}, x));
    CHECK(close(x[0], 1.0, 1e-6) && close(x[1], 1.0, 1e-6));
    // A NaN pivot is not singular; its answer is NaN.
    CHECK(solve({std::nan(""), 1, 1, 1}, {1, 1}, x));
    CHECK(std::isnan(x[1]));
    // The absolute floor a caller sets from its data's rounding level.
    CHECK(solve({1e-30}, {1e-30}, x));
    CHECK(!solve({1e-30}, {1e-30}, x, 10, 1e-28));
}

TEST(normal_equations_verdicts_do_not_depend_on_units) {
    // A constant column beside the intercept: exactly collinear whatever the
    // constant, even where rounding leaves a pivot far above 1e-12.
    for (double c : {0.1, 3.0, 123456.789, 1e-7}) {
        std::vector<double> design;
        for (int t = 0; t < 30; ++t) design.insert(design.end(), {1.0, c});
        std::vector<double> x;
        CHECK(!solve(normal_matrix(design, 2), {30.0, 30.0 * c}, x, 30));
    }
    // A varying column in units of 1e-7 (a pivot near 1e-13, below the old
    // absolute threshold) solves as in units of 1: the same fit, rescaled.
    std::vector<double> unit, small;
    for (int t = 0; t < 20; ++t) {
        const double v = std::sin(0.7 * t) + 0.3 * std::cos(2.1 * t);
        unit.insert(unit.end(), {1.0, v});
        small.insert(small.end(), {1.0, v * 1e-7});
    }
    const std::vector<double> mu = normal_matrix(unit, 2), ms = normal_matrix(small, 2);
    // The response y = 2 + 3 v in both: slopes 3 and 3e7, intercept 2.
    std::vector<double> xu, xs;
    CHECK(solve(mu, {2.0 * mu[0] + 3.0 * mu[1], 2.0 * mu[2] + 3.0 * mu[3]}, xu, 20));
    CHECK(solve(ms, {2.0 * ms[0] + 3e7 * ms[1], 2.0 * ms[2] + 3e7 * ms[3]}, xs, 20));
    CHECK(close(xu[0], 2.0, 1e-12) && close(xu[1], 3.0, 1e-12));
    CHECK(close(xs[0], 2.0, 1e-9) && close(xs[1], 3e7, 1e-9));
}

TEST(partial_pivoting_four_by_four) {
    // Column 0's largest entry is in row 1, so the rows swap.
    const std::array<double, 16> m{1, 2, 0, 0, 2, 5, 0, 0, 0, 0, 3, 1, 0, 0, 1, 2};
    std::array<double, 4> x{};
    CHECK(solve4_partial_pivoting(m, {-1, -3, 5, 5}, x, normal_pivot_tolerance(10, 4)));
    const std::array<double, 4> want{1, -1, 1, 2};
    for (std::size_t i = 0; i < 4; ++i) CHECK(std::fabs(x[i] - want[i]) <= 1e-15);
    // The same system in other units of its second unknown.
    std::array<double, 16> scaled = m;
    for (std::size_t i = 0; i < 4; ++i) {
        scaled[i * 4 + 1] *= 1e-7;
        scaled[4 + i] *= 1e-7;
    }
    std::array<double, 4> y{};
    CHECK(solve4_partial_pivoting(scaled, {-1, -3e-7, 5, 5}, y, normal_pivot_tolerance(10, 4)));
    CHECK(close(y[1], -1e7, 1e-12) && close(y[3], 2.0, 1e-12));
    // A zero column and two equal columns are singular.
    const std::array<double, 16> zero_col{4, 0, 1, 1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 0, 1, 3};
    CHECK(normal_matrix_singular4(zero_col, normal_pivot_tolerance(10, 4)));
    CHECK(!solve4_partial_pivoting(zero_col, {1, 1, 1, 1}, x, normal_pivot_tolerance(10, 4)));
    std::vector<double> design;
    for (int t = 0; t < 12; ++t) {
        const double v = std::sin(1.3 * t);
        design.insert(design.end(), {1.0, std::cos(0.4 * t), v, v});
    }
    const std::vector<double> twin = normal_matrix(design, 4);
    std::array<double, 16> tm{};
    for (std::size_t i = 0; i < 16; ++i) tm[i] = twin[i];
    CHECK(!solve4_partial_pivoting(tm, {1, 1, 1, 1}, x, normal_pivot_tolerance(12, 4)));
}
