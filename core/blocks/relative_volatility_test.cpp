#include "core/blocks/relative_volatility.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::nan("");

RviVolState make(std::size_t n) {
    Result<RviVolState> r = rvi_vol_state_new(n);
    BRZ_ASSERT(r.ok(), "test state");
    return std::move(r).value();
}

std::vector<std::optional<double>> run(RviVolState& s, std::initializer_list<double> xs) {
    std::vector<std::optional<double>> out;
    for (double x : xs) out.push_back(rvi_vol_step(s, x));
    return out;
}
}  // namespace

TEST(rvi_state_new_rules) {
    Result<RviVolState> zero = rvi_vol_state_new(0);
    CHECK(!zero.ok() && zero.error() == CoreError::period_zero());
    Result<RviVolState> one = rvi_vol_state_new(1);
    CHECK(!one.ok() && core_error_text(one.error()) == "invalid period: RVI period must be >= 2");
    Result<RviVolState> big = rvi_vol_state_new(16777217);
    CHECK(!big.ok() && big.error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    Result<RviVolState> two = rvi_vol_state_new(2);
    CHECK(two.ok());
    RviVolState& s = two.value();
    CHECK(!s.prev_close && !s.up_avg && !s.down_avg && !s.last);
    CHECK_EQ(s.moments.window.capacity(), std::size_t{2});
    CHECK(s.up_seed.capacity() >= 2 && s.down_seed.capacity() >= 2);
    CHECK(!s.moments.anchored);
}

TEST(rvi_rises_and_alternation) {
    RviVolState s = make(2);
    auto out = run(s, {1, 2, 3});
    CHECK(!out[0] && !out[1]);
    CHECK_BITS(*out[2], 100.0);  // two rises, no falls

    RviVolState a = make(2);
    out = run(a, {1, 2, 1, 2});
    CHECK(!out[0] && !out[1]);
    CHECK_BITS(*out[2], 50.0);  // up 0.5 and down 0.5 seeded to 0.25 each
    CHECK_BITS(*a.up_avg, std::fma(0.25, 1.0, 0.5) / 2.0);
    CHECK_BITS(*a.down_avg, std::fma(0.25, 1.0, 0.0) / 2.0);
    CHECK_BITS(*out[3], (0.375 * 100.0) / (0.125 + 0.375));
    CHECK_BITS(*a.last, 75.0);
    CHECK(a.ready());
}

TEST(rvi_seed_and_sigma_of_window) {
    // n = 3 over 1, 2, 4, 3, 5: sigma of each full window, up or down by the
    // direction of the last change; seed mean of the first three pairs.
    RviVolState s = make(3);
    auto out = run(s, {1, 2, 4, 3, 5});
    for (int i = 0; i < 4; ++i) CHECK(!out[i]);
    auto pstd = [](double a, double b, double c) {
        const double m = (a + b + c) / 3.0;
        return std::sqrt(((a - m) * (a - m) + (b - m) * (b - m) + (c - m) * (c - m)) / 3.0);
    };
    const double s1 = pstd(1, 2, 4), s2 = pstd(2, 4, 3), s3 = pstd(4, 3, 5);
    const double up = ((-0.0 + s1) + 0.0 + s3) / 3.0;  // rises at 4 and 5
    const double down = (s2) / 3.0;                    // fall at 3
    CHECK(std::fabs(*s.up_avg - up) <= 1e-15);
    CHECK(std::fabs(*s.down_avg - down) <= 1e-15);
    CHECK(std::fabs(*out[4] - 100.0 * up / (up + down)) <= 1e-12);
    CHECK_BITS(*out[4], (*s.up_avg * 100.0) / (*s.down_avg + *s.up_avg));
}

TEST(rvi_constant_series_answers_fifty) {
    for (std::size_t n : {2u, 3u, 5u}) {
        RviVolState s = make(n);
        for (std::size_t i = 1; i <= 4 * n; ++i) {
            std::optional<double> v = rvi_vol_step(s, 9.5);
            if (i < 2 * n - 1) CHECK(!v);
            else CHECK(v && *v == 50.0);
        }
    }
}

TEST(rvi_skips_non_finite) {
    RviVolState a = make(3), b = make(3);
    const double noisy[] = {NaN, 1, 4, NaN, 2, std::numeric_limits<double>::infinity(), 8, 5, -NaN, 7, 3};
    const double clean[] = {1, 4, 2, 8, 5, 7, 3};
    std::vector<double> va, vb;
    for (double x : noisy) {
        std::optional<double> v = rvi_vol_step(a, x);
        if (!std::isfinite(x)) CHECK(!v);
        if (v) va.push_back(*v);
    }
    for (double x : clean)
        if (std::optional<double> v = rvi_vol_step(b, x)) vb.push_back(*v);
    CHECK_EQ(vb.size(), std::size_t{3});  // from the fifth (2n - 1) value on
    CHECK_EQ(va.size(), vb.size());
    for (std::size_t i = 0; i < va.size() && i < vb.size(); ++i) CHECK_BITS(va[i], vb[i]);
}

TEST(rvi_reset_seeds_again) {
    RviVolState s = make(2);
    run(s, {1, 5, 2, 9, 3});
    s.reset();
    CHECK(!s.prev_close && !s.up_avg && !s.down_avg && !s.last);
    CHECK(s.up_seed.empty() && s.down_seed.empty() && s.moments.window.empty());
    CHECK_EQ(s.period, std::size_t{2});
    auto out = run(s, {1, 2, 3});
    CHECK(!out[1]);
    CHECK_BITS(*out[2], 100.0);
}

// Up 0.4375 and down 0.0625 after 1, 2, 1, 2, 3 (period 2): a halt at 3
// halves both every step (the window has no spread and no value moves), so
// the exact index stays 87.5. Halving is exact down to the subnormal range;
// there the down average reached 0 first and the index read 100, then both 0
// and 50. Once faded the step answers 87.5 still, while the averages go on
// shrinking as the step states.
TEST(rvi_halt_keeps_the_index_of_averages_that_fade) {
    RviVolState s = make(2);
    auto out = run(s, {1, 2, 1, 2, 3});
    CHECK_BITS(*out[4], 87.5);
    for (int k = 0; k < 3000; ++k) {
        const std::optional<double> v = rvi_vol_step(s, 3.0);
        CHECK(v && brenzo::testing::same_bits(*v, 87.5));
    }
    CHECK_BITS(*s.up_avg, 0.0);
    CHECK_BITS(*s.down_avg, 0.0);
    // A move afterwards answers from the averages again.
    CHECK_BITS(*rvi_vol_step(s, 4.0), 100.0);
}
