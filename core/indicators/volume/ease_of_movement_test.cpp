/*
 * Checks the averaged values against hand-computed windows, their linear scaling with the divisor,
 * and the arguments that create refuses.
 */
#include "core/indicators/volume/ease_of_movement.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
std::vector<std::optional<double>> run(EaseOfMovement& e) {
    const double bars[][3] = {{10, 8, 1e6}, {12, 10, 1e6}, {13, 11, 2e6}, {13, 11, 0}, {13, 13, 1e6}};
    std::vector<std::optional<double>> out;
    for (auto& b : bars) out.push_back(e.ease_of_movement_step(b[0], b[1], b[2]));
    return out;
}
}  // namespace

TEST(ease_of_movement_values) {
    EaseOfMovement e = EaseOfMovement::create(2, 1e8).value();
    auto out = run(e);
    CHECK(!out[0] && !out[1]);
    // The midpoints 9, 11, 12, 12, 13 give the terms 400, 100, 0 (no volume) and 0 (no range), so
    // the means over two terms are 250, 50 and 0.
    CHECK(*out[2] == 250.0 && *out[3] == 50.0 && *out[4] == 0.0);
    EaseOfMovement d = EaseOfMovement::create(2, 2e8).value();
    auto twice = run(d);
    for (int i = 2; i < 5; ++i) CHECK(*twice[i] == 2.0 * *out[i]);
    CHECK(e.warmup_period() == 3 && e.divisor() == 1e8);
}

TEST(ease_of_movement_refusals) {
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
        CHECK(EaseOfMovement::create(14, bad).error() == CoreError::non_positive_multiplier());
    // Both arguments are bad here; the period is checked before the divisor, so its error is the
    // one returned.
    CHECK(EaseOfMovement::create(0, 0.0).error() == CoreError::period_zero());
    CHECK(EaseOfMovement::create(MAX_PERIOD + 1, 1.0).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(EaseOfMovement::create(1, 5e-324).ok());
}
