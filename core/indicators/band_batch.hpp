// Row loops shared by the band and channel indicators: every row of a
// W-column result starts as NaN, and a row the step answers is overwritten.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/candle_batch.hpp"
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

// Candle rows, each checked by the candle rules before `step(candle)` runs;
// the first bad row ends the batch with its error.
template <std::size_t W, class Step>
Status candle_band_rows(const CandleColumns& cols, double* out, std::size_t out_len, Step&& step) {
    assert_band_lengths(cols.n, W, out_len);
    for (std::size_t i = 0; i < out_len; ++i) out[i] = NO_VALUE;
    return candle_batch_rows(cols, [&](const Candle& c, std::size_t i) {
        auto r = step(c);
        if (r) put_band_row<W>(out + W * i, r);
    });
}

template <std::size_t K>
CandleColumns hl_columns(const std::array<std::span<const double>, K>& c) {
    CandleColumns cc;
    cc.high = c[0].data();
    cc.low = c[1].data();
    cc.n = c[0].size();
    return cc;
}

template <std::size_t K>
CandleColumns hlc_columns(const std::array<std::span<const double>, K>& c) {
    CandleColumns cc = hl_columns(c);
    cc.close = c[2].data();
    return cc;
}

}  // namespace brenzo::core
