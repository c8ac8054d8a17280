/*
 * Checks SortedWindow through small windows worked by hand and a long run against an independent
 * sort. The window's two stores have to agree: the arrival order picks the value that leaves, and
 * the sorted store must then lose one value of exactly that key. Contents are therefore compared
 * bit for bit, which also tells the signed zeros apart. The integer key behind the order is tested
 * on its own, and so is reuse after a reset.
 */
#include "core/blocks/sorted_window.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// Returns a copy, because the span views storage that a later push rewrites.
std::vector<double> contents(const SortedWindow& w) {
    std::span<const double> s = w.sorted();
    return {s.begin(), s.end()};
}
// Compares bits because == would take -0.0 and 0.0 as equal.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    return true;
}
}  // namespace

TEST(sorted_window_push_and_evict) {
    SortedWindow w(3);
    w.push(3);
    CHECK(same(contents(w), {3}));
    w.push(1);
    CHECK(same(contents(w), {1, 3}));
    w.push(2);
    CHECK(same(contents(w), {1, 2, 3}));
    CHECK(w.full());
    // The old 3 sits at place 2 and the lower bound of 5 is 3, so nothing between them moves and 5
    // lands at 3 - 1 = 2.
    w.push(5);  // 3 leaves
    CHECK(same(contents(w), {1, 2, 5}));
    CHECK_EQ(w.size(), std::size_t{3});
    CHECK_BITS(w.arrival()[0], 1.0);
    CHECK_BITS(w[2], 5.0);

    SortedWindow r(2);
    for (int i = 0; i < 3; ++i) {
        r.push(2);
        // On the third push the value leaving equals the one coming in, so the window must stay at
        // two copies.
        CHECK(same(contents(r), std::vector<double>(std::min(i + 1, 2), 2.0)));
    }
}

TEST(sorted_window_signed_zeros_and_long_run) {
    SortedWindow z(3);
    z.push(0.0);
    z.push(-0.0);
    z.push(0.0);
    CHECK(same(contents(z), {-0.0, 0.0, 0.0}));
    z.push(1.0);  // the first +0.0 leaves, not -0.0
    CHECK(same(contents(z), {-0.0, 0.0, 1.0}));
    z.push(2.0);  // now -0.0 leaves
    CHECK(same(contents(z), {0.0, 1.0, 2.0}));

    // Against a plain sort of the last n values, and x's place as the push
    // answers it: the first at x.
    for (std::size_t n : {1, 2, 7, 16}) {
        SortedWindow w(n);
        std::vector<double> all;
        std::uint64_t seed = 12345;
        for (int i = 0; i < 500; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // Just 21 distinct values, from -5 to 5 in steps of 0.5, so the larger windows often
            // hold duplicates.
            const double x = static_cast<double>(static_cast<int>((seed >> 33) % 21) - 10) * 0.5;
            all.push_back(x);
            const std::size_t at = w.push(x);
            std::vector<double> last(all.end() - std::min<std::size_t>(all.size(), n), all.end());
            for (std::size_t a = 1; a < last.size(); ++a)  // insertion sort by total order
                for (std::size_t b = a; b > 0 && total_order_less(last[b], last[b - 1]); --b)
                    std::swap(last[b], last[b - 1]);
            CHECK(same(contents(w), last));
            // x is itself in last, so the search stops before the end.
            std::size_t first = 0;
            while (total_order_less(last[first], x)) ++first;
            CHECK_EQ(at, first);
        }
    }
}

TEST(total_order_key_ranks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double neg_nan = std::bit_cast<double>(UINT64_C(0xFFF8000000000000));
    const double pos_nan = std::bit_cast<double>(UINT64_C(0x7FF8000000000000));
    const double ordered[] = {neg_nan, -inf, -1e300, -1.0, -5e-324, -0.0, 0.0, 5e-324, 1.0, 1e300, inf, pos_nan};
    // The order is transitive, so neighbouring pairs are enough to prove the whole ranking.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) CHECK(total_order_less(ordered[i], ordered[i + 1]));
    CHECK_EQ(total_order_key(0.0), std::int64_t{0});
    // The sign bit stays and the other 63 zero bits flip, giving all ones, which is -1: directly
    // below the key of +0.0.
    CHECK_EQ(total_order_key(-0.0), std::int64_t{-1});
    CHECK_EQ(total_order_key(1.5), std::bit_cast<std::int64_t>(1.5));
}

TEST(sorted_window_reset_keeps_storage) {
    SortedWindow w(4);
    for (double x : {4.0, 3.0, 2.0, 1.0, 0.0}) w.push(x);
    const double* before = w.sorted().data();
    w.reset();
    CHECK_EQ(w.size(), std::size_t{0});
    CHECK(w.arrival().empty());
    for (double x : {9.0, 8.0}) w.push(x);
    CHECK(same(contents(w), {8.0, 9.0}));
    // The constructor reserves n places and clear keeps them, so the refilled window still uses
    // the same buffer.
    CHECK(w.sorted().data() == before);
    CHECK_EQ(w.capacity(), std::size_t{4});
}
