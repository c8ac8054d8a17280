#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/blocks/running_mean.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::nan("");
constexpr double INF = std::numeric_limits<double>::infinity();
}  // namespace

TEST(running_mean_warmup_and_values) {
    RunningMean m(3);
    CHECK(!m.step(1) && !m.ready());
    CHECK(!m.step(2) && !m.ready());
    std::optional<double> v = m.step(3);
    CHECK(m.ready() && v && *v == 2.0);
    CHECK(m.value() && *m.value() == 2.0);
    v = m.step(4);
    CHECK(v && *v == 3.0);
}

TEST(running_mean_skips_non_finite) {
    RunningMean m(3);
    const double xs[] = {1, NaN, 2, INF, -INF, 3};
    std::vector<std::optional<double>> out;
    for (double x : xs) out.push_back(m.step(x));
    for (int i = 0; i < 5; ++i) CHECK(!out[i]);
    CHECK(out[5] && *out[5] == 2.0);
    CHECK_EQ(m.since_reseed, std::size_t{3});
    // A ready mean answers nothing for NaN and keeps its state.
    CHECK(!m.step(NaN));
    CHECK(m.value() && *m.value() == 2.0);
    CHECK_EQ(m.head, std::size_t{0});
}

TEST(running_mean_period_one_and_negative_zero) {
    RunningMean m(1);
    CHECK_BITS(*m.step(-0.0), 0.0);  // +0.0 + -0.0
    CHECK_BITS(*m.step(2.5), 2.5);
    CHECK_BITS(*m.step(-0.0), 0.0);  // -0.0 + (2.5 - 2.5)
    CHECK_BITS(*m.step(-7.0), -7.0);
    for (int i = 5; i < 16; ++i) CHECK_BITS(*m.step(1.0 * i), 1.0 * i);
    // The 16th input reseeds from -0.0, so a -0.0 there keeps its sign.
    CHECK_BITS(*m.step(-0.0), -0.0);
    CHECK_EQ(m.since_reseed, std::size_t{0});
}

TEST(running_mean_reseed_at_48th_input) {
    // 1e17 swallows the small values while it is in the window; the row it
    // leaves (the 4th input) sums the window again, so from there on every
    // answer is the exact mean of the last three, and the periodic re-sum
    // still falls on 16 * 3 = 48 inputs.
    RunningMean m(3);
    std::vector<double> xs = {1e17};
    while (xs.size() < 48) xs.push_back(xs.size() % 2 ? 3.0 : 5.0);
    std::vector<std::optional<double>> out;
    for (double x : xs) out.push_back(m.step(x));
    CHECK_BITS(*out[2], ((1e17 + 3.0) + 5.0) / 3.0);
    for (int i = 3; i < 48; ++i) CHECK_BITS(*out[i], (((-0.0 + xs[i - 2]) + xs[i - 1]) + xs[i]) / 3.0);
    CHECK_BITS(m.sum, ((-0.0 + xs[45]) + xs[46]) + xs[47]);
    CHECK_EQ(m.since_reseed, std::size_t{0});
}

TEST(running_mean_spike_left_resums_at_once) {
    // A spike of either sign after a walk of awkward values: the row it
    // leaves answers the window summed oldest first from -0.0, and the rows
    // after it go on from that sum. A window of one keeps its sum (the
    // answer of -0.0 there stays +0.0).
    for (double spike : {1e20, -1e20, 1e12}) {
        RunningMean m(4);
        const std::vector<double> xs = {92.12, 33.33, spike, 0.1, 0.3, 7.77, 19.99, 0.1, 92.12};
        std::vector<std::optional<double>> out;
        for (double x : xs) out.push_back(m.step(x));
        // Row 6: the spike (row 2) has left; the window is rows 3 .. 6.
        double s = (((-0.0 + xs[3]) + xs[4]) + xs[5]) + xs[6];
        CHECK_BITS(*out[6], s / 4.0);
        for (std::size_t i = 7; i < xs.size(); ++i) {
            s = xs[i] + (s - xs[i - 4]);
            CHECK_BITS(*out[i], s / 4.0);
        }
    }
    RunningMean one(1);
    one.step(1e20);
    CHECK_BITS(*one.step(-0.0), 0.0);
    // Ordinary values never come near the rule: a walk keeps its running sum.
    RunningMean w(3);
    double s = 0.0;
    for (int i = 0; i < 40; ++i) {
        const double x = 100.0 + 0.37 * (i % 7) - 0.11 * (i % 5);
        const std::optional<double> v = w.step(x);
        s = i < 3 ? x + s : x + (s - (100.0 + 0.37 * ((i - 3) % 7) - 0.11 * ((i - 3) % 5)));
        if (v) CHECK_BITS(*v, s / 3.0);
    }
}

