// Coppock curve: a weighted moving average of the sum of a long and a short
// percent rate of change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/roc.hpp"
#include "core/indicators/moving_averages/wma.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Coppock {
    // The last max(roc_long, roc_short) + 1 finite inputs, oldest first: the
    // two rates' windows end on the same inputs.
    Ring<double> window;
    std::optional<double> last;
    WmaState smoother;
    std::size_t roc_long, roc_short, wma_period;

    static Result<Coppock> create(std::size_t roc_long, std::size_t roc_short, std::size_t wma_period) {
        if (Status e = check_periods(roc_long, roc_short, wma_period)) return *e;
        if (roc_long > MAX_PERIOD || roc_short > MAX_PERIOD || wma_period > MAX_PERIOD)
            return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Coppock{Ring<double>((roc_long > roc_short ? roc_long : roc_short) + 1), std::nullopt,
                       WmaState(wma_period), roc_long, roc_short, wma_period};
    }
    // The sum of the two percent rates of a finite x, once both windows
    // are full.
    [[gnu::always_inline]] std::optional<double> rates(double x) {
        if (window.full()) window.replace_front(x);
        else window.push_back(x);
        const std::size_t k = window.size() - 1;
        if (k < roc_long || k < roc_short) return std::nullopt;
        return roc_percent(x, window[k - roc_long]) + roc_percent(x, window[k - roc_short]);
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> u = rates(x);
        if (!u) return std::nullopt;
        const std::optional<double> w = wma_step(smoother, *u);
        if (!w) return std::nullopt;
        last = *w;
        return *w;
    }
    // The column in blocks: the two rates row by row, the finite sums they
    // give gathered, and the weighted average's exact column road over them
    // (the rows without a sum leave it as the step leaves it).
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        constexpr std::size_t BLOCK = 512;
        double sums[BLOCK], averages[BLOCK];
        std::uint16_t rows[BLOCK];
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t m = n - from < BLOCK ? n - from : BLOCK;
            std::size_t c = 0;
            for (std::size_t k = 0; k < m; ++k) {
                const double x = in[from + k];
                out[from + k] = NO_VALUE;
                if (!is_finite(x)) continue;
                const std::optional<double> u = rates(x);
                if (!u || !is_finite(*u)) continue;  // the average's step takes no such sum
                sums[c] = *u;
                rows[c++] = static_cast<std::uint16_t>(k);
            }
            if (c == 0) continue;
            wma_batch_exact(smoother, sums, c, averages, c);
            for (std::size_t j = 0; j < c; ++j) out[from + rows[j]] = averages[j];
            // Every sum taken is finite, so a full window answered the last.
            if (smoother.full()) last = averages[c - 1];
        }
    }
    void reset() {
        window.clear();
        last.reset();
        smoother.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return (roc_long > roc_short ? roc_long : roc_short) + wma_period; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const { return {roc_long, roc_short, wma_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
