/*
 * Checks the autocorrelation periodogram and the even better sine through create, update and
 * reset, and reads their state where an answer alone would not show the cause. The periodogram
 * tests cover the argument rules, the size limit of its angle table, agreement between runs with
 * and without that table, and the period found for a sine. The sine tests recompute the first
 * answer with a fixed grouping of operations, because it is compared bit for bit.
 */
#include "core/indicators/cycles/autocorrelation_periodogram.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/cycles/evenbettersine.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

TEST(autocorrpgram_constructor_rules) {
    const std::string order = "autocorrelation periodogram needs AvgLength < min_period < max_period";
    const std::string lp = "lp_period must be strictly less than hp_period";
    struct Case {
        std::size_t lo, hi;
        ErrorKind kind;
        std::string message;
    };
    const Case bad[] = {
        {0, 48, ErrorKind::PeriodZero, ""}, {10, 0, ErrorKind::PeriodZero, ""},
        {3, 48, ErrorKind::InvalidPeriod, order}, {20, 20, ErrorKind::InvalidPeriod, order},
        {4, 10, ErrorKind::InvalidPeriod, lp},
        // Sizes that would wrap are refused rather than wrapped.
        {10, SIZE_MAX - 1, ErrorKind::InvalidPeriod, MAX_PERIOD_MESSAGE},
    };
    for (const Case& c : bad) {
        auto e = AutocorrelationPeriodogram::create(c.lo, c.hi);
        CHECK(!e && e.error().kind == c.kind);
        // The text is compared only where the error carries one, since a std::string cannot be
        // compared with a null pointer.
        if (!e && e.error().message) CHECK(e.error().message == c.message);
    }
    // With max_period 10 the fixed smoother length 10 is not below the high-pass length, so 11 is
    // the smallest that passes.
    CHECK(AutocorrelationPeriodogram::create(4, 11));
    AutocorrelationPeriodogram d = AutocorrelationPeriodogram::create(10, 48).value();
    CHECK_EQ(d.warmup_period(), std::size_t{51});
    // 39 is 48 - 10 + 1 and 46 is 48 - 2, the same two factors the limit test below multiplies.
    CHECK_EQ(d.state.table.size(), std::size_t{39 * 46});
}

TEST(autocorrpgram_table_limit_without_overflow) {
    CHECK(autocorr_table_fits(10, 260));   // 251 * 258 = 64758
    CHECK(!autocorr_table_fits(10, 262));  // 253 * 260 = 65780
    CHECK(!autocorr_table_fits(4, 300));   // 297 * 298 = 88506
    // Exactly 65536 entries fit and 65538 do not, so the limit is inclusive.
    CHECK(autocorr_table_fits(32769, 32770));   // 2 * 32768 = 65536
    CHECK(!autocorr_table_fits(32770, 32771));  // 2 * 32769
    // A product that would wrap to a small number must not pass.
    CHECK(!autocorr_table_fits(4, (std::size_t{1} << 32) + 2));
    CHECK(!autocorr_table_fits(4, SIZE_MAX / 2));
}

TEST(autocorrpgram_table_and_direct_angles_agree) {
    AutocorrelationPeriodogram a = AutocorrelationPeriodogram::create(10, 60).value();
    AutocorrelationPeriodogram b = a;
    // If the first object had no table either, both would take the direct path and the comparison
    // would prove nothing.
    CHECK(!a.state.table.empty());
    b.state.table.clear();
    for (int t = 0; t < 300; ++t) {
        const double x = 100.0 + 10.0 * std::sin(2.0 * 3.141592653589793 * t / 17.0) + 0.3 * (t % 5);
        const auto u = a.update(x), v = b.update(x);
        CHECK(u.has_value() == v.has_value() && (!u || same_bits(*u, *v)));
    }
}

