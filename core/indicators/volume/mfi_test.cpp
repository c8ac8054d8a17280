#include "core/indicators/volume/mfi.hpp"

#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double price, double v) { return Candle{price, price, price, price, v, 0}; }

std::vector<std::optional<double>> run(Mfi& m, const std::vector<double>& prices, const std::vector<double>& vols) {
    std::vector<std::optional<double>> out;
    for (std::size_t i = 0; i < prices.size(); ++i) out.push_back(m.update(bar(prices[i], vols[i])));
    return out;
}
}  // namespace

TEST(mfi_period_one_answers) {
    Mfi m = Mfi::create(1).value();
    auto out = run(m, {10, 11, 10, 10, 12}, {5, 5, 5, 5, 0});
    CHECK(!out[0]);
    CHECK(*out[1] == 100.0 && *out[2] == 0.0 && *out[3] == 50.0 && *out[4] == 50.0);
    CHECK(m.warmup_period() == 2);
}

TEST(mfi_window_ratio) {
    Mfi m = Mfi::create(3).value();
    // Flows: +22, -10 (10 * 1), +24 (12 * 2); then 11 * 4 down replaces +22.
    auto out = run(m, {10, 11, 10, 12, 11}, {1, 2, 1, 2, 4});
    CHECK(!out[0] && !out[1] && !out[2] && m.is_ready());
    CHECK(*out[3] == 100.0 - 100.0 / (46.0 / 10.0 + 1.0));
    CHECK(*out[4] == 100.0 - 100.0 / (24.0 / 54.0 + 1.0));
    m.reset();
    CHECK(!m.is_ready() && !m.update(bar(1, 1)));
}

TEST(mfi_flat_window_answers_fifty_despite_rounding) {
    // Flows 1 to 3 are 0, 4 and 5 are up flows of 0.1 and 0.2, 6 to 8 are 0.
    // The rebuild at flow 6 sums 0.1 + 0.2; subtracting them as they leave
    // keeps a remainder, so at flow 8 (update 9) the running positive sum of
    // a window of zero flows is not 0 and would read as 100.
    CHECK(((0.1 + 0.2) - 0.1) - 0.2 != 0.0);
    Mfi m = Mfi::create(3).value();
    auto out = run(m, {0.5, 0.5, 0.5, 0.5, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 0.1, 0.1, 1, 1, 1});
    CHECK(*out[6] == 100.0 && *out[8] == 50.0);
    // Then a down flow alone answers 0.0, and three up flows 100.0.
    auto next = run(m, {1, 2, 3, 4}, {1, 1, 1, 1});
    CHECK(*next[0] == 0.0 && *next[3] == 100.0);
}
