#include "core/indicators/bands/bollinger_state.hpp"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

namespace {
using brenzo::testing::walk;

bool same_fields(const BollingerFields& a, const BollingerFields& b) {
    return a.next == b.next && a.held == b.held && same_bits(a.anchor, b.anchor) && same_bits(a.s1, b.s1) &&
           same_bits(a.s2, b.s2) && a.pushes == b.pushes && a.anchored == b.anchored && a.watch.run == b.watch.run &&
           same_bits(a.watch.last, b.watch.last);
}

bool rows_close(const std::vector<double>& a, const std::vector<double>& b, double tol) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) || std::isnan(b[i])) {
            if (std::isnan(a[i]) != std::isnan(b[i])) return false;
            continue;
        }
        if (std::fabs(a[i] - b[i]) > tol * (1.0 + std::fabs(b[i]))) return false;
    }
    return true;
}

// Row i of a batch against the step's answer r: its bits, or NaN while it warms up.
template <class Answer>
void check_row(const std::vector<double>& out, std::size_t i, const Answer& r) {
    for (std::size_t k = 0; k < 4; ++k) {
        if (r)
            CHECK_BITS(out[4 * i + k], (*r)[k]);
        else
            CHECK(std::isnan(out[4 * i + k]));
    }
}

}  // namespace

TEST(bollinger_first_window_is_an_exact_rebuild) {
    BollingerState s(3, 2.0);
    CHECK(!bollinger_step(s, 1.0));
    CHECK(!bollinger_step(s, 2.0));
    auto r = bollinger_step(s, 3.0);
    CHECK(r.has_value());
    CHECK_BITS(s.f.anchor, 2.0);
    CHECK_BITS(s.f.s1, 0.0);
    CHECK_BITS(s.f.s2, 2.0);
    CHECK_EQ(s.f.pushes, std::size_t{0});
    CHECK_BITS((*r)[1], 2.0);
    CHECK_BITS((*r)[3], std::sqrt(2.0 / 3.0));
}

TEST(bollinger_batch_bands_matches_steps_bit_for_bit) {
    for (std::size_t p : {1u, 2u, 7u, 20u}) {
      for (std::size_t len : {std::size_t{0}, std::size_t{1}, p - 1, p, p + 1, 2 * p, 2 * p + 1, 3 * p - 1,
                              std::size_t{500}}) {
        std::vector<double> x = walk(len, 3 + static_cast<unsigned>(p));
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 && len < 300) continue;
            if (pass == 1) x[37] = NO_VALUE, x[200] = INFINITY;  // the general branch
            BollingerState a(p, 1.5), b(p, 1.5);
            std::vector<double> out(4 * x.size());
            batch_bands(a, x.data(), x.size(), out.data(), out.size());
            for (std::size_t i = 0; i < x.size(); ++i) {
                auto r = bollinger_step(b, x[i]);
                check_row(out, i, r);
            }
            CHECK(same_fields(a.f, b.f));
            // The ring holds the same window: the next answers agree.
            for (double y : {3.0, 4.5, -1.0}) {
                auto ra = bollinger_step(a, y), rb = bollinger_step(b, y);
                CHECK(ra.has_value() == rb.has_value());
                if (ra && rb)
                    for (std::size_t k = 0; k < 4; ++k) CHECK_BITS((*ra)[k], (*rb)[k]);
            }
        }
      }
    }
}

TEST(bollinger_kernel_near_exact) {
    for (std::size_t p : {1u, 2u, 3u, 5u, 15u, 16u, 17u, 31u, 64u}) {
        for (std::size_t len : {p, p + 1, p + 3, 16 * p + 5, 40 * p + 7, std::size_t{3001}}) {
            if (len < p) continue;
            std::vector<double> x = walk(len, static_cast<unsigned>(p * 1000 + len));
            std::vector<double> u(2 * p), fast(4 * len), exact(4 * len);
            brenzo::core::fast::bollinger(x.data(), len, p, 2.0, u.data(), fast.data());
            BollingerState s(p, 2.0);
            batch_bands(s, x.data(), len, exact.data(), exact.size());
            CHECK(rows_close(fast, exact, 1e-11));
        }
    }
}

TEST(bollinger_fast_rebuilds_state_from_the_tail) {
    std::vector<double> x = walk(1000, 99);
    BollingerState fast(20, 2.0), tail(20, 2.0);
    std::vector<double> out(4 * x.size());
    bollinger_batch_fast(fast, x.data(), x.size(), out.data(), out.size());
    for (std::size_t i = x.size() - 20; i < x.size(); ++i) bollinger_step(tail, x[i]);
    CHECK(same_fields(fast.f, tail.f));
    CHECK_EQ(fast.f.pushes, std::size_t{0});
    auto a = bollinger_step(fast, 101.0), b = bollinger_step(tail, 101.0);
    CHECK(a && b);
    for (std::size_t k = 0; k < 4; ++k) CHECK_BITS((*a)[k], (*b)[k]);
}

