// The process-wide phasor table and the period clamp.
#include "core/indicators/cycles/dc_phasor.hpp"

#include <cmath>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;
using brenzo::testing::ulp_distance;

namespace {

bool asserts(auto&& f, const std::string& message) {
    try {
        f();
    } catch (const AssertionFailure& a) {
        return a.message == message;
    }
    return false;
}

}  // namespace

// First in this file, and no test file before it touches the table, so in a
// whole run these threads are its first users: released together, each must
// find every row complete, with the values the table's own formula gives.
TEST(dc_phasor_table_is_built_once_under_concurrent_first_use) {
    constexpr std::size_t THREADS = 8;
    std::latch start(THREADS);
    std::vector<const SinCos*> seen(THREADS, nullptr);
    std::vector<int> complete(THREADS, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = dc_phasor_row(50).data();
            bool all = true;
            for (std::size_t p = 0; p <= 50; ++p) {
                const auto row = dc_phasor_row(p);
                all = all && row.size() == p;
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const double a = ((2.0 * static_cast<double>(i)) * 3.141592653589793) / static_cast<double>(p);
                    all = all && same_bits(row[i].sin, std::sin(a)) && same_bits(row[i].cos, std::cos(a));
                }
            }
            complete[t] = all;
        });
    for (std::thread& th : threads) th.join();
    for (std::size_t t = 0; t < THREADS; ++t) {
        CHECK(complete[t]);
        CHECK(seen[t] == seen[0] && seen[t] == dc_phasor_row(50).data());
    }
}

TEST(dc_phasor_rows_hold_one_period) {
    CHECK(dc_phasor_row(0).empty());
    const auto r1 = dc_phasor_row(1);
    CHECK(r1.size() == 1 && r1[0].sin == 0.0 && r1[0].cos == 1.0);
    // libm values, not exact zeros: (0, 1), (1, 6.1e-17), (1.2e-16, -1), (-1, -1.8e-16).
    const auto r4 = dc_phasor_row(4);
    CHECK_EQ(r4.size(), std::size_t{4});
    const double want[4][2] = {{0.0, 1.0}, {1.0, 6.123233995736766e-17},
                               {1.2246467991473532e-16, -1.0}, {-1.0, -1.8369701987210297e-16}};
    for (std::size_t i = 0; i < 4; ++i) {
        CHECK(ulp_distance(r4[i].sin, want[i][0]) <= 4);
        CHECK(ulp_distance(r4[i].cos, want[i][1]) <= 4);
    }
    // Every row is one turn: the angles step by 2 pi / p.
    for (std::size_t p = 1; p <= 50; ++p) {
        const auto row = dc_phasor_row(p);
        CHECK_EQ(row.size(), p);
        for (std::size_t i = 0; i < p; ++i) {
            const double t = 2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(p);
            CHECK(std::fabs(row[i].sin - std::sin(t)) < 1e-15 && std::fabs(row[i].cos - std::cos(t)) < 1e-15);
        }
    }
    CHECK(asserts([] { dc_phasor_row(51); }, "dc phasor row index must be at most 50"));
}

TEST(clamp_dc_period_limits_to_held_values) {
    CHECK_EQ(clamp_dc_period(0, 47), std::uint64_t{1});
    CHECK_EQ(clamp_dc_period(60, 47), std::uint64_t{47});
    CHECK_EQ(clamp_dc_period(20, 47), std::uint64_t{20});
    CHECK(asserts([] { clamp_dc_period(3, 0); }, "dc period bound must be at least 1"));
}

TEST(dc_phase_branches) {
    // A flat zero history: |imag| is not above 0.001 and real is 0, so 180,
    // plus 360 / period, lowered by 360 when above 315.
    RecentHistory<50> zeros;
    for (int i = 0; i < 50; ++i) zeros.push(0.0);
    const DcPhase a = dc_phase(zeros, 20.0);
    CHECK(a.degrees == 180.0 + 18.0 && a.period == 20);
    CHECK_BITS(dc_phase(zeros, 1.0).degrees, 360.0 / 1.0 + 180.0 - 360.0);
    // A rounded period beyond the unsigned range saturates, then is limited
    // to the values held.
    RecentHistory<50> three;
    for (int i = 0; i < 3; ++i) three.push(1.0);
    CHECK_EQ(dc_phase(three, 1e300).period, std::size_t{3});
    CHECK_EQ(dc_phase(three, -5.0).period, std::size_t{1});
}

