#include "core/indicators/trend/psar.hpp"
#include "core/indicators/trend/sarext.hpp"

#include <cmath>
#include <random>

#include "check.hpp"

using namespace brenzo::core;

TEST(sarext_with_plain_settings_is_psar_signed) {
    std::mt19937_64 rng(3);
    std::normal_distribution<double> d(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto p = Psar::create(0.03, 0.01, 0.25).value();
    auto e = SarExt::create(0.0, 0.0, 0.03, 0.01, 0.25, 0.03, 0.01, 0.25).value();
    double x = 100.0;
    int shorts = 0;
    for (int i = 0; i < 5000; ++i) {
        x += d(rng);
        const double h = x + u(rng), l = x - u(rng);
        auto a = p.step(h, l);
        auto b = e.step(h, l);
        CHECK_EQ(a.has_value(), b.has_value());
        if (!a) continue;
        CHECK_BITS(*a, std::fabs(*b));
        CHECK_EQ(p.is_short, *b < 0.0);
        shorts += p.is_short;
    }
    CHECK(shorts > 100);
}

TEST(sarext_offset_and_start_value) {
    // Reversal to short with offset 0.01 and s = 100: SAR 101, answered negative.
    auto e = SarExt::create(0.0, 0.01, 0.02, 0.02, 0.2, 0.02, 0.02, 0.2).value();
    CHECK(!e.step(99, 98));
    CHECK_BITS(*e.step(100, 99), 98.0);
    CHECK_BITS(*e.step(100, 90), -101.0);
    CHECK_BITS(e.sar, 101.0);
    // A negative start value starts short at its magnitude.
    auto s = SarExt::create(-5.0, 0.0, 0.02, 0.02, 0.2, 0.02, 0.02, 0.2).value();
    CHECK(!s.step(4, 3));
    CHECK_BITS(*s.step(4.5, 3), -5.0);
    CHECK_BITS(s.af, 0.02);
}

TEST(psar_acceleration_reaches_the_cap) {
    auto p = Psar::create(0.02, 0.5, 0.2).value();
    p.step(10, 9);
    p.step(11, 10);
    p.step(12, 11);
    CHECK_BITS(p.af, 0.2);
}

TEST(psar_reversal_level_keeps_a_negative_zero) {
    // Long from the first two bars with the stop at the low -2; the third low
    // breaks it, so the stop turns short at the highest of the extreme point
    // and the last two highs, all -0.0. PSAR keeps that level as it is;
    // SAREXT stores -0.0 + |-0.0| * 0.0 = +0.0 and answers it negated.
    auto p = Psar::create(0.02, 0.02, 0.2).value();
    auto e = SarExt::create(0.0, 0.0, 0.02, 0.02, 0.2, 0.02, 0.02, 0.2).value();
    CHECK(!p.step(-0.0, -2.0));
    CHECK(!e.step(-0.0, -2.0));
    CHECK_BITS(*p.step(-0.0, -1.0), -2.0);
    CHECK_BITS(*e.step(-0.0, -1.0), -2.0);
    CHECK_BITS(*p.step(-0.0, -3.0), -0.0);
    CHECK(p.is_short);
    CHECK_BITS(*e.step(-0.0, -3.0), -0.0);
    CHECK_BITS(e.sar, 0.0);
}
