// The frame's row loops: how one answer of `update` becomes a row of a batch
// result, and the loops that run a class's step over the batch columns.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "frame/matrix.hpp"
#include "frame/record.hpp"

namespace brenzo::py {

// ---- one answer as one row ----

template <class R>
struct RowOf {
    static constexpr std::size_t width = 1;
    static core::Status put(double* row, const R& v) {
        if constexpr (std::is_arithmetic_v<R>) row[0] = static_cast<double>(v);
        else static_assert(sizeof(R) == 0, "no row form for this answer");
        return std::nullopt;
    }
};
template <class T>
struct RowOf<std::optional<T>> {
    static constexpr std::size_t width = RowOf<T>::width;
    static core::Status put(double* row, const std::optional<T>& v) {
        if (v) return RowOf<T>::put(row, *v);
        for (std::size_t j = 0; j < width; ++j) row[j] = core::NO_VALUE;
        return std::nullopt;
    }
};
template <class T, std::size_t W>
struct RowOf<std::array<T, W>> {
    static_assert(RowOf<T>::width == 1);
    static constexpr std::size_t width = W;
    static core::Status put(double* row, const std::array<T, W>& v) {
        for (std::size_t j = 0; j < W; ++j) RowOf<T>::put(row + j, v[j]);
        return std::nullopt;
    }
};
template <class T>
struct RowOf<core::Result<T>> {
    static constexpr std::size_t width = RowOf<T>::width;
    static core::Status put(double* row, const core::Result<T>& v) {
        if (!v.ok()) return v.error();
        return RowOf<T>::put(row, const_cast<core::Result<T>&>(v).value());
    }
};

// A record (a struct whose fields() answers its fields in order): one row of
// its fields as floats.
template <class R>
    requires requires(const R& r) { r.fields(); }
struct RowOf<R> {
    static constexpr std::size_t width = std::tuple_size_v<decltype(std::declval<const R&>().fields())>;
    static core::Status put(double* row, const R& v) {
        std::apply(
            [&](const auto&... f) {
                std::size_t j = 0;
                ((row[j++] = static_cast<double>(f)), ...);
            },
            v.fields());
        return std::nullopt;
    }
};

// Writes `v` as a row; a refused answer (an error value) ends the batch.
template <class R>
[[gnu::always_inline]] inline core::Status put_row(double* row, const R& v) {
    return RowOf<std::remove_cvref_t<R>>::put(row, v);
}

// Answers of a width the object sets: a vector of values, or an optional of
// one (NaN over the whole row for none).
template <>
struct RowOf<std::vector<double>> {
    static core::Status put(double* row, const std::vector<double>& v) {
        for (std::size_t j = 0; j < v.size(); ++j) row[j] = v[j];
        return std::nullopt;
    }
};
template <class R>
[[gnu::always_inline]] inline core::Status put_row_width(double* row, const R& v, std::size_t w) {
    if constexpr (requires { v.has_value(); *v; } && !requires { v.error(); }) {
        if (!v) {
            for (std::size_t j = 0; j < w; ++j) row[j] = core::NO_VALUE;
            return std::nullopt;
        }
        return put_row_width(row, *v, w);
    } else if constexpr (requires { v.error(); }) {
        if (!v.ok()) return v.error();
        return put_row_width(row, const_cast<R&>(v).value(), w);
    } else {
        return RowOf<R>::put(row, v);
    }
}

// ---- the state on the stack ----

// Runs a loop on the state moved to a local, so that stores to the output
// cannot alias its fields, which then stay in registers; the state moves back
// however the loop ends.
template <class S, class Body>
[[gnu::always_inline]] inline core::Status on_local(S& s, Body&& body) {
    struct Back {
        S& home;
        S local;
        ~Back() { home = std::move(local); }
    } back{s, std::move(s)};
    return body(back.local);
}

// ---- candle rows ----

// The candle rules without their messages: true when every rule holds. x - x
// is +0 for every finite x and NaN otherwise, so one sum tests all five
// values; low <= high follows from low <= open <= high.
[[gnu::always_inline]] inline bool candle_ok(const core::Candle& k) {
    const double f = (((k.open - k.open) + (k.high - k.high)) + ((k.low - k.low) + (k.close - k.close))) +
                     (k.volume - k.volume);
    return (f == 0.0) & (k.volume >= 0.0) & (k.low <= k.open) & (k.low <= k.close) & (k.open <= k.high) &
           (k.close <= k.high);
}

inline core::Status candle_error(const core::Candle& k) {
    return core::candle_check(k.open, k.high, k.low, k.close, k.volume);
}

// A growing block of rows of `width` values, for batches whose row count is
// known only once they have run.
struct RowSink {
    MatrixData data;
    std::size_t width = 1;
    std::size_t rows = 0;

    double* next() {
        if (data.size() < (rows + 1) * width) data.resize(data.size() * 2 + width * 16);
        return data.data() + (rows++) * width;
    }
    void finish() { data.resize(rows * width); }
};

}  // namespace brenzo::py
