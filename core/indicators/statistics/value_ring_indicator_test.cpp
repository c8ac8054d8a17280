// The classes that rescan a plain ring: MIDPOINT, MIDPRICE, ROLLINGMINMAX,
// RollingPercentileRank, JARQUEBERA, Autocorrelation, HurstExponent,
// LogReturn, SHANNONENT and SAMPLEENT.
#include "core/indicators/statistics/value_ring_indicator.hpp"

#include <cmath>

#include "core/indicators/statistics/autocorrelation.hpp"
#include "core/indicators/statistics/hurst_exponent.hpp"
#include "core/indicators/statistics/jarquebera.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/indicators/statistics/midpoint.hpp"
#include "core/indicators/statistics/midprice.hpp"
#include "core/indicators/statistics/rolling_percentile_rank.hpp"
#include "core/indicators/statistics/rollingminmax.hpp"
#include "core/indicators/statistics/sampleent.hpp"
#include "core/indicators/statistics/shannonent.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// Only the high and the low vary between bars; the other prices repeat the low, and the last two
// fields are zero.
Candle bar(double high, double low) { return Candle{low, high, low, low, 0.0, 0}; }
}  // namespace

TEST(extremes_and_ranks_reference_values) {
    Midpoint m = Midpoint::create(3).value();
    // The answer is halfway between the extremes: (1 + 5) / 2 = 3, then (3 + 5) / 2 = 4 once the 1
    // has left.
    CHECK_ANSWERS(feed(m, {1, 5, 3, 4}), none, none, 3.0, 4.0);
    Midpoint huge = Midpoint::create(2).value();
    // The plain sum 3.2e308 exceeds the largest double, so adding before halving would give
    // infinity here.
    CHECK_ANSWERS(feed(huge, {1.5e308, 1.7e308}), none, 1.6e308);
    Midprice p = Midprice::create(2).value();
    CHECK(!p.update(bar(10, 8)));
    // The highest high is 12 and the lowest low is 8, taken from different bars, which gives 10.
    CHECK_BITS(*p.update(bar(12, 9)), 10.0);
    Midprice p1 = Midprice::create(1).value();
    CHECK_BITS(*p1.update(bar(12, 9)), 10.5);
    RollingMinMax s = RollingMinMax::create(3).value();
    // The newest value is scaled by the window's range: 3 in {1, 2, 3} gives 1, and 2 in {2, 3, 2}
    // gives 0. The last window is {2, 2, 2}, where the range is zero and the answer is 0.5.
    CHECK_ANSWERS(feed(s, {1, 2, 3, 2, 2, 2}), none, none, 1.0, 0.0, 0.0, 0.5);
    RollingMinMax wide = RollingMinMax::create(2).value();
    // The range of 2e308 overflows a double, yet the two ends must still map to exactly 1 and 0.
    CHECK_ANSWERS(feed(wide, {-1e308, 1e308, -1e308}), none, 1.0, 0.0);
    struct Case {
        std::initializer_list<double> xs;
        double want;
    };
    // The rank of the newest value counts the values below it plus half of those equal to it,
    // itself included. For {1, 2, 2, 2} that is 1 + 1.5 = 2.5 of 4, or 62.5. In the last case -0.0
    // and 0.0 count as equal, giving 1 of 4, or 25.
    for (const Case& c : {Case{{1, 2, 3, 4}, 87.5}, Case{{4, 3, 2, 1}, 12.5}, Case{{6, 6, 6, 6}, 50.0},
                          Case{{1, 2, 2, 2}, 62.5}, Case{{3, -0.0, 1, 0.0}, 25.0}}) {
        RollingPercentileRank r = RollingPercentileRank::create(4).value();
        CHECK_BITS(*feed(r, c.xs).back(), c.want);
    }
    RollingPercentileRank one = RollingPercentileRank::create(1).value();
    // A lone value is equal only to itself, so half of one in one gives 50 whatever the value.
    CHECK_ANSWERS(feed(one, {3, -8}), 50.0, 50.0);
}

