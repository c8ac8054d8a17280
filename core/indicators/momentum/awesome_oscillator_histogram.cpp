/*
 * Answers each oscillator value minus the one sma_period values before it; no mean of the
 * oscillator is formed. The two-mean state produces the values, and history keeps the last
 * sma_period of them between calls. Single rows go through lagged, while blocks read the older
 * values from history or from the block itself and then leave history as lagged would.
 */
#include "core/indicators/momentum/awesome_oscillator_histogram.hpp"

#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<AwesomeOscillatorHistogram> AwesomeOscillatorHistogram::create(std::size_t fast, std::size_t slow,
                                                                      std::size_t sma_period) {
    if (Status e = check_periods(sma_period, slow, fast)) return *e;
    if (fast >= slow)
        return CoreError::invalid_period("AwesomeOscillatorHistogram fast must be strictly less than slow");
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    if (Status e = check_window_limits(sma_period)) return *e;
    // One place more than the lag, because lagged pushes the new value before it pops the old one.
    Ring<double> history(sma_period + 1);
    return AwesomeOscillatorHistogram{std::move(history), std::move(s).value(), fast, slow, sma_period, false};
}

// The oscillator by its rows; a block of its values on a history of
// sma_period values (the one each step leaves once it answers) takes the
// differences from the history and the block, then keeps the block's last
// values.
Status AwesomeOscillatorHistogram::batch(const std::array<std::span<const double>, 2>& cols, double* out,
                                         std::size_t out_len) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n, out_len);
    const std::size_t p = sma_period;
    return ao.rows(
        cols[0].data(), cols[1].data(), n,
        [&](std::size_t i, std::optional<double> v) { put_answer(out + i, v ? lagged(*v) : std::nullopt); },
        [&](std::size_t i, const double* v, std::size_t m) {
            double* o = out + i;
            // Fewer than p values means that the lag is still filling, so the rows go through
            // lagged, which answers nothing until it has an older value to subtract.
            if (history.size() != p) {
                for (std::size_t j = 0; j < m; ++j) put_answer(o + j, lagged(v[j]));
                return;
            }
            const std::size_t head = m < p ? m : p;
            // The first p rows look back into history, the later ones into the block. With p = 5
            // and m = 8, rows 0 to 4 use history[0] to history[4] and rows 5 to 7 use v[0] to
            // v[2]; with m = 3, history alone serves.
            for (std::size_t j = 0; j < head; ++j) o[j] = v[j] - history[j];
            for (std::size_t j = p; j < m; ++j) o[j] = v[j] - v[j - p];
            // A block of at least p values replaces the whole history; a shorter one pushes out
            // only its m oldest. Either way p values remain, which the next block's size test
            // relies on.
            if (m >= p) {
                history.clear();
                for (std::size_t j = m - p; j < m; ++j) history.push_back(v[j]);
            } else {
                for (std::size_t j = 0; j < m; ++j) {
                    history.pop_front();
                    history.push_back(v[j]);
                }
            }
            // Rows written here bypass lagged, so the flag it would have set is set by hand.
            ready = true;
        });
}

}  // namespace brenzo::core