TEST(autocorrpgram_finds_the_cycle) {
    // Constant input: every correlation is 0, so min_period from input 51 on.
    AutocorrelationPeriodogram c = AutocorrelationPeriodogram::create(10, 48).value();
    for (int i = 1; i <= 80; ++i) {
        const auto v = c.update(5.0);
        CHECK_EQ(v.has_value(), i >= 51);
        if (v) CHECK(*v == 10.0);
    }
    CHECK(c.state.max_power == 0.0);
    // A sine of 20 bars settles between 20.0 and 20.5.
    AutocorrelationPeriodogram s = AutocorrelationPeriodogram::create(10, 48).value();
    for (int t = 0; t < 600; ++t) {
        const auto v = s.update(100.0 + 10.0 * std::sin(2.0 * 3.141592653589793 * t / 20.0));
        if (v) CHECK(*v >= 10.0 && *v <= 48.0);
        // t = 250 is the 251st input, 200 after the first answer, which leaves time to settle.
        if (t >= 250) CHECK(v && *v >= 20.0 && *v <= 20.5);
    }
    // NaN changes nothing; reset returns to fresh.
    AutocorrelationPeriodogram before = s;
    CHECK(!s.update(std::nan("")));
    // Only s was given the NaN; equal bits on the next input show that it left no trace in the
    // state.
    CHECK(same_bits(*s.update(1.0), *before.update(1.0)));
    s.reset();
    // The table outlives a reset, unlike the filtered values and the power maximum.
    CHECK(!s.is_ready() && s.state.filtered.empty() && s.state.max_power == 0.0 && !s.state.table.empty());
}

TEST(evenbettersine_range_and_constructor) {
    EvenBetterSine w = EvenBetterSine::create(40, 10).value();
    for (int i = 1; i <= 30; ++i) {
        const auto v = w.update(42.0);
        CHECK_EQ(v.has_value(), i >= 3);
        // A constant has a zero high-pass, so mean over root mean square would be 0 / 0; the
        // answer must be 0.0, not NaN.
        if (v) CHECK_BITS(*v, 0.0);
    }
    EvenBetterSine r = EvenBetterSine::create(12, 4).value();
    for (int t = 0; t < 400; ++t) {
        const auto v = r.update(std::sin(t * 0.9) * 1e3 + std::cos(t * 0.13) * 50.0);
        if (v) CHECK(*v >= -1.0 && *v <= 1.0);
    }
    // The first answer by hand: high-pass 0, then (x2 - x1) k; the first
    // two smoother outputs pass their inputs through.
    EvenBetterSine h = EvenBetterSine::create(40, 10).value();
    h.update(1.0);
    h.update(2.0);
    const double k = (1.0 + h.state.alpha1) * 0.5;
    const double a2 = 1.0 * k, a3 = h.state.alpha1 * a2 + 1.0 * k;
    const SuperSmootherCoefficients c = h.state.smoother.c;
    const double f3 = (c.c1 * ((a2 + a3) * 0.5) + c.c2 * a2) + c.c3 * 0.0;
    const double p = ((0.0 * 0.0) + ((a2 * a2) + (f3 * f3))) / 3.0;
    double want = ((0.0 + (f3 + a2)) / 3.0) / std::sqrt(p);
    // The mean of three values cannot exceed their root mean square, so this cap matters only for
    // rounding.
    want = want > 1.0 ? 1.0 : want;
    CHECK_BITS(*h.update(3.0), want);
    CHECK(std::get<0>(h.params()) == 40 && std::get<1>(h.params()) == 10);

    CHECK(!EvenBetterSine::create(0, 10) && EvenBetterSine::create(0, 10).error().kind == ErrorKind::PeriodZero);
    CHECK(!EvenBetterSine::create(40, 0));
    auto m = EvenBetterSine::create(40, MAX_PERIOD + 1);
    CHECK(!m && m.error().message == MAX_PERIOD_MESSAGE);
    // MAX_PERIOD limits the second length only; the first may exceed it.
    CHECK(EvenBetterSine::create(MAX_PERIOD + 1, 10));
}
