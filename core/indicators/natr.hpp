// Normalised average true range: the ATR as a percentage of the bar's close.
#pragma once
#include <cstddef>
#include <array>
#include <span>
#include <optional>

#include "core/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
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
    // Row by row with each row judged as it is applied; the seeded rows go
    // through the chain kernel in whole groups of four (a block where a row
    // fails the rules is taken again row by row).
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        assert_batch_lengths(cols[0].size(), out_len);
        auto slow = [&](const Candle& k, std::size_t i) __attribute__((always_inline)) { put_answer(out + i, update(k)); };
        auto fast = [&](std::size_t i, std::size_t end) {
            bool ok = true;
            for (; i < end && !atr.seeded; ++i) {
                ok &= hlc_row_ok(h[i], l[i], c[i]);
                slow(hlc_bar(h[i], l[i], c[i]), i);
            }
            if (const std::size_t m4 = (end - i) & ~std::size_t{3}) {
                fast::NatrRun run{atr.value_, atr.n_minus_1, atr.recip, *atr.prev_close};
                ok &= fast::natr_rows(h, l, c, i, i + m4, &run, out);
                atr.value_ = run.value;
                atr.prev_close = run.pc;
                i += m4;
                last = out[i - 1];
            }
            for (; i < end; ++i) {
                ok &= hlc_row_ok(h[i], l[i], c[i]);
                slow(hlc_bar(h[i], l[i], c[i]), i);
            }
            return ok;
        };
        return hlc_optimistic_blocks(*this, h, l, c, cols[0].size(), fast, slow);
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
