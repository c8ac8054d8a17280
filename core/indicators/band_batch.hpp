// Row loops shared by the band and channel indicators over value series: a
// row the step answers holds its W values, any other row NaN.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

template <std::size_t W>
inline void put_band_row(double* out, const std::optional<std::array<double, W>>& r) {
    for (std::size_t k = 0; k < W; ++k) out[k] = r ? (*r)[k] : NO_VALUE;
}

inline void assert_band_lengths(std::size_t n, std::size_t width, std::size_t out_len) {
    if (out_len % width != 0 || out_len / width != n)
        assertion_failed("batch output must hold one row per input", __FILE__, __LINE__);
}

// One value column through `step(x) -> optional<array<double, W>>`.
template <std::size_t W, class Step>
void value_band_rows(const double* x, std::size_t n, double* out, std::size_t out_len, Step&& step) {
    assert_band_lengths(n, W, out_len);
    for (std::size_t i = 0; i < n; ++i) put_band_row<W>(out + W * i, step(x[i]));
}

}  // namespace brenzo::core
