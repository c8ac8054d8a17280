// Row loops shared by the trend classes' column batches: each row becomes a
// candle (open = close, or open = close = low when there is no close column),
// is checked by the candle rules, and the step's answer is written to its row
// of the output (NaN where there is none).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core::trend_rows {

inline void put(double* row, const std::optional<double>& v) { row[0] = v ? *v : NO_VALUE; }

template <std::size_t W>
void put(double* row, const std::optional<std::array<double, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v ? (*v)[k] : NO_VALUE;
}

template <std::size_t W>
void put(double* row, const std::array<std::optional<double>, W>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v[k] ? *v[k] : NO_VALUE;
}

template <std::size_t W>
void put(double* row, const std::optional<std::array<std::optional<double>, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = (v && (*v)[k]) ? *(*v)[k] : NO_VALUE;
}

// Rows of (high, low, close) columns; `step(candle)` answers the row.
template <std::size_t W, class Step>
Status hlc(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len, Step&& step) {
    const std::size_t n = cols[0].size();
    BRZ_ASSERT(out_len == n * W, "batch output length must equal input length");
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    const double* c = cols[2].data();
    // Whole columns that pass the rules run without a per-row check.
    if (hlc_columns_valid(h, l, c, n)) {
        for (std::size_t i = 0; i < n; ++i) put(out + i * W, step(Candle{c[i], h[i], l[i], c[i], 0.0, 0}));
        return std::nullopt;
    }
    CandleColumns cc;
    cc.high = h;
    cc.low = l;
    cc.close = c;
    cc.n = n;
    return candle_batch_rows(cc, [&](const Candle& k, std::size_t i) { put(out + i * W, step(k)); });
}

// Rows of (high, low) columns: only the finiteness and high >= low rules can fail.
template <std::size_t W, class Step>
Status hl(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len, Step&& step) {
    const std::size_t n = cols[0].size();
    BRZ_ASSERT(out_len == n * W, "batch output length must equal input length");
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    // With the low as the close, the column check tests exactly the two rules.
    if (hlc_columns_valid(h, l, l, n)) {
        for (std::size_t i = 0; i < n; ++i) put(out + i * W, step(Candle{l[i], h[i], l[i], l[i], 0.0, 0}));
        return std::nullopt;
    }
    CandleColumns cc;
    cc.high = h;
    cc.low = l;
    cc.n = n;
    return candle_batch_rows(cc, [&](const Candle& k, std::size_t i) { put(out + i * W, step(k)); });
}

// Whether whole (high, low, close) columns pass the row rules.
inline bool hlc_ok(const std::array<std::span<const double>, 3>& cols) {
    return hlc_columns_valid(cols[0].data(), cols[1].data(), cols[2].data(), cols[0].size());
}
inline bool hl_ok(const std::array<std::span<const double>, 2>& cols) {
    return hlc_columns_valid(cols[0].data(), cols[1].data(), cols[1].data(), cols[0].size());
}

// Runs a batch body on a local copy of the state, so that the output stores
// cannot alias its fields and they stay in registers; the state is moved back
// afterwards, on success and on a refused row alike.
template <class S, class F>
Status on_local(S& self, F&& body) {
    S local = std::move(self);
    Status st = body(local);
    self = std::move(local);
    return st;
}

// Extremes of values, left to right, a NaN never winning.
inline double max_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b > a ? b : a;
}
inline double min_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b < a ? b : a;
}

}  // namespace brenzo::core::trend_rows
