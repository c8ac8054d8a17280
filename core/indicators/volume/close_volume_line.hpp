// A cumulative line moved on every bar after the first by an amount of the
// bar's close, the previous close and the volume (OBV, VolumePriceTrend). The
// line is a plain running sum, never rebuilt or clamped.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Move::apply(line, close, prev_close, volume) answers the moved line. A
// Move whose line moves as line + Move::amount(close, prev_close, volume)
// says so by having amount, and gets the whole-column routine.
template <class Move>
struct CloseVolumeLine {
    std::optional<double> prev_close;
    double cumulative = 0.0;
    bool has_value = false;

    static Result<CloseVolumeLine> create() { return CloseVolumeLine{}; }
    double step(double close, double volume) {
        if (prev_close) cumulative = Move::apply(cumulative, close, *prev_close, volume);
        prev_close = close;
        has_value = true;
        return cumulative;
    }
    double update(const Candle& c) { return step(c.close, c.volume); }
    // Columns close, volume. The first row by step; then per block the
    // amounts by vector passes with the rules folded in, a little ahead of
    // the line over them; a block with a bad row is redone by step. Hand-fused: the vector
    // passes outrun the frame's row loop (benchmarks/bench_volume.py).
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len)
        requires requires { Move::amount(0.0, 0.0, 0.0); }
    {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *c = cols[0].data(), *v = cols[1].data();
        auto row = [&](std::size_t i) -> Status {
            if (Status e = candle_check(c[i], c[i], c[i], c[i], v[i])) return e;
            out[i] = step(c[i], v[i]);
            return std::nullopt;
        };
        if (n == 0) return std::nullopt;
        if (Status e = row(0)) return e;
        // Row i + 1 against row i, for i in [0, n - 1).
        return optimistic_blocks<1024>(
            *this, n - 1,
            [&](std::size_t from, std::size_t to) {
                double line = cumulative;
                const bool ok = ahead_of_chain(from + 1, to + 1, [&](std::size_t i, std::size_t m) {
                    return amount_block(c + i, c + i - 1, v + i, m, out + i);
                }, [&](std::size_t i) { out[i] = line = line + out[i]; });
                cumulative = line;
                prev_close = c[to];
                return ok;
            },
            [&](std::size_t i) { return row(i + 1); });
    }
    void reset() { *this = CloseVolumeLine{}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
    std::optional<double> value() const { return has_value ? std::optional<double>(cumulative) : std::nullopt; }

private:
    // Rows [0, m): each amount into out, and true when every row surely is
    // a valid candle (finite close, finite volume without its sign bit).
    [[gnu::optimize("vect-cost-model=dynamic")]] static bool amount_block(const double* __restrict c,
                                                                         const double* __restrict prev,
                                                                         const double* __restrict v, std::size_t m,
                                                                         double* __restrict out) {
        std::uint64_t finite = 0, sign = 0;
        for (std::size_t k = 0; k < m; ++k) {
            out[k] = Move::amount(c[k], prev[k], v[k]);
            finite |= bits_of((c[k] - c[k]) + (v[k] - v[k]));
            sign |= bits_of(v[k]);
        }
        return finite == 0 && (sign >> 63) == 0;
    }
};

}  // namespace brenzo::core