TEST(extremes_and_ranks_lifecycle_and_rules) {
    RollingMinMax s = RollingMinMax::create(2).value();
    // The NaN takes no slot, so the window becomes {1, 3} at the third call and 3 scales to 1.
    CHECK_ANSWERS(feed(s, {1, NaN, 3}), none, none, 1.0);
    // A rejected value answers nothing, but the full window stays ready.
    CHECK(s.is_ready() && !s.update(Inf) && s.is_ready());
    s.reset();
    CHECK(!s.is_ready() && s.warmup_period() == 2);
    // A period of 1 gets the class's own message, while 0 gets the general zero-period error.
    CHECK(RollingMinMax::create(1).error() == CoreError::invalid_period("min-max scaler needs period >= 2"));
    CHECK(RollingMinMax::create(0).error() == CoreError::period_zero());
    CHECK(Midpoint::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(Midprice::create(0).error() == CoreError::period_zero());
    CHECK(RollingPercentileRank::create(MAX_PERIOD).ok());
}

TEST(distribution_measures_reference_values) {
    JarqueBera jb = JarqueBera::create(4).value();
    // For {1, 2, 3, 4} the skewness is 0 and the excess kurtosis is 2.5625 / 1.5625 - 3 = -1.36,
    // so the statistic is 4 / 6 * (1.36 * 1.36 / 4), about 0.3083.
    CHECK_ANSWERS(feed(jb, {1, 2, 3, 4, 10}), none, none, none, 0.3082666666666667, 0.7456518479457063);
    JarqueBera jb5 = JarqueBera::create(5).value();
    CHECK_BITS(*feed(jb5, {1, 2, 3, 4, 100}).back(), 1.8815278619618137);
    JarqueBera flat = JarqueBera::create(4).value();
    // Equal values have zero variance, and the answer is then 0 and not a NaN from 0 / 0.
    CHECK_BITS(*feed(flat, {3, 3, 3, 3}).back(), 0.0);
    Autocorrelation a = Autocorrelation::create(4, 1).value();
    // Both windows have mean 2.5 and squared deviations summing to 5. The lag-1 products sum to
    // 1.25 for {1, 2, 3, 4} and to -1.75 for {2, 3, 4, 1}, which gives 0.25 and -0.35.
    CHECK_ANSWERS(feed(a, {1, 2, 3, 4, 1}), none, none, none, 0.25, -0.35);
    Autocorrelation a2 = Autocorrelation::create(5, 2).value();
    CHECK_BITS(*feed(a2, {1, 3, 1, 3, 1}).back(), 0.5666666666666667);
    Autocorrelation a3 = Autocorrelation::create(3, 1).value();
    CHECK_BITS(*feed(a3, {2, 2, 2}).back(), 0.0);
    LogReturn r = LogReturn::create(1).value();
    // Zero, negative and NaN inputs answer nothing and are not stored, so 121 is compared with 110
    // and gives ln 1.1 again.
    CHECK_ANSWERS(feed(r, {100, 110, 0, -5, NaN, 121}), none, 0.09531017980432493, none, none, none,
                  0.09531017980432493);
    LogReturn r2 = LogReturn::create(2).value();
    CHECK_ANSWERS(feed(r2, {100, 110, 121, 100}), none, none, 0.1906203596086497, -0.0953101798043249);
    // A return over a given period needs one value more than that period, so the warm-up of r is 2
    // while its period is 1.
    CHECK(r.warmup_period() == 2 && r2.period() == 2);
}

TEST(hurst_exponent_reference_values) {
    struct Case {
        std::size_t period, chunks;
        std::initializer_list<double> xs;
        double want;
    };
    // Each window's range of cumulated deviations is divided by its deviation, and the answer is
    // the log-log slope of that ratio against chunk length. For 1 to 8 the whole window gives 8 /
    // 2.291 = 3.491 and each half 2 / 1.118 = 1.789, so the slope is log2(1.952), about 0.965. The
    // fourth case has a raw slope of about 1.53, and 1.0 is expected. With fewer than two usable
    // points the answer is 0.5.
    const Case cases[] = {
        {8, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 0.9648053360543013},
        {8, 4, {1, 3, 2, 5, 4, 6, 5, 8}, 0.8186684731841334},
        {8, 2, {1, 1, 2, 1, 2, 1, 1, 2}, 0.0},   // negative slope
        {8, 2, {1, 1, 1, 1, 1, 2, 1, 2}, 1.0},   // the flat half is left out of k = 2
        {8, 2, {1, 1, 1, 1, 2, 2, 2, 2}, 0.5},   // one point only
        {8, 2, {4, 4, 4, 4, 4, 4, 4, 4}, 0.5},
    };
    for (const Case& c : cases) {
        HurstExponent h = HurstExponent::create(c.period, c.chunks).value();
        const Answers a = feed(h, c.xs);
        // The value before the last must answer nothing and the last must answer, which pins the
        // warm-up to exactly the period.
        CHECK(!a[c.period - 2] && a.back());
        CHECK_BITS(*a.back(), c.want);
    }
}

TEST(distribution_measures_rules) {
    CHECK(JarqueBera::create(3).error() == CoreError::invalid_period("Jarque-Bera needs period >= 4"));
    CHECK(JarqueBera::create(0).error() == CoreError::period_zero());
    CHECK(JarqueBera::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(Autocorrelation::create(20, 0).error() == CoreError::invalid_period("autocorrelation lag must be >= 1"));
    CHECK(Autocorrelation::create(5, 5).error() == CoreError::invalid_period("autocorrelation needs period > lag"));
    // With a lag given, a period of 0 is reported as not exceeding the lag, not as a zero period.
    CHECK(Autocorrelation::create(0, 1).error() == CoreError::invalid_period("autocorrelation needs period > lag"));
    CHECK(HurstExponent::create(100, 1).error() == CoreError::invalid_period("Hurst chunks must be >= 2"));
    // Four chunks of at least two values need 8, so 7 is one short.
    CHECK(HurstExponent::create(7, 4).error() == CoreError::invalid_period("Hurst period must be >= 2 * chunks"));
    CHECK(HurstExponent::create(SIZE_MAX, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(HurstExponent::create(8, 4).ok());
    CHECK(LogReturn::create(0).error() == CoreError::period_zero());
    CHECK(LogReturn::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    // A NaN in a full window changes nothing.
    JarqueBera a = JarqueBera::create(4).value(), b = JarqueBera::create(4).value();
    const Answers dirty = feed(a, {1, 2, 3, 4, NaN, 10});
    CHECK(a.is_ready() && !dirty[4]);
    CHECK_BITS(*dirty[5], *feed(b, {1, 2, 3, 4, 10})[4]);
}

TEST(entropy_reference_values) {
    ShannonEntropy s = ShannonEntropy::create(4, 2).value();
    // Two bins over 1 to 4 split at 2.5 and hold two values each, which is 1 bit. For {2, 3, 4, 4}
    // the split is at 3, which falls in the upper bin, so the counts are 1 and 3 and the entropy
    // about 0.811.
    CHECK_ANSWERS(feed(s, {1, 2, 3, 4, 4}), none, none, none, 1.0, 0.8112781244591328);
    ShannonEntropy d = ShannonEntropy::create(20, 8).value();
    for (int i = 0; i < 19; ++i) CHECK(!d.update(i));
    CHECK_BITS(*d.update(19), 2.970950594454669);
    ShannonEntropy t = ShannonEntropy::create(8, 3).value();
    // The bins are 3 wide and the maximum 9 belongs to the last one instead of opening a fourth,
    // so the counts are 3, 3, 2.
    CHECK_BITS(*feed(t, {0, 1, 2, 3, 4, 5, 6, 9}).back(), 1.561278124459133);
    ShannonEntropy one = ShannonEntropy::create(1, 8).value();
    CHECK_ANSWERS(feed(one, {5, 6}), 0.0, 0.0);
    // More bins than values: the same entropy from the sorted bin indices.
    ShannonEntropy many = ShannonEntropy::create(4, 1000).value();
    CHECK_BITS(*feed(many, {1, 2, 2, 4}).back(), 1.5);
    // A span that overflows is still binned.
    ShannonEntropy wide = ShannonEntropy::create(2, 4).value();
    CHECK_ANSWERS(feed(wide, {-1e308, 1e308}), none, 1.0);
    SampleEntropy e = SampleEntropy::create(5, 1, 0.5).value();
    // Two pairs match at length 1 and the same two at length 2. The negated logarithm of a ratio
    // of 1 is -0.0, and the bitwise check expects that sign.
    CHECK_BITS(*feed(e, {1, 2, 1, 2, 1}).back(), -0.0);
    SampleEntropy none_match = SampleEntropy::create(5, 1, 0.2).value();
    // No two values lie within 0.2 deviations of each other, and the answer is then a plain 0.0.
    CHECK_BITS(*feed(none_match, {1, 2, 3, 4, 5}).back(), 0.0);
    SampleEntropy ln2 = SampleEntropy::create(6, 1, 0.5).value();
    // Two pairs match at length 1 and none at length 2; the expected answer is ln 2 and not
    // infinity.
    CHECK_BITS(*feed(ln2, {1, 1, 5, 9, 5, 1}).back(), 0.6931471805599453);
    SampleEntropy ratio = SampleEntropy::create(7, 1, 0.5).value();
    // Seven pairs match at length 1 and three of them still match at length 2, so the answer is
    // ln(7 / 3).
    CHECK_BITS(*feed(ratio, {1, 1, 2, 8, 2, 9, 1}).back(), 0.8472978603872037);
    SampleEntropy flat = SampleEntropy::create(4, 2, 0.2).value();
    CHECK_BITS(*feed(flat, {3, 3, 3, 3}).back(), 0.0);
}

TEST(entropy_rules_and_lifecycle) {
    CHECK(ShannonEntropy::create(0, 8).error() == CoreError::period_zero());
    // A bin count of 0 gives the same error as a period of 0, while a count of 1 has its own
    // message.
    CHECK(ShannonEntropy::create(20, 0).error() == CoreError::period_zero());
    CHECK(ShannonEntropy::create(20, 1).error() == CoreError::invalid_period("Shannon entropy needs bins >= 2"));
    CHECK(ShannonEntropy::create(20, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(ShannonEntropy::create(20, MAX_PERIOD).ok());
    CHECK(SampleEntropy::create(20, 0, 0.2).error() == CoreError::period_zero());
    const CoreError short_window = CoreError::invalid_period("sample entropy needs period >= m + 2");
    CHECK(SampleEntropy::create(3, 2, 0.2).error() == short_window);
    // Here m + 2 would wrap around to 1, yet the window must still be reported as too short.
    CHECK(SampleEntropy::create(5, SIZE_MAX, 0.2).error() == short_window);
    CHECK(SampleEntropy::create(4, 2, 0.2).ok());
    const CoreError bad_r = CoreError::invalid_parameter("sample entropy r_factor must be finite and positive");
    for (double r : {0.0, -0.0, -0.1, NaN, Inf}) CHECK(SampleEntropy::create(20, 2, r).error() == bad_r);
    // The smallest positive double is accepted, as the factor only has to be above zero and
    // finite.
    CHECK(SampleEntropy::create(20, 2, 5e-324).ok());
    ShannonEntropy s = ShannonEntropy::create(3, 2).value();
    const double before = *feed(s, {1, 2, 3}).back();
    // The rejected NaN answers nothing itself, while value() keeps the last answer until reset.
    CHECK(!s.update(NaN) && s.is_ready() && s.value() && *s.value() == before);
    s.reset();
    CHECK(!s.is_ready() && !s.value());
}
