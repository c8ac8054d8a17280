// CciState over windows of equal typical prices, by step and by the chunked
// column road.
#include "core/indicators/oscillators/cci.hpp"

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

using namespace brenzo::core;

namespace {
// A batch of one-price bars (high = low = close) through Cci::batch.
std::vector<double> batch_of(Cci& c, const std::vector<double>& x) {
    std::vector<double> out(x.size());
    const std::span<const double> col(x);
    const std::array<std::span<const double>, 3> cols{col, col, col};
    CHECK(!c.batch(cols, out.data(), out.size()));
    return out;
}
}  // namespace

// A window of equal typical prices has that price as its mean and no
// deviation: 0.0 at every price, also where the running sum does not divide
// back to it (20 x 92.12 summed in order, over 20, is not 92.12).
TEST(cci_equal_typical_prices_answer_zero) {
    for (double p : {92.12, 33.33, 0.1, 0.3, 3.7, 1234.567, 100.0}) {
        for (std::size_t n : {1, 2, 14, 20}) {
            CciState s = cci_state_new(n).value();
            for (std::size_t i = 0; i < 3 * n + 5; ++i) {
                const std::optional<double> v = cci_step_hlc(s, p, p, p);
                CHECK_EQ(v.has_value(), i + 1 >= n);
                if (v) CHECK_BITS(*v, 0.0);
            }
            // The chunked road (more than four windows of rows).
            Cci c = Cci::create(n).value();
            const std::vector<double> out = batch_of(c, std::vector<double>(40 * n + 9, p));
            for (std::size_t i = n - 1; i < out.size(); ++i) CHECK_BITS(out[i], 0.0);
        }
    }
}

// A halt after a walk: once the window holds only the halt, 0.0; the step and
// the chunked road agree bit for bit throughout, and after it.
TEST(cci_halt_after_a_walk) {
    for (std::size_t n : {3, 20}) {
        std::vector<double> x = brenzo::testing::walk(500, 4);
        x.resize(1500, x[499]);
        Cci a = Cci::create(n).value(), b = Cci::create(n).value();
        const std::vector<double> got = batch_of(a, x);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::optional<double> v = b.update(Candle{x[i], x[i], x[i], x[i], 0.0, 0});
            if (v) CHECK_BITS(got[i], *v);
            else CHECK(std::isnan(got[i]));
            if (i >= 499 + n) CHECK_BITS(got[i], 0.0);
        }
        const std::optional<double> na = a.update(Candle{7.0, 8.0, 6.0, 7.0, 0.0, 0});
        const std::optional<double> nb = b.update(Candle{7.0, 8.0, 6.0, 7.0, 0.0, 0});
        CHECK_BITS(*na, *nb);
    }
}

// A bounce between two prices a tick apart after a walk near 5,500: once the
// window holds only the bounce, its mean is the counted sum's, so the answers
// are those of a fresh state bit for bit (the walk's running sum would miss
// them by its residue); the step and the chunked road agree throughout.
TEST(cci_bounce_after_a_walk_answers_as_fresh) {
    for (std::size_t n : {3, 14, 20}) {
        std::vector<double> x = brenzo::testing::walk(500, 4);
        for (double& v : x) v = 5500.0 + v;
        const std::size_t k = x.size();
        for (std::size_t i = 0; i < 600; ++i) x.push_back(5500.0 + ((i % 2) ^ (i / 97 % 2) ? 0.01 : 0.0));
        Cci a = Cci::create(n).value(), b = Cci::create(n).value(), fresh = Cci::create(n).value();
        const std::vector<double> got = batch_of(a, x);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const Candle c{x[i], x[i], x[i], x[i], 0.0, 0};
            const std::optional<double> v = b.update(c);
            if (v) CHECK_BITS(got[i], *v);
            else CHECK(std::isnan(got[i]));
            if (i < k) continue;
            const std::optional<double> f = fresh.update(c);
            if (i >= k + n) {
                CHECK(f.has_value());
                CHECK_BITS(got[i], *f);
            }
        }
    }
}

