// Normalised average true range: the ATR as a percentage of the bar's close.
#pragma once
#include <cstddef>
#include <array>
#include <span>
#include <optional>

#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/indicators/volatility/atr.hpp"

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
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; the seeded rows go through the chain kernel in whole groups of
    // four.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto group = [&](std::size_t from, std::size_t to) {
            fast::NatrRun run{atr.value_, atr.n_minus_1, atr.recip, *atr.prev_close};
            const bool ok = fast::natr_rows(h, l, c, from, to, &run, out);
            atr.value_ = run.value;
            atr.prev_close = run.pc;
            last = out[to - 1];
            return ok;
        };
        return rows_then_groups_of_four<1>(h, l, c, i, end, out, [&](const Candle& b) { return update(b); },
                                           [&] { return !atr.seeded; }, group);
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
