#include "core/indicators/oscillators/rsi.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

namespace {
using brenzo::testing::walk;
const double NaN = std::nan("");
constexpr double INF = std::numeric_limits<double>::infinity();

RsiState make(std::size_t p) { return rsi_new(p).value(); }

}  // namespace

TEST(rsi_new_refuses_windows) {
    CHECK(rsi_new(0).error().kind == ErrorKind::PeriodZero);
    CHECK(rsi_new(MAX_PERIOD + 1).error().kind == ErrorKind::InvalidPeriod);
    CHECK(rsi_new(MAX_PERIOD).ok());
}

TEST(rsi_step_by_hand) {
    // period 2 over 10, 11, 10, 12: seed gains (1, 0), losses (0, 1) -> 50;
    // then gain 2: avg_gain = (0.5 * 1 + 2) * 0.5 = 1.25, avg_loss = 0.25.
    RsiState s = make(2);
    CHECK(!rsi_step(s, 10.0));
    CHECK(!rsi_step(s, 11.0));
    CHECK_BITS(*rsi_step(s, 10.0), 50.0);
    CHECK_BITS(*rsi_step(s, 12.0), (1.25 * 100.0) / 1.5);
    // NaN and infinities change nothing; the next change is against 12.
    CHECK(!rsi_step(s, NaN));
    CHECK(!rsi_step(s, -INF));
    CHECK_BITS(*s.value, (1.25 * 100.0) / 1.5);
    CHECK_BITS(*rsi_step(s, 12.0), (0.625 * 100.0) / (0.625 + 0.125));
}

TEST(rsi_period_one_and_flat) {
    RsiState s = make(1);
    CHECK(!rsi_step(s, 5.0));
    CHECK_BITS(*rsi_step(s, 6.0), 100.0);
    CHECK_BITS(*rsi_step(s, 4.0), 0.0);
    CHECK_BITS(*rsi_step(s, 4.0), 50.0);
    RsiState f = make(14);
    std::vector<double> x(100, 3.0), out(100);
    rsi_batch(f, x.data(), x.size(), out.data(), out.size());
    for (std::size_t i = 14; i < 100; ++i) CHECK_BITS(out[i], 50.0);
}

TEST(rsi_batch_bit_identical_to_steps) {
    for (std::size_t p : {1, 2, 14, 50}) {
        for (std::size_t n : {std::size_t(0), p, p + 1, std::size_t(3000)}) {
            auto x = walk(n, 5);
            RsiState a = make(p), b = make(p);
            std::vector<double> out(n);
            rsi_batch(a, x.data(), n, out.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                auto v = rsi_step(b, x[i]);
                if (v) CHECK_BITS(out[i], *v);
                else CHECK(std::isnan(out[i]));
            }
            CHECK_EQ(a.has_prev, b.has_prev);
            CHECK_EQ(a.seeded, b.seeded);
            CHECK_EQ(a.gains.size(), b.gains.size());
            CHECK_BITS(a.avg_gain, b.avg_gain);
            CHECK_BITS(a.avg_loss, b.avg_loss);
            CHECK_BITS(a.prev, b.prev);
            CHECK_EQ(a.value.has_value(), b.value.has_value());
        }
    }
}

TEST(rsi_fast_kernel_within_budget_and_continues) {
    auto x = walk(20000, 9);
    for (std::size_t p : {1, 3, 14, 100}) {
        RsiState a = make(p), b = make(p);
        std::vector<double> fo(x.size()), eo(x.size());
        rsi_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
        rsi_batch(b, x.data(), x.size(), eo.data(), eo.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            CHECK_EQ(std::isnan(fo[i]), std::isnan(eo[i]));
            if (!std::isnan(eo[i])) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-11);
        }
        CHECK_BITS(fo[p], eo[p]);  // the seed value is exact
        CHECK(a.seeded && a.has_prev);
        CHECK_BITS(a.prev, x.back());
        CHECK_BITS(*a.value, fo.back());
        // The next step continues from the kernel's averages.
        RsiState c = a;
        const double nxt = *rsi_step(a, 101.0);
        const double g = std::fma(c.avg_gain, c.period_minus_one, 101.0 - x.back() > 0 ? 101.0 - x.back() : 0.0) *
                         c.inv_period;
        const double l = std::fma(c.avg_loss, c.period_minus_one, 101.0 - x.back() < 0 ? x.back() - 101.0 : 0.0) *
                         c.inv_period;
        CHECK_BITS(nxt, (g + l) == 0.0 ? 50.0 : (g * 100.0) / (g + l));
    }
    // A value above the bound takes the exact path: bit-identical.
    x[777] = 1e101;
    RsiState a = make(14), b = make(14);
    std::vector<double> fo(x.size()), eo(x.size());
    rsi_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
    rsi_batch(b, x.data(), x.size(), eo.data(), eo.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!std::isnan(eo[i])) CHECK_BITS(fo[i], eo[i]);
}

