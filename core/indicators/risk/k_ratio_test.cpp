#include "core/indicators/risk/k_ratio.hpp"

#include <cmath>

#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(k_ratio_reference_values) {
    // Curve 0.01, 0.03, 0.06: slope 0.025 over its standard error 0.005/sqrt(3).
    KRatio k = KRatio::create(3).value();
    const Answers a = feed(k, {0.01, 0.02, 0.03, 0.0});
    CHECK(!a[0] && !a[1]);
    CHECK(std::fabs(*a[2] - 5.0 * std::sqrt(3.0)) < 1e-9);
    CHECK(std::fabs(*a[3] - std::sqrt(3.0)) < 1e-9);
    // Curves that are exactly straight in doubles.
    KRatio line = KRatio::create(3).value();
    CHECK_ANSWERS(feed(line, {0.5, 0.25, 0.25}), none, none, 0.0);
}

TEST(k_ratio_constant_returns_answer_zero) {
    // 0.01 three times bends the curve by rounding only; a plain fit answers
    // above 1e15.
    for (std::size_t n : {3, 4, 30, 257}) {
        KRatio k = KRatio::create(n).value();
        std::optional<double> last;
        for (std::size_t i = 0; i < n + 5; ++i) last = k.update(0.01);
        CHECK_BITS(*last, 0.0);
    }
    // One different return: a real slope and a real spread.
    KRatio k = KRatio::create(3).value();
    const Answers a = feed(k, {0.01, 0.01, 0.0100001});
    CHECK(std::isfinite(*a[2]) && *a[2] > 0.0 && *a[2] < 1e9);
}

TEST(k_ratio_residual_without_a_standard_error_answers_zero) {
    // A sawtooth of 1e-161 over 1000 returns: the residual sum is a subnormal
    // (about 5e-321) that the divisions by n - 2 and Sxx round to 0, where
    // the slope over it would answer infinity.
    KRatio k = KRatio::create(1000).value();
    std::optional<double> last;
    for (std::size_t i = 0; i < 1000; ++i) last = k.update(1e-161 * static_cast<double>(i % 2));
    CHECK_BITS(*last, 0.0);
}

TEST(k_ratio_returns_equal_after_the_first_answer_zero) {
    // The first return only sets where the curve starts: 0.03 then 0.01 twice
    // is the straight curve 0.03, 0.04, 0.05, which rounding bends.
    KRatio three = KRatio::create(3).value();
    CHECK_ANSWERS(feed(three, {0.03, 0.01, 0.01}), none, none, 0.0);
    // The window of a halt after a move: a plain fit answers about 1.6e16.
    KRatio k = KRatio::create(30).value();
    std::optional<double> last = k.update(0.0123);
    for (int i = 0; i < 29; ++i) last = k.update(0.0071);
    CHECK_BITS(*last, 0.0);
    // A kink after the second return is a real spread.
    KRatio kink = KRatio::create(4).value();
    const Answers a = feed(kink, {0.03, 0.02, 0.01, 0.01});
    CHECK(std::isfinite(*a[3]) && *a[3] > 0.0 && *a[3] < 1e9);
}
