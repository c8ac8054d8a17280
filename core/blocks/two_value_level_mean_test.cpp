#include "core/blocks/two_value_level_mean.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

// Two prices after a walk: once the window holds only them, the mean is the
// one of their counts, the same after any history.
TEST(two_value_level_mean_answers_the_counts_whatever_came_before) {
    TwoValueLevelMean walked(4), fresh(4);
    const double walk[] = {5512.37, 5498.11, 5601.93, 5433.5, 5470.01, 5500.0};
    for (double x : walk) walked.step(x);
    const double lo = 5500.0, hi = 5500.01;
    std::vector<double> a, b;
    for (int i = 0; i < 40; ++i) {
        const double x = i % 3 == 0 ? hi : lo;
        const std::optional<double> m = walked.step(x), f = fresh.step(x);
        if (i >= 4) {
            a.push_back(*m);
            b.push_back(*f);
        }
    }
    for (std::size_t i = 0; i < a.size(); ++i) CHECK_BITS(a[i], b[i]);
    // The last window is hi, lo, lo, hi: two uppers of four. The walk's last
    // price is lo, so the run of two values reached the window on step 2.
    CHECK_BITS(a.back(), std::fma(hi - lo, 0.5, lo));
    CHECK(walked.two_steps == 38 && fresh.two_steps == 37);
}

// A price that equals the mean of its window as decimals is its mean.
TEST(two_value_level_mean_decimal_tie_is_the_value) {
    TwoValueLevelMean m(3);
    // (92.15 + 92.05 + 92.1) / 3 rounds to 92.09999999999998.
    m.step(92.15);
    m.step(92.05);
    const std::optional<double> v = m.step(92.1);
    CHECK(v && *v == 92.1);
    // Not a tie: the mean of 92.05, 92.1 and 92.15 is not 92.15.
    const std::optional<double> w = m.step(92.15);
    CHECK(w && *w != 92.15 && std::fabs(*w - 92.1) < 1e-9);
}

// Windows of one or two values keep the running mean's answers.
TEST(two_value_level_mean_short_windows_are_the_running_mean) {
    TwoValueLevelMean m(2);
    RunningMean r(2);
    const double xs[] = {0.1, 0.2, 0.1, 0.2, 0.3, 0.3};
    for (double x : xs) {
        const std::optional<double> a = m.step(x), b = r.step(x);
        CHECK(a.has_value() == b.has_value());
        if (a) CHECK_BITS(*a, *b);
    }
}

// The steps in a row of two values end with the bounce: a class that acts
// once they reach its own window (TII re-sums its deviations) acts once.
TEST(two_value_level_mean_two_steps_end_with_the_bounce) {
    TwoValueLevelMean m(3);
    const double xs[] = {10.0, 10.5, 10.0, 10.5, 10.0, 10.5, 11.25, 12.0, 13.5};
    std::vector<std::size_t> steps;
    for (double x : xs) {
        m.step(x);
        steps.push_back(m.two_steps);
    }
    const std::vector<std::size_t> want = {0, 0, 1, 2, 3, 4, 0, 0, 0};
    CHECK(steps == want);
}

// counted_step() against the full step: on bounces between two prices with
// bursts of motion, a spike that leaves in a bounce and runs long enough to
// cross reseeds, a mean that takes counted_step() wherever it answers (the
// others the full step) has the full step's answers and state bit for bit,
// and its answers are the counts of the window as counted here.
TEST(two_value_level_mean_counted_step_is_the_full_steps_count) {
    struct Series {
        std::size_t n;
        std::vector<double> xs;
    };
    std::vector<Series> all;
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(seed >> 33);
    };
    for (std::size_t n : {3, 4, 5, 7}) {
        std::vector<double> xs;
        double walk = 5500.0;
        for (int i = 0; i < 2400; ++i) {
            const unsigned r = next() % 100;
            if (i % 300 < 40) {
                walk += (static_cast<double>(next() % 21) - 10.0) * 0.01;
                xs.push_back(walk);
            } else if (i % 300 == 150) {
                xs.push_back(1e20);  // leaves the sum inside the bounce
            } else {
                // Long runs of either price, or a bounce step by step.
                xs.push_back(i % 600 < 300 ? (r < 50 ? walk : walk + 0.01) : (r < 85 ? walk : walk - 0.01));
            }
        }
        all.push_back({n, xs});
        std::vector<double> halt(xs.begin(), xs.begin() + 60);
        halt.insert(halt.end(), 40, 0.1);
        for (int i = 0; i < 200; ++i) halt.push_back(next() % 3 == 0 ? 0.1 : 0.2);
        all.push_back({n, halt});
    }
    for (const Series& s : all) {
        const std::size_t n = s.n;
        TwoValueLevelMean full(n), fast(n);
        std::size_t taken = 0, handed_on = 0;
        for (std::size_t j = 0; j < s.xs.size(); ++j) {
            const double x = s.xs[j];
            const std::optional<double> want = full.step(x);
            std::optional<double> got;
            RunningMean& a = fast.mean.mean;
            double m;
            if (fast.moves(x)) {
                got = fast.moved_step(x);
            } else if (fast.counted_step(x, a.head, a.filled, a.sum, a.since_reseed, a.equal, fast.mean.pair.two,
                                         m)) {
                got = m;
                ++taken;
                // The window's counts, counted here.
                const double* w = s.xs.data() + j + 1 - n;
                std::size_t c = 0;
                double other = x;
                for (std::size_t i = 0; i < n; ++i) {
                    c += w[i] == x;
                    if (w[i] != x) other = w[i];
                }
                const double plain = c == n ? x : std::fma(static_cast<double>(c), x, (n - c) * other) / n;
                CHECK_BITS(m, plain);
            } else {
                got = fast.full_step(x);
                if (full.mean.pair.holds_two(n)) ++handed_on;
            }
            CHECK(got.has_value() == want.has_value());
            if (got && want) CHECK_BITS(*got, *want);
            const RunningMean &p = full.mean.mean, &q = fast.mean.mean;
            const TwoValueSum &u = full.mean.pair, &v = fast.mean.pair;
            CHECK(p.ring == q.ring && p.head == q.head && p.filled == q.filled && p.since_reseed == q.since_reseed);
            CHECK_BITS(p.sum, q.sum);
            CHECK(p.equal.last == q.equal.last && p.equal.run == q.equal.run);
            CHECK(u.two.other == v.two.other && u.two.run == v.two.run && u.newest == v.newest &&
                  u.before == v.before && full.two_steps == fast.two_steps);
        }
        // Both ways are taken: the counted step, and the full step where a
        // spike leaves or a reseed is due in a window of two values.
        CHECK(taken > 100);
        if (s.xs.size() > 1000) CHECK(handed_on >= 2);
    }
}