TEST(rsi_block_road_matches_updates) {
    using brenzo::testing::same_bits;
    auto same = [](const Rsi& x, const Rsi& y) {
        const RsiState &a = x.st, &b = y.st;
        if (a.value.has_value() != b.value.has_value() || (a.value && !same_bits(*a.value, *b.value))) return false;
        if (a.gains.size() != b.gains.size() || a.losses.size() != b.losses.size()) return false;
        for (std::size_t k = 0; k < a.gains.size(); ++k)
            if (!same_bits(a.gains[k], b.gains[k]) || !same_bits(a.losses[k], b.losses[k])) return false;
        return a.has_prev == b.has_prev && a.seeded == b.seeded && same_bits(a.prev, b.prev) &&
               same_bits(a.avg_gain, b.avg_gain) && same_bits(a.avg_loss, b.avg_loss);
    };
    for (std::size_t p : {1, 2, 14, 50})
        brenzo::testing::sweep_block_roads("RSI(" + std::to_string(p) + ")", [p] { return Rsi::create(p).value(); },
                                           p + 1, same);
}

// A long stretch without change after a walk: the exact RSI stays at the
// value the walk left, and so do the step, the exact column road and the
// fast kernel, also where the averages have decayed below the smallest normal
// double (for a period of 2 they halve on every such step). With a period of
// 1 such steps answer 50.
TEST(rsi_long_stretch_without_change_keeps_its_value) {
    for (std::size_t p : {2, 3, 14}) {
        const std::size_t stretch = p == 14 ? 12000 : 2500;
        auto x = walk(300, 21);
        const double held = x.back();
        x.resize(300 + stretch, held);
        RsiState a = make(p), b = make(p), c = make(p);
        std::vector<double> bo(x.size()), fo(x.size());
        rsi_batch(b, x.data(), x.size(), bo.data(), bo.size());
        rsi_fast_kernel(c, x.data(), x.size(), fo.data(), fo.size());
        double at_start = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::optional<double> v = rsi_step(a, x[i]);
            if (i < p) continue;
            CHECK_BITS(bo[i], *v);
            if (i == 299) at_start = *v;
            if (i < 300) continue;
            CHECK(std::fabs(*v - at_start) <= 1e-12 * at_start);
            CHECK(std::fabs(fo[i] - at_start) <= 1e-11);
        }
        CHECK(a.avg_gain + a.avg_loss < FADE_FLOOR);  // the stretch was long enough to fade
        CHECK_BITS(*a.value, *c.value);
        // A change after the stretch is measured as ever.
        const double up = *rsi_step(a, held + 1.0);
        CHECK(up > 99.999999);
    }
    RsiState one = make(1);
    rsi_step(one, 5.0);
    rsi_step(one, 6.0);
    for (int i = 0; i < 3000; ++i) CHECK_BITS(*rsi_step(one, 6.0), 50.0);
}

// RSI(1)'s road on every set: 100 on a rise, 0 on a fall, 50 on a halt, by
// the definition; a block whose changes are not all finite is left undone
// (its rows and those after it), and the state is the last row's gain and
// loss.
TEST(rsi_unit_rows_on_every_set) {
    struct Column {
        const char* what;
        std::vector<double> x;  // x[0] is the row before the road's first
        std::size_t done;
    };
    std::vector<double> grid(700);
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = 20.0 + 0.01 * static_cast<double>((i * i) % 5);
    std::vector<double> late_nan = grid;
    late_nan[600] = NaN;
    std::vector<double> early_inf = grid;
    early_inf[3] = INF;
    std::vector<double> overflow = grid;
    overflow[300] = 1.7e308;
    overflow[301] = -1.7e308;
    const std::vector<Column> columns = {
        {"grid", grid, 699},
        {"NaN in the third block", late_nan, 512},
        {"infinity in the first", early_inf, 0},
        {"overflowing change in the second", overflow, 256},
        {"short", {1.0, 2.0, 2.0, 1.5}, 3},
    };
    for (const Column& c : columns)
        brenzo::testing::check_each_set(std::string("rsi_unit_rows ") + c.what, [&](const fast::Kernels& k) {
            const std::size_t n = c.x.size() - 1;
            std::vector<double> out(n, -1.0);
            double st[2] = {7.0, 9.0};
            const std::size_t done = k.rsi_unit_rows(c.x.data() + 1, n, st, out.data());
            using brenzo::testing::same_bits;
            bool ok = done == c.done;
            for (std::size_t i = 0; ok && i < done; ++i) {
                const double d = c.x[i + 1] - c.x[i];
                ok = same_bits(out[i], d > 0.0 ? 100.0 : d < 0.0 ? 0.0 : 50.0);
            }
            if (done) {
                const double d = c.x[done] - c.x[done - 1];
                ok = ok && same_bits(st[0], d > 0.0 ? d : 0.0) && same_bits(st[1], d < 0.0 ? -d : 0.0);
            } else {
                ok = ok && st[0] == 7.0 && st[1] == 9.0;
            }
            return ok;
        });
}
