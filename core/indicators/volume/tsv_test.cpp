#include "core/indicators/volume/tsv.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(tsv_sums_the_window_of_contributions) {
    Tsv t = Tsv::create(2).value();
    std::vector<std::optional<double>> out;
    for (double c : {10.0, 11.0, 12.0, 11.0}) out.push_back(t.step(c, 100.0));
    CHECK(!out[0] && !out[1] && *out[2] == 200.0 && *out[3] == 0.0);
    CHECK(t.warmup_period() == 3 && t.is_ready());
    t.reset();
    CHECK(!t.is_ready() && !t.step(1.0, 1.0));
}

TEST(tsv_heals_after_an_overflowing_contribution_leaves) {
    // 1e200 * 1e200 overflows to +inf: that bar and the period - 1 after it
    // answer a non-finite sum; once it has left, the sum is exact again.
    Tsv t = Tsv::create(3).value();
    std::vector<std::optional<double>> out;
    const double closes[] = {0, 1, 2, 1e200, 1e200, 1e200, 1e200, 1e200};
    const double volumes[] = {1, 1, 1, 1e200, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) out.push_back(t.step(closes[i], volumes[i]));
    CHECK(std::isinf(*out[3]) && std::isinf(*out[4]) && std::isinf(*out[5]));
    CHECK_BITS(*out[6], 0.0);
    CHECK_BITS(*out[7], 0.0);
    CHECK(*t.step(2e200, 1.0) == 1e200);
}

namespace {

// Closes rising by 1 to 0.0 with the given volumes after the first bar, so
// each contribution is its volume, then `held` bars at 0.0 (zeros, on bars
// whose volume times close is 0: no sum near zero is looked at again there).
struct Rows {
    std::vector<double> close, volume;
};
Rows contributions(const std::vector<double>& xs, std::size_t held) {
    Rows r{{-static_cast<double>(xs.size())}, {1.0}};
    for (double x : xs) {
        r.close.push_back(r.close.back() + 1.0);
        r.volume.push_back(x);
    }
    for (std::size_t i = 0; i < held; ++i) {
        r.close.push_back(r.close.back());
        r.volume.push_back(1.0);
    }
    return r;
}

// The answers of one row at a time, and of a batch split at `split`, which
// must agree bit for bit.
std::vector<std::optional<double>> answers(std::size_t period, const Rows& r, std::size_t split) {
    Tsv t = Tsv::create(period).value();
    std::vector<std::optional<double>> out;
    for (std::size_t i = 0; i < r.close.size(); ++i) out.push_back(t.step(r.close[i], r.volume[i]));
    Tsv b = Tsv::create(period).value();
    std::vector<double> got(r.close.size());
    for (std::size_t from : {std::size_t{0}, split}) {
        const std::size_t to = from == 0 ? split : r.close.size();
        const std::array<std::span<const double>, 2> cols{std::span(r.close.data() + from, to - from),
                                                         std::span(r.volume.data() + from, to - from)};
        CHECK(!b.batch(cols, got.data() + from, to - from));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i]) {
            CHECK_BITS(got[i], *out[i]);
        } else {
            CHECK(std::isnan(got[i]));
        }
    }
    return out;
}

}  // namespace

TEST(tsv_sums_the_window_again_once_a_spike_has_left) {
    // 1e20 swallows the contributions after it in the running sum; once it
    // has left, the window answers its own sums.
    const auto out = answers(3, contributions({1e20, 1, 2, 3, 4, 5}, 0), 4);
    CHECK(!out[0] && !out[1] && !out[2]);
    CHECK(*out[3] == 1e20 && *out[4] == 6.0 && *out[5] == 9.0 && *out[6] == 12.0);
}

TEST(tsv_window_of_zeros_sums_to_zero_whatever_the_running_sum_kept) {
    // Period 2: the running sum goes on plainly while a nonzero contribution
    // is in the window, and answers 0.0 once both are zero.
    const double a = 0.1 + 0.2;
    auto out = answers(2, contributions({0.1, 0.2}, 3), 3);
    CHECK(!out[0] && !out[1]);
    CHECK_BITS(*out[2], a);
    CHECK_BITS(*out[3], a - 0.1);
    CHECK_BITS(*out[4], 0.0);
    CHECK_BITS(*out[5], 0.0);
    // Period 3: the window of one value and a zero is summed again as it
    // comes to hold two values, then the window of zeros answers 0.0.
    const double b = ((-0.0 + 0.1) + 0.2) + 0.3;
    out = answers(3, contributions({0.1, 0.2, 0.3}, 4), 5);
    CHECK_BITS(*out[3], b);
    CHECK_BITS(*out[4], b - 0.1);
    CHECK_BITS(*out[5], (-0.0 + 0.3) + 0.0);
    CHECK_BITS(*out[6], 0.0);
    CHECK_BITS(*out[7], 0.0);
}

TEST(tsv_window_of_one_answers_each_contribution) {
    // A window of one keeps a value far below the one that left (no spike
    // to heal), and a zero contribution answers 0.0.
    const auto out = answers(1, contributions({1e20, 1, 0.25, 0.5}, 2), 2);
    CHECK(!out[0]);
    CHECK(*out[1] == 1e20 && *out[2] == 1.0 && *out[3] == 0.25 && *out[4] == 0.5);
    CHECK_BITS(*out[5], 0.0);
    CHECK_BITS(*out[6], 0.0);
}
