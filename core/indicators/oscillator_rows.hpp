// Row loops of the candle oscillators: each class names its columns, and every
// row is validated just before it is applied (core/candle_batch.hpp), so a bad
// row ends the batch with the rows before it applied.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline CandleColumns hlc_columns(const std::array<std::span<const double>, 3>& c) {
    CandleColumns cols;
    cols.high = c[0].data();
    cols.low = c[1].data();
    cols.close = c[2].data();
    cols.n = c[0].size();
    return cols;
}

inline CandleColumns ohlc_columns(const std::array<std::span<const double>, 4>& c) {
    CandleColumns cols;
    cols.open = c[0].data();
    cols.high = c[1].data();
    cols.low = c[2].data();
    cols.close = c[3].data();
    cols.n = c[0].size();
    return cols;
}

// One output per row: step(candle) -> optional<double>.
template <class Step>
Status candle_rows_scalar(const CandleColumns& cols, double* out, std::size_t out_len, Step&& step) {
    assert_batch_lengths(cols.n, out_len);
    return candle_batch_rows(cols, [&](const Candle& c, std::size_t i) {
        const std::optional<double> v = step(c);
        out[i] = v ? *v : NO_VALUE;
    });
}

// K outputs per row (row-major): step(candle) -> optional<array<double, K>>.
template <std::size_t K, class Step>
Status candle_rows_tuple(const CandleColumns& cols, double* out, std::size_t out_len, Step&& step) {
    assert_batch_lengths(cols.n * K, out_len);
    return candle_batch_rows(cols, [&](const Candle& c, std::size_t i) {
        const auto v = step(c);
        for (std::size_t k = 0; k < K; ++k) out[i * K + k] = v ? (*v)[k] : NO_VALUE;
    });
}

// The same for value series with a tuple answer.
template <std::size_t K, class Step>
void value_rows_tuple(const double* in, std::size_t n, double* out, std::size_t out_len, Step&& step) {
    assert_batch_lengths(n * K, out_len);
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = step(in[i]);
        for (std::size_t k = 0; k < K; ++k) out[i * K + k] = v ? (*v)[k] : NO_VALUE;
    }
}

}  // namespace brenzo::core
