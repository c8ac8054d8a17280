/*
 * Checks one step against a hand-worked value, the periods that creation refuses, and batch
 * against single steps. The comparisons cover the state left behind as well as the outputs,
 * because a wrong ring or average would otherwise show only in later updates.
 */
#include "core/indicators/moving_averages/kama.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "block_roads.hpp"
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
    // With no earlier average, the step starts from the oldest held input, 1.0, so the result is
    // sc squared times (2 - 1), plus 1.
    CHECK(v && *v == (sc * sc) * (2.0 - 1.0) + 1.0);
}

TEST(kama_create_refuses_wrapping_window) {
    // The ring needs er_period + 1 slots, which would wrap to zero here.
    Result<Kama> r = Kama::create(std::numeric_limits<std::size_t>::max(), 2, 30);
    CHECK(!r.ok());
    CHECK(r.error().kind == ErrorKind::InvalidPeriod);
    CHECK(!Kama::create(5, 0, 30).ok());
    CHECK(Kama::create(5, 3, 30).ok());
}

TEST(kama_batch_equals_steps_across_blocks) {
    // Long enough for several blocks, with skipped inputs, and a second batch
    // that starts from a held window.
    std::mt19937_64 g(2);
    std::normal_distribution<double> step;
    std::vector<double> x(5000);
    double s = 50.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        s += step(g);
        // Flat stretches of 20 rows give zero volatility once m + 1 equal values fill the window,
        // which m = 40 never reaches.
        x[i] = i % 89 == 7 ? std::nan("") : (i % 500 < 20 ? 50.0 : s);
    }
    for (std::size_t m : {1u, 3u, 10u, 40u}) {
        Kama a = Kama::create(m, 2, 30).value();
        Kama b = Kama::create(m, 2, 30).value();
        std::vector<double> out(x.size());
        const std::size_t h = 1234;
        b.batch(x.data(), h, out.data(), h);
        // The second call counts its finite rows from zero, so it steps through at least m rows
        // before a block can start.
        b.batch(x.data() + h, x.size() - h, out.data() + h, x.size() - h);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::optional<double> v = kama_step(a.state, x[i]);
            if (v)
                CHECK_BITS(out[i], *v);
            else
                CHECK(std::isnan(out[i]));
        }
        CHECK(a.state.value == b.state.value);
        CHECK_EQ(a.state.recent.size(), b.state.recent.size());
        for (std::size_t k = 0; k < a.state.recent.size(); ++k) CHECK_BITS(a.state.recent[k], b.state.recent[k]);
    }
}

TEST(kama_block_road_matches_updates) {
    using brenzo::testing::same_bits;
    auto same = [](const Kama& x, const Kama& y) {
        const KamaState &a = x.state, &b = y.state;
        // Presence is compared first, so both optionals hold a value when dereferenced.
        if (a.value.has_value() != b.value.has_value() || (a.value && !same_bits(*a.value, *b.value))) return false;
        if (a.recent.size() != b.recent.size()) return false;
        for (std::size_t k = 0; k < a.recent.size(); ++k)
            if (!same_bits(a.recent[k], b.recent[k])) return false;
        return true;
    };
    for (std::size_t m : {1, 2, 3, 10, 40, 700})
        brenzo::testing::sweep_block_roads("KAMA(" + std::to_string(m) + ")",
                                           [m] { return Kama::create(m, 2, 30).value(); }, m + 1, same);
}
