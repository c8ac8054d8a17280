// Row loops of the oscillators: the high/low/close fast loops, each row
// validated just before it is applied, and the value-series loops.
#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The number of leading rows that pass the high/low/close candle rules (open
// taken as the close, volume 0.0).
inline std::size_t valid_hlc_prefix(const double* h, const double* l, const double* c, std::size_t n) {
    constexpr std::size_t BLOCK = 512;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t to = n - i < BLOCK ? n : i + BLOCK;
        if (!hlc_columns_valid(h + i, l + i, c + i, to - i)) break;
        i = to;
    }
    for (; i < n; ++i)
        if (candle_check(c[i], h[i], l[i], c[i], 0.0)) break;
    return i;
}

// Runs run(first, count) over the rows in chunks, each chunk checked just
// before it is used (while it is still in cache); a chunk with a bad row runs
// only its rows before it, then the row's error is answered.
template <class Run>
Status hlc_valid_chunks(const double* h, const double* l, const double* c, std::size_t n, Run&& run) {
    constexpr std::size_t CHUNK = 4096;
    for (std::size_t i = 0; i < n; i += CHUNK) {
        const std::size_t len = n - i < CHUNK ? n - i : CHUNK;
        const std::size_t g = valid_hlc_prefix(h + i, l + i, c + i, len);
        if (g) run(i, g);
        if (g < len) return candle_check(c[i + g], h[i + g], l[i + g], c[i + g], 0.0);
    }
    return std::nullopt;
}

// The error of row `good` (none when every row passed).
inline Status hlc_row_error(const double* h, const double* l, const double* c, std::size_t n, std::size_t good) {
    if (good == n) return std::nullopt;
    return candle_check(c[good], h[good], l[good], c[good], 0.0);
}

// The high/low/close loops read the three columns directly: step(h, l, c)
// answers the row's K values (a double or an optional array). The row's open
// is its close and its volume 0.0, as in CandleColumns. Each row is checked
// just before it is applied: a cheap inline test for the common valid row,
// and candle_check (which names the failed rule) for any other.
template <std::size_t K, class Step>
Status hlc_rows_k(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len,
                  Step&& step) {
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    const double* c = cols[2].data();
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n * K, out_len);
    for (std::size_t i = 0; i < n; ++i) {
        const double hi = h[i], lo = l[i], cl = c[i];
        const bool ok = is_finite(hi) & is_finite(lo) & (lo <= cl) & (cl <= hi);
        if (!ok) [[unlikely]] {
            if (Status e = candle_check(cl, hi, lo, cl, 0.0)) return e;
        }
        const auto v = step(hi, lo, cl);
        if constexpr (K == 1) {
            out[i] = v ? *v : NO_VALUE;
        } else {
            for (std::size_t k = 0; k < K; ++k) out[i * K + k] = v ? (*v)[k] : NO_VALUE;
        }
    }
    return std::nullopt;
}

template <class Step>
Status hlc_rows_scalar(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len,
                       Step&& step) {
    return hlc_rows_k<1>(cols, out, out_len, step);
}

template <std::size_t K, class Step>
Status hlc_rows_tuple(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len,
                      Step&& step) {
    return hlc_rows_k<K>(cols, out, out_len, step);
}

inline constexpr std::size_t ROW_BLOCK = 256;

// A value series through the same block buffer: step(x) -> optional<double>.
template <class Step>
void value_rows(const double* in, std::size_t n, double* out, std::size_t out_len, Step&& step) {
    assert_batch_lengths(n, out_len);
    double buf[ROW_BLOCK];
    for (std::size_t from = 0; from < n; from += ROW_BLOCK) {
        const std::size_t to = n - from < ROW_BLOCK ? n : from + ROW_BLOCK;
        for (std::size_t i = from; i < to; ++i) {
            const std::optional<double> v = step(in[i]);
            buf[i - from] = v ? *v : NO_VALUE;
        }
        std::memcpy(out + from, buf, (to - from) * sizeof(double));
    }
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
