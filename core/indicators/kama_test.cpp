/*
 * Checks the first average against a hand-worked window of three values, and checks which periods
 * Kama::create turns down.
 */
#include "core/indicators/kama.hpp"

#include <limits>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(kama_step_first_value_from_oldest) {
    Result<Kama> r = Kama::create(2, 2, 30);
    CHECK(r.ok());
    Kama k = std::move(r).value();
    CHECK(!kama_step(k.state, 1.0));
    CHECK(!kama_step(k.state, 3.0));
    // change 1, volatility 2 + 1 = 3, er 1/3.
    std::optional<double> v = kama_step(k.state, 2.0);
    const double sc = (2.0 / 3.0 - 2.0 / 31.0) * (1.0 / 3.0) + 2.0 / 31.0;
    // The average starts from the oldest value, 1.0, so the squared weight applies to 2.0 - 1.0.
    CHECK(v && *v == (sc * sc) * (2.0 - 1.0) + 1.0);
}

TEST(kama_create_refuses_wrapping_window) {
    // One more than this period would wrap to a window of zero.
    Result<Kama> r = Kama::create(std::numeric_limits<std::size_t>::max(), 2, 30);
    CHECK(!r.ok());
    CHECK(r.error().kind == ErrorKind::InvalidPeriod);
    CHECK(!Kama::create(5, 0, 30).ok());
    CHECK(Kama::create(5, 3, 30).ok());
}
