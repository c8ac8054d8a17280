// Normalised average true range: the ATR as a percentage of the bar's close.
#pragma once
#include <cstddef>
#include <array>
#include <span>
#include <optional>

#include "core/candle_blocks.hpp"
#include "core/indicators/atr.hpp"

namespace brenzo::core {

struct Natr {
    AtrState atr;
    std::optional<double> last;

    static Result<Natr> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Natr{AtrState(period), std::nullopt};
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        if (!a) return std::nullopt;
        const double r = c.close == 0.0 ? 0.0 : (*a * 100.0) / c.close;
        last = r;
        return r;
    }
    // A hand-fused routine over the valid rows (benchmarks/ shows it well
    // ahead of the frame's row loop).
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        assert_batch_lengths(cols[0].size(), out_len);
        return hlc_valid_runs(h, l, c, cols[0].size(),
                              [&](std::size_t i, std::size_t m) { rows(h + i, l + i, c + i, m, out + i); });
    }
    // Validated rows [0, n), bit for bit update row by row.
    void rows(const double* high, const double* low, const double* close, std::size_t n, double* out) {
        atr_rows(atr, high, low, close, n, out);
        for (std::size_t i = 0; i < n; ++i) {
            const double a = out[i];
            if (a != a) continue;  // no ATR yet
            const double c = close[i];
            out[i] = c == 0.0 ? 0.0 : (a * 100.0) / c;
        }
        for (std::size_t i = n; i-- > 0;)
            if (out[i] == out[i]) {
                last = out[i];
                break;
            }
    }
    void reset() {
        atr.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return atr.period; }
    std::size_t period() const { return atr.period; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