TEST(running_mean_reset_matches_fresh) {
    RunningMean used(4);
    for (int i = 0; i < 37; ++i) used.step(i * 1.5 - 3.0);
    used.reset();
    CHECK(!used.ready() && used.fresh());
    CHECK_BITS(used.sum, 0.0);
    CHECK_EQ(used.ring.size(), std::size_t{4});
    RunningMean fresh(4);
    const double xs[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    for (double x : xs) {
        std::optional<double> a = used.step(x), b = fresh.step(x);
        CHECK(a.has_value() == b.has_value());
        if (a && b) CHECK_BITS(*a, *b);
    }
}

TEST(running_mean_overflow_heals_as_the_burst_leaves) {
    RunningMean m(3);
    std::vector<std::optional<double>> out;
    for (int i = 0; i < 3; ++i) out.push_back(m.step(1e308));
    CHECK(out[2] && *out[2] == 1e308);  // three equal values, whatever their sum
    for (int i = 3; i < 48; ++i) out.push_back(m.step(static_cast<double>(i - 2)));
    // 1e308 + 1e308 overflows; the window is summed again on the step the
    // last value that overflowed it leaves, and the sum is exact from there.
    CHECK(*out[3] == INF && *out[4] == INF);
    CHECK_BITS(*out[5], 2.0);  // (1 + 2 + 3) / 3
    CHECK_EQ(m.since_reseed, std::size_t{42});
    for (int i = 5; i < 48; ++i) CHECK_BITS(*out[i], static_cast<double>(i - 3));
    // A value that does not take the sum past the largest double leaves the
    // reseed count alone.
    RunningMean big(3);
    for (double x : {1.0, 1e300, 2.0, 3.0, 4.0}) big.step(x);
    CHECK_EQ(big.since_reseed, std::size_t{5});
    CHECK_BITS(big.sum, 9.0);  // the spike's re-sum once 1e300 has left
}

// The answer a window of n accepted values is due: the plain mean's, unless
// it holds two distinct values at most (n >= 3): then its value when they are
// all equal, else the newest times its count plus the other times the rest,
// over n.
static std::optional<double> two_value_reference(const std::vector<double>& w, std::size_t n,
                                                 std::optional<double> plain) {
    if (w.size() < n || n < 3) return plain;
    const double x = w.back();
    std::size_t c = 0;
    double other = x;
    for (double v : w) {
        if (v == x) ++c;
        else if (other == x) other = v;
        else if (v != other) return plain;
    }
    if (c == n) return x;
    return std::fma(static_cast<double>(c), x, static_cast<double>(n - c) * other) / static_cast<double>(n);
}

TEST(two_value_mean_against_counted_windows) {
    // Bounces, runs, a third value now and then, skipped NaNs, after and
    // between stretches of motion.
    const double values[] = {5500.0, 5500.01, 5500.02, 0.1, 0.2};
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 8u}) {
        TwoValueMean m(n);
        RunningMean plain(n);
        std::vector<double> w;
        std::uint64_t seed = 12345 + n;
        auto next = [&] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<std::size_t>(seed >> 33);
        };
        for (int i = 0; i < 4000; ++i) {
            const std::size_t r = next();
            double x;
            if (i % 500 < 60) x = 5400.0 + static_cast<double>(r % 1000) * 0.37;  // motion
            else if (r % 97 == 0) x = NaN;
            else x = values[(r % 5 < 3 ? (i / 150) % 3 : (r / 5) % 5)] + ((r / 25) % 7 == 0 ? 0.01 : 0.0);
            const std::optional<double> got = m.step(x);
            const std::optional<double> base = plain.step(x);
            if (is_finite(x)) {
                w.push_back(x);
                if (w.size() > n) w.erase(w.begin());
            }
            const std::optional<double> want = is_finite(x) ? two_value_reference(w, n, base) : std::nullopt;
            CHECK(got.has_value() == want.has_value());
            if (got && want) CHECK_BITS(*got, *want);
            const std::optional<double> now = m.value();
            CHECK(now.has_value() == m.ready());
            if (now && got) CHECK_BITS(*now, *got);
        }
        m.reset();
        CHECK(!m.ready() && !m.value());
    }
}

TEST(two_value_mean_after_a_walk_answers_as_fresh) {
    TwoValueMean walked(34), fresh(34);
    RunningMean plain(34);
    double x = 5500.0;
    for (int i = 0; i < 1000; ++i) {
        x += (i * 7919 % 13) * 0.0137 - 0.08;
        walked.step(x);
        plain.step(x);
    }
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const double v = i % 2 ? 5500.01 : 5500.0;
        const std::optional<double> a = walked.step(v), b = fresh.step(v), p = plain.step(v);
        if (i >= 33) {
            CHECK(a && b);
            CHECK_BITS(*a, *b);
            differs |= *p != *b;
        }
    }
    // The plain running sum keeps the walk's residue (the case this guards).
    CHECK(differs);
}
