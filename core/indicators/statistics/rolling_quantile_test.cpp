/*
 * Exercises the two free functions behind the rolling quantile, interpolated_quantile and
 * sorted_abs_deviations, on small windows already in ascending order. Tables cover the ordinary
 * paths, and separate tests cover index saturation, gaps that overflow and the sign of zero. The
 * merge is also compared with a plain sort of the same deviations.
 */
#include "core/indicators/statistics/rolling_quantile.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;

TEST(interpolated_quantile_cases) {
    const std::vector<double> s = {1, 2, 3, 4};
    struct Case {
        double q, want;
    };
    // With 1.0 / 3.0 the position 3 * (1 / 3) rounds to exactly 1, so the weight is 0 and the
    // answer is s[1] = 2.
    const Case cases[] = {
        {0.5, 2.5}, {0.25, 1.75}, {1.0, 4.0}, {0.0, 1.0}, {0.75, 3.25},
        {2.0, 4.0},                     // beyond the end: the last value
        {1.0 / 3.0, (1.0 * ((3.0 * (1.0 / 3.0)) - 1.0)) + 2.0},
    };
    for (const Case& c : cases) CHECK_BITS(interpolated_quantile(s, c.q), c.want);
    const std::vector<double> one = {7.5};
    // A single value is returned before q is looked at, so even -4.0 is accepted here.
    for (double q : {0.0, 0.3, 1.0, -4.0}) CHECK_BITS(interpolated_quantile(one, q), 7.5);
    const std::vector<double> odd = {-3, 1, 8};
    CHECK_BITS(interpolated_quantile(odd, 0.5), 1.0);
}

TEST(interpolated_quantile_saturation_and_overflow) {
    const std::vector<double> s = {10, 20, 30};
    // A negative floor saturates to index 0: (20 - 10) * (-0.2 - -1) + 10.
    CHECK_BITS(interpolated_quantile(s, -0.1), ((20.0 - 10.0) * (-0.2 - -1.0)) + 10.0);
    // A NaN position saturates to index 0, but the weight stays NaN and carries through to the
    // answer.
    CHECK(std::isnan(interpolated_quantile(s, std::nan(""))));
    CHECK_BITS(interpolated_quantile(s, 1e300), 30.0);  // beyond the largest index
    // The last value is returned before the weight is formed, which would be infinity minus
    // infinity, a NaN.
    CHECK_BITS(interpolated_quantile(s, std::numeric_limits<double>::infinity()), 30.0);
    // A gap that overflows is weighed per neighbour: finite, between them.
    const std::vector<double> wide = {-1.7e308, 1.7e308};
    CHECK_BITS(interpolated_quantile(wide, 0.0), -1.7e308);
    // The gap of 3.4e308 overflows to infinity, so each neighbour is weighed by 0.5 and the two
    // halves cancel.
    CHECK_BITS(interpolated_quantile(wide, 0.5), 0.0);
    CHECK_BITS(interpolated_quantile(wide, 0.75), -1.7e308 * 0.25 + 1.7e308 * 0.75);
    CHECK_BITS(interpolated_quantile(wide, 1.0), 1.7e308);
    const std::vector<double> extreme = {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (double q : {0.1, 0.5, 0.9}) CHECK(is_finite(interpolated_quantile(extreme, q)));
}

TEST(interpolated_quantile_weight_zero_answers_the_value) {
    // (b - a) * 0 + a would turn -0.0 into +0.0.
    const std::vector<double> zeros = {-0.0, 0.0, 1.0};
    CHECK_BITS(interpolated_quantile(zeros, 0.0), -0.0);
    CHECK_BITS(interpolated_quantile(zeros, 0.5), 0.0);
    const std::vector<double> neg = {-0.0, -0.0};
    CHECK_BITS(interpolated_quantile(neg, 0.0), -0.0);
    CHECK_BITS(interpolated_quantile(neg, 1.0), -0.0);
}

TEST(sorted_abs_deviations_merge) {
    struct Case {
        std::vector<double> s;
        double c;
        std::vector<double> want;
    };
    // For centre 5 in {1, 5, 5, 6, 20} the search stops at index 1: the right side gives 0, 0, 1,
    // then the left's 4 beats 15, which is drained last.
    const Case cases[] = {
        {{1, 2, 4, 7}, 3, {1, 1, 2, 4}},
        {{2, 3, 9}, -1, {3, 4, 10}},   // centre below every value: right side only
        {{2, 3, 9}, 12, {3, 9, 10}},   // centre above every value: left side only
        {{1, 5, 5, 6, 20}, 5, {0, 0, 1, 4, 15}},
        {{-4, -1, 0.5, 2}, 0, {0.5, 1, 2, 4}},
        {{}, 1, {}},
        {{3}, 3, {0}},
    };
    std::vector<double> out;
    for (const Case& k : cases) {
        sorted_abs_deviations(k.s, k.c, out);
        CHECK_EQ(out.size(), k.want.size());
        // Bounded by both lengths, so a size mismatch is not followed by a read past either
        // vector.
        for (std::size_t i = 0; i < out.size() && i < k.want.size(); ++i) CHECK_BITS(out[i], k.want[i]);
    }
    // The deviation of -0.0 about +0.0 has its sign cleared.
    const std::vector<double> z = {-0.0, 0.0};
    sorted_abs_deviations(z, 0.0, out);
    CHECK_BITS(out[0], 0.0);
    CHECK_BITS(out[1], 0.0);
}

TEST(sorted_abs_deviations_matches_sorting_and_reuses_storage) {
    std::vector<double> s;
    // Quarter steps within -12.5 to 12.5: centres -20 and 40 fall outside every value, and 0.3
    // falls between steps.
    for (int i = 0; i < 31; ++i) s.push_back(std::floor(std::sin(i * 1.3) * 50.0) / 4.0);
    std::sort(s.begin(), s.end());
    std::vector<double> out;
    // Room for 64 exceeds the 31 deviations, so a changed data pointer would mean that the
    // function had replaced the caller's storage.
    out.reserve(64);
    const double* storage = out.data();
    for (double c : {-20.0, -1.25, 0.0, 0.3, 3.0, 40.0}) {
        sorted_abs_deviations(s, c, out);
        std::vector<double> want;
        for (double v : s) want.push_back(std::fabs(v - c));
        std::sort(want.begin(), want.end());
        CHECK_EQ(out.size(), want.size());
        for (std::size_t i = 0; i < want.size() && i < out.size(); ++i) CHECK_BITS(out[i], want[i]);
        CHECK(out.data() == storage);
    }
}