TEST(bollinger_fast_falls_back_when_not_eligible) {
    std::vector<double> x = walk(300, 5);
    x[250] = 2e100;
    BollingerState a(10, 2.0), b(10, 2.0);
    std::vector<double> oa(4 * x.size()), ob(4 * x.size());
    bollinger_batch_fast(a, x.data(), x.size(), oa.data(), oa.size());
    batch_bands(b, x.data(), x.size(), ob.data(), ob.size());
    for (std::size_t i = 0; i < oa.size(); ++i) CHECK(same_bits(oa[i], ob[i]) || (std::isnan(oa[i]) && std::isnan(ob[i])));
    CHECK(same_fields(a.f, b.f));
}

TEST(bollinger_long_column_matches_steps_bit_for_bit) {
    // Long enough for the cache-bypassing stores.
    for (std::size_t p : {3u, 20u, 300u}) {
        std::vector<double> x = walk(70001, 41 + static_cast<unsigned>(p));
        BollingerState a(p, 2.0), b(p, 2.0);
        std::vector<double> out(4 * x.size());
        batch_bands(a, x.data(), x.size(), out.data(), out.size());
        bool same = true;
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto r = bollinger_step(b, x[i]);
            for (std::size_t k = 0; k < 4; ++k)
                same &= r ? same_bits(out[4 * i + k], (*r)[k]) : std::isnan(out[4 * i + k]);
        }
        CHECK(same);
        CHECK(same_fields(a.f, b.f));
    }
}

TEST(bollinger_kernel_long_column_with_streaming_stores) {
    std::vector<double> x = walk(70003, 7);
    const std::size_t p = 20;
    std::vector<double> u(2 * p), fast(4 * x.size()), exact(4 * x.size());
    brenzo::core::fast::bollinger(x.data(), x.size(), p, 2.0, u.data(), fast.data());
    BollingerState s(p, 2.0);
    batch_bands(s, x.data(), x.size(), exact.data(), exact.size());
    CHECK(rows_close(fast, exact, 1e-10));
}

namespace {
// A walk with stretches of one repeated value (longer and shorter than the
// window, starting at every offset within a lap) between its moves.
std::vector<double> walk_with_halts(std::size_t p, unsigned seed) {
    std::vector<double> x = walk(40 * p + 17, seed);
    std::size_t at = 5;
    for (std::size_t len : {p + 3, p - 1, 2 * p + 1, p, 3 * p + 2}) {
        for (std::size_t i = at; i < at + len && i < x.size(); ++i) x[i] = x[at - 1];
        at += len + p + 3;
    }
    return x;
}
}  // namespace

TEST(bollinger_constant_window_is_its_value_with_no_deviation) {
    // 14 x 92.12 summed in order and divided by 14 is not 92.12.
    for (double price : {92.12, 33.33, 0.1, 1234.567}) {
        std::vector<double> x(60, price);
        BollingerState a(14, 2.0), b(14, 2.0);
        std::vector<double> out(4 * x.size());
        batch_bands(a, x.data(), x.size(), out.data(), out.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto r = bollinger_step(b, x[i]);
            CHECK(r.has_value() == (i >= 13));
            if (r)
                for (std::size_t k = 0; k < 4; ++k) CHECK_BITS((*r)[k], out[4 * i + k]);
        }
        for (std::size_t i = 13; i < x.size(); ++i) {
            CHECK_BITS(out[4 * i + 0], price);
            CHECK_BITS(out[4 * i + 1], price);
            CHECK_BITS(out[4 * i + 2], price);
            CHECK_BITS(out[4 * i + 3], 0.0);
        }
        CHECK(a.flat());
    }
}

TEST(bollinger_halt_after_a_walk_has_no_deviation_once_the_window_is_in_it) {
    for (std::size_t p : {1u, 2u, 5u, 7u, 20u}) {
        std::vector<double> x = walk_with_halts(p, 17 + static_cast<unsigned>(p));
        BollingerState a(p, 2.0), b(p, 2.0);
        std::vector<double> out(4 * x.size());
        batch_bands(a, x.data(), x.size(), out.data(), out.size());
        std::size_t run = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            run = i > 0 && x[i] == x[i - 1] ? run + 1 : 1;
            auto r = bollinger_step(b, x[i]);
            check_row(out, i, r);
            if (r && run >= p) {
                CHECK_BITS((*r)[1], x[i]);
                CHECK_BITS((*r)[3], 0.0);
            } else if (r) {
                // Elsewhere the deviation is the window's own, to rounding.
                double m = 0.0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) m += x[j];
                m /= static_cast<double>(p);
                double v = 0.0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) v += (x[j] - m) * (x[j] - m);
                CHECK(std::fabs((*r)[3] - std::sqrt(v / static_cast<double>(p))) <= 1e-9 * (1.0 + std::fabs(m)));
            }
        }
        CHECK(same_fields(a.f, b.f));
    }
}

