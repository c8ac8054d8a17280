// Accumulation/distribution line: the running sum of every bar's money-flow
// volume, the first bar's included. A plain sum, never rebuilt or clamped.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/volume/money_flow.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Adl {
    double cumulative = 0.0;
    bool has_value = false;

    static Result<Adl> create() { return Adl{}; }
    double update(const Candle& c) {
        cumulative = money_flow_volume(c.high, c.low, c.close, c.volume) + cumulative;
        has_value = true;
        return cumulative;
    }
    // Columns high, low, close, volume. Per block the flows by vector passes
    // with the rules folded in, a little ahead of the line over them; a block with a
    // bad row, or a bar whose range overflows, is redone by update. Hand-fused: the vector passes outrun the frame's
    // row loop (benchmarks/bench_volume.py).
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
        return optimistic_blocks<512>(
            *this, n,
            [&](std::size_t from, std::size_t to) {
                double line = cumulative;
                const bool ok = ahead_of_chain(from, to, [&](std::size_t i, std::size_t m) {
                    return money_flow_block(h + i, l + i, c + i, v + i, m, out + i);
                }, [&](std::size_t i) { out[i] = line = out[i] + line; });
                cumulative = line;
                has_value = true;
                return ok;
            },
            [&](std::size_t i) -> Status {
                if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
                out[i] = update(Candle{c[i], h[i], l[i], c[i], v[i], 0});
                return std::nullopt;
            });
    }
    void reset() { *this = Adl{}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
    std::optional<double> value() const { return has_value ? std::optional<double>(cumulative) : std::nullopt; }
};

}  // namespace brenzo::core
