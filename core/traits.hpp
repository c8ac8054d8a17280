// The indicator contract: the finiteness test every scalar step applies first,
// the NaN written for "no value" in columns, and the default batch loop.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/assert.hpp"

namespace brenzo::core {

// Finite when the bit pattern of |x| is at most that of the largest double.
inline bool is_finite(double x) {
    return (std::bit_cast<std::int64_t>(x) & INT64_C(0x7FFFFFFFFFFFFFFF)) <= INT64_C(0x7FEFFFFFFFFFFFFF);
}

// The quiet NaN that marks "no value" in column results.
inline constexpr double NO_VALUE = std::bit_cast<double>(UINT64_C(0x7FF8000000000000));

inline void assert_batch_lengths(std::size_t in, std::size_t out) {
    if (in != out)
        assertion_failed("batch output length must equal input length (input " + std::to_string(in) +
                             ", output " + std::to_string(out) + ")",
                         __FILE__, __LINE__);
}

// Runs `step` over every input in order on the same state, writing its answer
// or NO_VALUE. The state is not reset before or after.
template <class Step>
void default_batch_loop(const double* in, std::size_t n, double* out, std::size_t out_n, Step&& step) {
    assert_batch_lengths(n, out_n);
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<double> v = step(in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
}

// The same loop for an indicator with a `double -> optional<double>` update.
template <class Indicator>
void default_batch_loop(Indicator& ind, const double* in, std::size_t n, double* out, std::size_t out_n) {
    default_batch_loop(in, n, out, out_n, [&](double x) { return ind.update(x); });
}

}  // namespace brenzo::core
