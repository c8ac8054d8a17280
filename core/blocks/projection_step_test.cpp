/*
 * Checks the projection bands by feeding bars through the step and comparing slopes and bands with
 * values worked out by hand or by a separate formula. Most comparisons are bit for bit, so the
 * order of the additions matters as well as the result. The cases run from construction and
 * warm-up through sliding windows and very large values to reuse after a reset.
 */
#include "core/blocks/projection_step.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "check.hpp"

using namespace brenzo::core;

namespace {
ProjectionState make(std::size_t n) {
    Result<ProjectionState> r = projection_state_new(n);
    // A rejected period stops here, since value() is meant for a successful result.
    BRZ_ASSERT(r.ok(), "test state");
    return std::move(r).value();
}
}  // namespace

TEST(projection_state_new_rules) {
    for (std::size_t n : {0u, 1u}) {
        Result<ProjectionState> r = projection_state_new(n);
        CHECK(!r.ok() && core_error_text(r.error()) == "invalid period: projection bands need period >= 2");
    }
    Result<ProjectionState> big = projection_state_new(16777217);
    CHECK(!big.ok() && big.error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    ProjectionState s = make(14);
    CHECK_BITS(s.sum_x, 91.0);
    CHECK_BITS(s.sum_xx, 819.0);  // 13 * 14 * 27 / 6
    CHECK(!s.ready() && s.highs.capacity() == 14 && s.lows.capacity() == 14);
}

TEST(projection_two_bars) {
    ProjectionState s = make(2);
    CHECK(!projection_bands_step(s, 10, 8));
    // The slopes are 12 - 10 = 2 and 9 - 8 = 1, so bar 0 projects to 12 and 9, exactly where bar 1
    // already lies.
    std::optional<ProjectionBands> b = projection_bands_step(s, 12, 9);
    CHECK(b.has_value());
    CHECK_BITS(projection_regression(s, s.highs), 2.0);
    CHECK_BITS(projection_regression(s, s.lows), 1.0);
    CHECK_BITS(b->upper, 12.0);
    CHECK_BITS(b->middle, 10.5);
    CHECK_BITS(b->lower, 9.0);
    CHECK(s.ready());
}

TEST(projection_flat_and_ramp) {
    ProjectionState f = make(5);
    std::optional<ProjectionBands> b;
    // Twelve bars through a window of five also exercise eviction; every deviation from the mean
    // is 0, so the slope is exactly 0.
    for (int i = 0; i < 12; ++i) b = projection_bands_step(f, 7.25, 3.5);
    CHECK_BITS(projection_regression(f, f.highs), 0.0);
    CHECK_BITS(b->upper, 7.25);
    CHECK_BITS(b->lower, 3.5);
    CHECK_BITS(b->middle, (7.25 + 3.5) * 0.5);

    // Highs rising by 0.5 a bar: the slope is the step and every projected
    // high lands on the newest high.
    ProjectionState r = make(6);
    double high = 0, low = 0;
    for (int i = 0; i < 20; ++i) {
        high = 100.0 + 0.5 * i;
        // The lows cycle through 90, 93, 92, 91, so only the highs form a straight line.
        low = 90.0 + ((i * 3) % 4);
        b = projection_bands_step(r, high, low);
    }
    CHECK(std::fabs(projection_regression(r, r.highs) - 0.5) <= 1e-12);
    CHECK(std::fabs(b->upper - high) <= 1e-12);
    CHECK(b->upper >= high && b->lower <= low);
}

TEST(projection_bands_against_direct_formula) {
    ProjectionState s = make(4);
    const double hs[] = {5, 9, 6, 8, 11, 7};
    const double ls[] = {3, 4, 2, 6, 7, 5};
    std::optional<ProjectionBands> b;
    for (int i = 0; i < 6; ++i) b = projection_bands_step(s, hs[i], ls[i]);
    // Last window: bars 2 .. 5. Slope by the centred formula with n = 4.
    auto slope = [](const double* v) {
        // Adds oldest first from -0.0, in the same order as the regression, so that the bits can
        // match.
        const double m = (((-0.0 + v[0]) + v[1]) + v[2]) + v[3];
        const double mean = m / 4.0;
        double sxy = 0.0, sy = 0.0;
        for (int i = 0; i < 4; ++i) {
            sxy = sxy + i * (v[i] - mean);
            sy = sy + (v[i] - mean);
        }
        return (4.0 * sxy - 6.0 * sy) / (4.0 * 14.0 - 6.0 * 6.0);
    };
    // Highs 6, 8, 11, 7 have mean 8 and sxy 3, giving 12 / 20 = 0.6; lows 2, 6, 7, 5 give 20 / 20
    // = 1. The bands are then about 11.6 and 5.
    const double bh = slope(hs + 2), bl = slope(ls + 2);
    double up = -INFINITY, lo = INFINITY;
    for (int i = 0; i < 4; ++i) {
        up = std::fmax(up, hs[2 + i] + (3.0 - i) * bh);
        lo = std::fmin(lo, ls[2 + i] + (3.0 - i) * bl);
    }
    CHECK_BITS(b->upper, up);
    CHECK_BITS(b->lower, lo);
    CHECK_BITS(b->middle, (up + lo) * 0.5);
}

TEST(projection_near_largest_double_middle_is_finite) {
    ProjectionState s = make(2);
    projection_bands_step(s, 0.0, 0.0);
    // Adding upper and lower first would overflow to infinity, so the expected middle adds their
    // halves.
    std::optional<ProjectionBands> b = projection_bands_step(s, 1.7e308, 1.6e308);
    CHECK_BITS(b->upper, 1.7e308);
    CHECK_BITS(b->lower, 1.6e308);
    CHECK_BITS(b->middle, 1.7e308 * 0.5 + 1.6e308 * 0.5);
    CHECK(std::isfinite(b->middle));
}

TEST(projection_reset) {
    ProjectionState s = make(3);
    for (int i = 0; i < 5; ++i) projection_bands_step(s, 10.0 + i, 5.0 - i);
    s.reset();
    CHECK(s.highs.empty() && s.lows.empty() && !s.ready());
    // Reset empties the rings but keeps the index sums (0 + 1 + 2 = 3), so the state can be fed
    // again without being rebuilt.
    CHECK_BITS(s.sum_x, 3.0);
    CHECK(!projection_bands_step(s, 10, 8));
    CHECK(!projection_bands_step(s, 10, 8));
    std::optional<ProjectionBands> b = projection_bands_step(s, 10, 8);
    CHECK(b && b->upper == 10.0 && b->lower == 8.0 && b->middle == 9.0);
}