// Typical prices equal as decimals (one-price bars at 32.80 and bars whose
// ((h + l) + c) / 3 rounds a unit off it) make a flat window: 0.0 by the step
// and by the chunked road, wherever the odd bars stand.
TEST(cci_typical_prices_tied_as_decimals_answer_zero) {
    for (std::size_t odd : {0, 5, 13}) {
        std::vector<double> h, l, c;
        for (std::size_t i = 0; i < 14 * 30; ++i) {
            const bool other = i % 14 == odd;
            h.push_back(other ? 32.84 : 32.80);
            l.push_back(other ? 32.74 : 32.80);
            c.push_back(other ? 32.82 : 32.80);
        }
        CciState s = cci_state_new(14).value();
        for (std::size_t i = 0; i < h.size(); ++i) {
            const std::optional<double> v = cci_step_hlc(s, h[i], l[i], c[i]);
            if (v) CHECK_BITS(*v, 0.0);
        }
        Cci k = Cci::create(14).value();
        std::vector<double> out(h.size());
        const std::array<std::span<const double>, 3> cols{std::span<const double>(h), std::span<const double>(l),
                                                         std::span<const double>(c)};
        CHECK(!k.batch(cols, out.data(), out.size()));
        for (std::size_t i = 13; i < out.size(); ++i) CHECK_BITS(out[i], 0.0);
    }
}

// The chunked road's mean deviations run rows side by side (eight, then four,
// then one at a time): over lengths that end a chunk on each of those and
// cross the chunk of 4096 rows, on bars with a range, the answers are the
// step's bit for bit, and so is the state after them.
TEST(cci_rows_side_by_side_are_the_steps) {
    for (std::size_t n : {2, 3, 5, 20, 33}) {
        for (std::size_t len : {4 * n + 8, 4 * n + 13, 4 * n + 14, 4 * n + 15, std::size_t{4096 + 77}, std::size_t{9001}}) {
            const std::vector<double> c = brenzo::testing::walk(len, 11 + n + len);
            std::vector<double> h(len), l(len);
            for (std::size_t i = 0; i < len; ++i) {
                h[i] = c[i] + 0.3 * static_cast<double>(i % 5);
                l[i] = c[i] - 0.2 * static_cast<double>(i % 7);
            }
            Cci a = Cci::create(n).value(), b = Cci::create(n).value();
            std::vector<double> out(len);
            const std::array<std::span<const double>, 3> cols{std::span<const double>(h), std::span<const double>(l),
                                                              std::span<const double>(c)};
            CHECK(!a.batch(cols, out.data(), out.size()));
            bool same = true;
            for (std::size_t i = 0; i < len; ++i) {
                const std::optional<double> v = b.update(Candle{c[i], h[i], l[i], c[i], 0.0, 0});
                same = same && (v ? brenzo::testing::same_bits(out[i], *v) : std::isnan(out[i]));
            }
            CHECK(same);
            const std::optional<double> na = a.update(Candle{c[0], h[0], l[0], c[0], 0.0, 0});
            const std::optional<double> nb = b.update(Candle{c[0], h[0], l[0], c[0], 0.0, 0});
            CHECK_BITS(*na, *nb);
        }
    }
}

// Three one-price bars of 1e308 carry the sum of typical prices past the
// largest double; once they have left the window, the answers are the
// textbook CCI of the window (mean, mean deviation, (tp - mean) /
// (0.015 md)), by the steps and by the column road alike, bit for bit.
TEST(cci_after_an_overflow_burst) {
    constexpr std::size_t n = 5, rows = 400, at = 180;
    std::vector<double> x(rows);
    for (std::size_t i = 0; i < rows; ++i) x[i] = 100.0 + 7.0 * std::sin(0.37 * static_cast<double>(i)) + 0.01 * i;
    for (std::size_t k = 0; k < 3; ++k) x[at + k] = 1e308;
    auto by_batch = Cci::create(n).value();
    const std::vector<double> got = batch_of(by_batch, x);
    auto by_step = Cci::create(n).value();
    for (std::size_t i = 0; i < rows; ++i) {
        const std::optional<double> v = by_step.update(Candle{x[i], x[i], x[i], x[i], 0.0, 0});
        CHECK_BITS(v ? *v : NO_VALUE, got[i]);
        if (i < at + 3 + n - 1) continue;
        double mean = 0.0, md = 0.0;
        for (std::size_t k = i + 1 - n; k <= i; ++k) mean += x[k] / n;
        for (std::size_t k = i + 1 - n; k <= i; ++k) md += std::fabs(x[k] - mean) / n;
        const double want = (x[i] - mean) / (0.015 * md);
        CHECK(std::fabs(got[i] - want) <= 1e-9 * std::fabs(want));
    }
}
