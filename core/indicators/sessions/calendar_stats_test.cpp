/*
 * Compares the per-slot statistics with hand-computed and two-pass values. Results that rounding
 * can shift get a tolerance; the exact ones are tested with ==.
 */
#include "core/indicators/sessions/calendar_stats.hpp"

#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

TEST(calendar_simple_return_guards_a_zero_base) {
    CHECK(simple_return(110.0, 100.0) == 110.0 / 100.0 - 1.0);
    CHECK(simple_return(5.0, 0.0) == 0.0 && simple_return(5.0, -0.0) == 0.0);
    // 1e-320 is subnormal but not zero, so it passes the guard, and the quotient of about 1e320
    // exceeds the largest double.
    CHECK(std::isinf(simple_return(1.0, 1e-320)));
}

TEST(calendar_running_moments_match_the_two_pass_values) {
    RunningMoments m;
    m.add(0.01);
    CHECK(m.deviation() == 0.0);
    m.add(0.03);
    // Mean 0.02, sample variance 0.0002: the deviation is |r1 - r2| / sqrt(2).
    CHECK(std::fabs(m.mean - 0.02) < 1e-17 && std::fabs(m.variance() - 0.0002) < 1e-16);
    CHECK(std::fabs(m.deviation() - 0.02 / std::sqrt(2.0)) < 1e-17);
    const double xs[] = {3.5, -1.25, 7.0, 0.5, 2.0};
    RunningMoments k;
    double mean = 0.0, ss = 0.0;
    for (double x : xs) {
        k.add(x);
        mean += x / 5.0;
    }
    for (double x : xs) ss += (x - mean) * (x - mean);
    // The sample variance divides by n - 1, hence ss / 4.0 for five samples.
    CHECK(k.count == 5 && std::fabs(k.mean - mean) < 1e-15 && std::fabs(k.variance() - ss / 4.0) < 1e-13);
}

TEST(calendar_mean_slots_answer_zero_for_empty_slots) {
    MeanSlots s(4);
    s.add(2, 0.5);
    s.add(2, 1.5);
    s.add(0, -3.0);
    double out[4];
    s.write(out);
    // Slot 2 holds (0.5 + 1.5) / 2.
    CHECK(out[0] == -3.0 && out[1] == 0.0 && out[2] == 1.0 && out[3] == 0.0);
    s.clear();
    s.write(out);
    CHECK(out[0] == 0.0 && out[2] == 0.0);
}
