#include "core/indicators/volatility/std_dev.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

using namespace brenzo::core;
using brenzo::testing::batch_matches_updates;
using brenzo::testing::walk_with_hazards;

namespace {
// A walk with stretches of equal values (windows that go flat, and
// shorter runs) and repeated values, as prices on a tick grid have.
std::vector<double> with_flats(std::vector<double> x, std::size_t run) {
    for (std::size_t k = 1000; k < x.size(); k += 3001)
        for (std::size_t j = 0; j < run && k + j < x.size(); ++j) x[k + j] = x[k];
    for (std::size_t k = 0; k < x.size(); k += 7) x[k] = std::round(x[k]);
    return x;
}
}  // namespace

TEST(stddev_batch_is_the_streaming_step_on_long_columns) {
    for (std::size_t p : {1u, 2u, 3u, 5u, 20u, 64u, 300u, 700u}) {
        const std::string name = "StdDev(" + std::to_string(p) + ")";
        auto make = [p] { return StdDev::create(p).value(); };
        brenzo::testing::sweep_long_columns(name, make, p, {5.0, std::nan(""), 6.0, 7.0});
        // Windows that go flat (the guard anchors them), runs shorter than
        // the window, a spread lost after a large value has left.
        auto flats = with_flats(walk_with_hazards(30000, p + 2, {}), p + 3);
        flats[12000] = 1e200;
        flats[12001] = -1e200;
        flats[15000] = 1e-300;
        batch_matches_updates(name + " flats", make, {}, flats);
        batch_matches_updates(name + " short runs", make, {},
                              with_flats(walk_with_hazards(30000, p + 3, {}), p > 1 ? p - 1 : 1));
    }
}

TEST(stddev_batch_leaves_the_last_value_and_window) {
    StdDev a = StdDev::create(20).value(), b = StdDev::create(20).value();
    const auto x = walk_with_hazards(10000, 5, {});
    std::vector<double> out(x.size());
    a.batch(x.data(), x.size(), out.data(), out.size());
    for (double v : x) b.update(v);
    CHECK_BITS(*a.value(), *b.value());
    CHECK_BITS(*a.value(), out.back());
    CHECK_EQ(a.window.window.size(), b.window.window.size());
    for (std::size_t i = 0; i < b.window.window.size(); ++i) CHECK_BITS(a.window.window[i], b.window.window[i]);
    CHECK_BITS(a.window.anchor, b.window.anchor);
    CHECK_BITS(a.window.s1, b.window.s1);
    CHECK_BITS(a.window.s2, b.window.s2);
    CHECK_EQ(a.window.since_rebuild, b.window.since_rebuild);
    CHECK_BITS(a.window.watch.floor, b.window.watch.floor);
    CHECK_EQ(a.window.watch.run, b.window.watch.run);
    CHECK_EQ(a.window.guard.idle, b.window.guard.idle);
}