TEST(dc_phase_over_a_flat_period_takes_zero_sums) {
    // 50 equal smoothed prices at a price whose products do not cancel
    // exactly: over a whole period both sums are 0, so 180 + 360 / period at
    // every price, whatever the signs rounding would leave.
    for (double price : {92.12, 33.33, 0.1, 7.77, 1234.567, 100.0}) {
        RecentHistory<50> flat;
        for (int i = 0; i < 50; ++i) flat.push(price);
        for (double sp : {6.0, 6.4, 20.0, 49.6}) CHECK_BITS(dc_phase(flat, sp).degrees, 180.0 + 360.0 / sp);
        CHECK_BITS(dc_phase(flat, 2.0).degrees, 180.0 + 180.0 - 360.0);
        // Two alternating values: over an even period of 4 or more both sums
        // cancel too (their difference has period 2).
        RecentHistory<50> two;
        for (int i = 0; i < 50; ++i) two.push(i % 2 == 0 ? price : price + 0.01);
        for (double sp : {4.0, 6.0, 20.0, 50.0}) CHECK_BITS(dc_phase(two, sp).degrees, 180.0 + 360.0 / sp);
        // A one-value period is no cancellation: real 0, imag the price, so
        // atan(0) + 90, plus 360, lowered by 360.
        CHECK_BITS(dc_phase(flat, 1.0).degrees, 90.0);
    }
    // Unequal values: the sums as computed.
    RecentHistory<50> ramp;
    for (int i = 0; i < 50; ++i) ramp.push(100.0 + static_cast<double>(i));
    RecentHistory<50> tail = ramp;
    tail.push(149.0);  // two equal newest values
    const std::span<const SinCos> row = dc_phasor_row(20);
    double real = 0.0, imag = 0.0;
    for (std::size_t i = 0; i < 20; ++i) {
        real = real + tail[i] * row[i].sin;
        imag = imag + tail[i] * row[i].cos;
    }
    double want = std::atan(real / imag) * 57.29577951308232 + 90.0 + 18.0;
    if (imag < 0.0) want += 180.0;
    if (want > 315.0) want -= 360.0;
    CHECK(std::fabs(imag) > 0.001);
    CHECK_BITS(dc_phase(tail, 20.0).degrees, want);
    // The same values times 2^-30 or 2^30: the same phase, bit for bit (the
    // arctangent's threshold is 1e-5 of the mean smoothed price).
    for (double k : {0x1p-30, 0x1p30}) {
        RecentHistory<50> scaled;
        for (int i = 49; i >= 0; --i) scaled.push(tail[static_cast<std::size_t>(i)] * k);
        CHECK_BITS(dc_phase(scaled, 20.0).degrees, want);
    }
}

TEST(dc_phase_imag_threshold_is_relative) {
    // imag = 0.0008 of a price near 100 (under 1e-5 of the mean) takes the
    // 0 / 180 branch, as does the same at a price near 1e-5 with imag 8e-11;
    // 0.0012 of it takes the arctangent, as its scaled twin does.
    const std::span<const SinCos> row = dc_phasor_row(2);
    for (double level : {100.0, 1e-5, 1e5}) {
        for (double share : {0.8e-5, 1.2e-5}) {
            // Two values a, b: real = b sin(pi) (a residue), imag = a - b.
            const double b = level, a = level + share * level;
            RecentHistory<50> h;
            h.push(b);
            h.push(a);
            const double imag = a * row[0].cos + b * row[1].cos;
            const double mean = (a + b) / 2.0;
            const bool arctangent = std::fabs(imag) > 1e-5 * mean;
            CHECK_EQ(arctangent, share > 1e-5);
            const double want = arctangent ? 90.0 + 180.0 : 180.0 + 180.0 - 360.0;
            CHECK(std::fabs(dc_phase(h, 2.0).degrees - want) < 1e-6);
        }
    }
}
