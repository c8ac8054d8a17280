// What the EMA and SMA whole-column tests share: the wide-magnitude columns,
// the table of batch cases checked against a plain step reference, and the
// checks of a second batch_fast and of a length mismatch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/assert.hpp"
#include "kernel_eligibility.hpp"
#include "kernel_twins.hpp"

namespace brenzo::testing::average_columns {

// The harness names both tests read unqualified.
using brenzo::testing::ABOVE_BOUND;
using brenzo::testing::answer;
using brenzo::testing::INF;
using brenzo::testing::prices;
using brenzo::testing::QNAN;
using brenzo::testing::same_bits;
using brenzo::testing::ulp_distance;

inline constexpr std::uint64_t WARMUP_BITS = 0x7FF8000000000000ULL;

// Wide-ranging magnitudes so that running sums round and drift.
inline std::vector<double> wide_magnitudes(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> e(-20, 30);
    std::vector<double> x(n);
    for (double& v : x) v = std::ldexp(u(g), e(g));
    return x;
}

inline std::vector<double> with_value(std::vector<double> v, std::size_t at, double x) {
    v[at] = x;
    return v;
}

struct ColumnCase {
    const char* name;
    std::size_t p;
    std::vector<double> before;  // fed through update first
    std::vector<double> column;
};

// Per case: `before` through update beside the reference, then one batch
// whose every value and final state equal the reference's steps, then
// more(p) through update, still bit for bit, and the state again.
template <class Ref, class Make, class SameState, class More>
void check_batch_matches_steps(const std::vector<ColumnCase>& cases, Make&& make, SameState&& same_state,
                               More&& more) {
    for (const ColumnCase& c : cases) {
        auto avg = make(c.p);
        Ref ref(c.p);
        for (double x : c.before) CHECK(avg.update(x).has_value() == ref.step(x).has_value());
        std::vector<double> out(c.column.size(), -7.0);
        avg.batch(c.column.data(), c.column.size(), out.data(), out.size());
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < c.column.size(); ++i)
            mismatches += !same_bits(out[i], answer(ref.step(c.column[i])));
        if (mismatches) fail(__FILE__, __LINE__, std::string("batch vs steps: ") + c.name);
        same_state(avg, ref);
        for (double x : more(c.p)) CHECK_BITS(answer(avg.update(x)), answer(ref.step(x)));
        same_state(avg, ref);
    }
}

// A second batch_fast on the same object takes the exact road: its values and
// state are those of updates on a copy. After reset the kernel's first answer
// comes again. Answers the object after that.
template <class Make, class SameState>
auto check_second_batch_fast(Make&& make, std::size_t p, const std::vector<double>& x1,
                             const std::vector<double>& x2, SameState&& same_state) {
    auto s = make(p);
    std::vector<double> first(x1.size()), second(x2.size());
    s.batch_fast(x1.data(), x1.size(), first.data(), first.size());
    auto twin = s;
    s.batch_fast(x2.data(), x2.size(), second.data(), second.size());
    for (std::size_t i = 0; i < x2.size(); ++i) CHECK_BITS(second[i], answer(twin.update(x2[i])));
    same_state(s, twin);

    s.reset();
    std::vector<double> again(x1.size());
    s.batch_fast(x1.data(), x1.size(), again.data(), again.size());
    for (std::size_t i = 0; i < x1.size(); ++i) CHECK_BITS(again[i], first[i]);
    return s;
}

// How many of batch and batch_fast, given n inputs and out_n outputs, stop
// on the internal check of the lengths.
template <class Average>
int length_mismatch_checks(Average& a, std::size_t n, std::size_t out_n) {
    std::vector<double> x(n), out(out_n);
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1);
    int threw = 0;
    for (bool fast : {false, true}) {
        try {
            if (fast)
                a.batch_fast(x.data(), n, out.data(), out_n);
            else
                a.batch(x.data(), n, out.data(), out_n);
        } catch (const brenzo::core::AssertionFailure& e) {
            threw += e.message.find("batch output length must equal input length") != std::string::npos;
        }
    }
    return threw;
}

}  // namespace brenzo::testing::average_columns
