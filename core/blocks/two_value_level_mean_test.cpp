#include "core/blocks/two_value_level_mean.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

// Two prices after a walk: once the window holds only them, the mean is the
// one of their counts, the same after any history.
TEST(two_value_level_mean_answers_the_counts_whatever_came_before) {
    TwoValueLevelMean walked(4), fresh(4);
    const double walk[] = {5512.37, 5498.11, 5601.93, 5433.5, 5470.01, 5500.0};
    for (double x : walk) walked.step(x);
    const double lo = 5500.0, hi = 5500.01;
    std::vector<double> a, b;
    for (int i = 0; i < 40; ++i) {
        const double x = i % 3 == 0 ? hi : lo;
        const std::optional<double> m = walked.step(x), f = fresh.step(x);
        if (i >= 4) {
            a.push_back(*m);
            b.push_back(*f);
        }
    }
    for (std::size_t i = 0; i < a.size(); ++i) CHECK_BITS(a[i], b[i]);
    // The last window is hi, lo, lo, hi: two uppers of four. The walk's last
    // price is lo, so the run of two values reached the window on step 2.
    CHECK_BITS(a.back(), std::fma(hi - lo, 0.5, lo));
    CHECK(walked.two_steps == 38 && fresh.two_steps == 37);
}

// A price that equals the mean of its window as decimals is its mean.
TEST(two_value_level_mean_decimal_tie_is_the_value) {
    TwoValueLevelMean m(3);
    // (92.15 + 92.05 + 92.1) / 3 rounds to 92.09999999999998.
    m.step(92.15);
    m.step(92.05);
    const std::optional<double> v = m.step(92.1);
    CHECK(v && *v == 92.1);
    // Not a tie: the mean of 92.05, 92.1 and 92.15 is not 92.15.
    const std::optional<double> w = m.step(92.15);
    CHECK(w && *w != 92.15 && std::fabs(*w - 92.1) < 1e-9);
}

// Windows of one or two values keep the running mean's answers.
TEST(two_value_level_mean_short_windows_are_the_running_mean) {
    TwoValueLevelMean m(2);
    RunningMean r(2);
    const double xs[] = {0.1, 0.2, 0.1, 0.2, 0.3, 0.3};
    for (double x : xs) {
        const std::optional<double> a = m.step(x), b = r.step(x);
        CHECK(a.has_value() == b.has_value());
        if (a) CHECK_BITS(*a, *b);
    }
}

// The steps in a row of two values end with the bounce: a class that acts
// once they reach its own window (TII re-sums its deviations) acts once.
TEST(two_value_level_mean_two_steps_end_with_the_bounce) {
    TwoValueLevelMean m(3);
    const double xs[] = {10.0, 10.5, 10.0, 10.5, 10.0, 10.5, 11.25, 12.0, 13.5};
    std::vector<std::size_t> steps;
    for (double x : xs) {
        m.step(x);
        steps.push_back(m.two_steps);
    }
    const std::vector<std::size_t> want = {0, 0, 1, 2, 3, 4, 0, 0, 0};
    CHECK(steps == want);
}
