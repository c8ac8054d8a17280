/*
 * Keeps the rolling sums behind the volume-weighted average and runs whole columns through them.
 * Batch works in blocks of up to 2048 rows: a block that passes the joint validity check skips the
 * per-row tests and run counting, and any other block is checked and stepped row by row. Both ways
 * carry one state from block to block.
 */
#include "core/indicators/moving_averages/vwma.hpp"

#include "core/indicators/volume/volume_columns.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

void VwmaState::reset() {
    value.reset();
    pairs.clear();
    pv_sum = 0.0;
    volume_sum = 0.0;
    price_sum = 0.0;
    since_rebuild = 0;
    volume_idle = 0;
    equal.reset();
}

void VwmaState::rebuild() {
    // Starting from -0.0 keeps the sign of a zero: -0.0 + x is x, while 0.0 + -0.0 would give 0.0.
    double pv = -0.0, vol = -0.0, pr = -0.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PriceVolume& e = pairs[i];
        pv = pv + e.price * e.volume;
        vol = vol + e.volume;
        pr = pr + e.price;
    }
    pv_sum = pv;
    volume_sum = vol;
    price_sum = pr;
}

std::optional<double> vwma_step(VwmaState& s, double p, double v) { return vwma_advance(s, p, v); }

Status Vwma::batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n, out_len);
    const double *p = cols[0].data(), *v = cols[1].data();
    auto put = [](double* row, const std::optional<double>& x) { *row = x ? *x : NO_VALUE; };
    constexpr std::size_t BLOCK = 2048;
    for (std::size_t from = 0; from < n; from += BLOCK) {
        const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
        bool same = false;
        if (valid_close_volume_block(p + from, v + from, to - from, state.equal.last, same)) {
            const LevelRun before = state.equal;
            const std::size_t held = state.pairs.size();
            VwmaState t = std::move(state);  // a local stays in registers
            for (std::size_t i = from; i < to; ++i) put(out + i, vwma_advance<false>(t, p[i], v[i]));
            plain_run(t, p[to - 1]);
            // With period 5 and 2 pairs held, the window fills on the third row, so full_from is
            // from + 2 and no earlier row is overwritten.
            if (same) [[unlikely]] {
                // Equal closes in a row: the rows that end a run of `period`
                // of them (once the window is full) answer that close.
                const std::size_t n_ = t.period, full_from = from + (n_ > held ? n_ - held - 1 : 0);
                LevelRun e = before;
                for (std::size_t k = from; k < to; ++k)
                    if (e.take(p[k]) >= n_ && k >= full_from) out[k] = p[k];
                t.equal = e;
                // The last row stored its divided sums as the value, so that needs the same
                // correction as its output.
                if (e.run >= n_ && to - 1 >= full_from) t.value = p[to - 1];
            }
            state = std::move(t);
            continue;
        }
        for (std::size_t i = from; i < to; ++i) {
            // An invalid row returns before it touches the state; the rows before it stay written
            // and counted.
            if (Status e = candle_check(p[i], p[i], p[i], p[i], v[i])) return e;
            put(out + i, vwma_step(state, p[i], v[i]));
        }
    }
    return std::nullopt;
}

Result<Vwma> Vwma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Vwma{VwmaState(period)};
}

}  // namespace brenzo::core