// The whole-column routine follows the equal values that end the window only
// in the laps of n rows where a window of n of them can end; elsewhere it
// finds them again from the column. A halt of every length around n, from
// every offset within a lap (so that it begins in the lap before, spans a
// lap's start, ends on a lap's last row or runs to the column's end, a whole
// lap or a part one): the rows and the state after them are the step's, and
// every window wholly in the halt is its value with no deviation.
TEST(bollinger_batch_follows_a_halt_from_any_offset_within_a_lap) {
    for (std::size_t p : {4u, 5u, 7u, 20u}) {
        for (std::size_t len : {p - 1, p, p + 1, 2 * p - 1, 2 * p + 3}) {
            for (std::size_t at = 0; at < 2 * p; ++at) {
                for (bool to_end : {false, true}) {
                    // Columns of whole laps and with a part lap at the end.
                    std::vector<double> x = walk(6 * p + (at % 2 ? 0 : 3), 40 + static_cast<unsigned>(p + len + at));
                    const std::size_t start = 2 * p + at;
                    const std::size_t stop = to_end ? x.size() : start + len;
                    for (std::size_t i = start; i < stop && i < x.size(); ++i) x[i] = 92.12;
                    BollingerState a(p, 2.0), b(p, 2.0);
                    std::vector<double> out(4 * x.size());
                    batch_bands(a, x.data(), x.size(), out.data(), out.size());
                    bool same = true, flat = true;
                    for (std::size_t i = 0; i < x.size(); ++i) {
                        const auto r = bollinger_step(b, x[i]);
                        if (!r) continue;
                        for (std::size_t k = 0; k < 4; ++k) same = same && same_bits(out[4 * i + k], (*r)[k]);
                        if (i + 1 >= start + p && i < stop) flat = flat && (*r)[1] == 92.12 && (*r)[3] == 0.0;
                    }
                    CHECK(same);
                    CHECK(flat);
                    CHECK(same_fields(a.f, b.f));
                }
            }
        }
    }
}

// A near-flat tail after a walk near 5,500 (the last close + 0, + 0.01,
// + 0.03 cycling): once the window lies in it, its deviation is the
// window's own to rounding of the deviation itself, not of the walk's sums
// (which put it off by 2e-8 of itself for a window of 40), from every offset
// within a lap; batch whole, in two parts and the steps agree bit for bit.
TEST(bollinger_near_flat_tail_after_a_walk_is_the_windows_own) {
    for (std::size_t p : {8u, 20u, 40u}) {
        for (std::size_t at = 0; at < p; at += 3) {
            std::vector<double> x = walk(10 * p + at, 70 + static_cast<unsigned>(p + at));
            for (double& v : x) v *= 55.0;
            const std::size_t start = x.size();
            const double level = x.back();
            for (std::size_t i = 0; i < 4 * p; ++i) x.push_back(level + (i % 3 == 0 ? 0.0 : i % 3 == 1 ? 0.01 : 0.03));
            BollingerState a(p, 2.0), b(p, 2.0), c(p, 2.0);
            std::vector<double> out(4 * x.size()), parts(4 * x.size());
            batch_bands(a, x.data(), x.size(), out.data(), out.size());
            const std::size_t half = start - at / 2;
            batch_bands(c, x.data(), half, parts.data(), 4 * half);
            batch_bands(c, x.data() + half, x.size() - half, parts.data() + 4 * half, 4 * (x.size() - half));
            bool same = true, close = true;
            for (std::size_t i = 0; i < x.size(); ++i) {
                const auto r = bollinger_step(b, x[i]);
                if (!r) continue;
                for (std::size_t k = 0; k < 4; ++k)
                    same = same && same_bits(out[4 * i + k], (*r)[k]) && same_bits(parts[4 * i + k], (*r)[k]);
                if (i + 1 < start + p) continue;
                double m = 0.0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) m += x[j] - level;
                m /= static_cast<double>(p);
                double v = 0.0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) v += ((x[j] - level) - m) * ((x[j] - level) - m);
                const double sd = std::sqrt(v / static_cast<double>(p));
                close = close && std::fabs((*r)[3] - sd) <= 1e-9 * sd;
            }
            CHECK(same);
            CHECK(close);
            CHECK(same_fields(a.f, b.f));
            CHECK(same_fields(c.f, b.f));
        }
    }
}
