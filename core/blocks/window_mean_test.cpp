/*
 * Checks bit for bit that a window of one repeated value yields that value and a mixed window its
 * sum over the count.
 */
#include "core/blocks/window_mean.hpp"

#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// Needs a non-empty v: v[0] is what the others are compared with.
double mean_of(const std::vector<double>& v, double zero) {
    WindowMean m(zero, v[0]);
    for (double x : v) m.add(x);
    return m.mean(v.size());
}
}  // namespace

TEST(window_mean_of_equal_values_is_the_value) {
    // 14 x 92.12 summed in order and divided by 14 is 92.11999999999999.
    double sum = 0.0;
    for (int i = 0; i < 14; ++i) sum = sum + 92.12;
    CHECK(sum / 14.0 != 92.12);
    for (double price : {92.12, 33.33, 0.1, 0.3, 7.77, 1234.567, -19.99}) {
        CHECK_BITS(mean_of(std::vector<double>(14, price), 0.0), price);
        CHECK_BITS(mean_of(std::vector<double>(7, price), -0.0), price);
    }
    CHECK_BITS(mean_of({-0.0, -0.0}, -0.0), -0.0);
}

TEST(window_mean_of_other_values_is_the_plain_quotient) {
    // 92.13 clears equal, and the last 92.12, though it matches the first, cannot set it again, so
    // the sum is divided.
    const std::vector<double> v{92.12, 92.12, 92.13, 92.12};
    double sum = -0.0;
    for (double x : v) sum = sum + x;
    CHECK_BITS(mean_of(v, -0.0), sum / 4.0);
    CHECK_BITS(mean_of({1.0, 2.0, 4.0}, 0.0), 7.0 / 3.0);
    CHECK_BITS(mean_of({5.0}, 0.0), 5.0);
}
