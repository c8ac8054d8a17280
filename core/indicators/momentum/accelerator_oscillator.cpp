/*
 * Subtracts from each oscillator value the mean of the last signal_period oscillator values,
 * itself included. Only values the two-mean state answers reach the signal mean, so the signal
 * starts to fill once the slow window is full. In a batch, the row visitor sends single rows
 * through accelerated and blocks through a column over the signal's window, and both advance the
 * same signal state.
 */
#include "core/indicators/momentum/accelerator_oscillator.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<AcceleratorOscillator> AcceleratorOscillator::create(std::size_t ao_fast, std::size_t ao_slow,
                                                            std::size_t signal_period) {
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(ao_fast, ao_slow);
    if (!s) return s.error();
    if (Status e = check_period(signal_period)) return *e;
    return AcceleratorOscillator{std::move(s).value(), TwoValueMean(signal_period), ao_fast, ao_slow, signal_period};
}

// The oscillator by its rows; a block of its values, all finite, on a full
// signal window of at most a block's length takes the signal's column on a
// tape of its window and the block.
Status AcceleratorOscillator::batch(const std::array<std::span<const double>, 2>& cols, double* out,
                                    std::size_t out_len) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n, out_len);
    const std::size_t p = signal_period;
    std::vector<double> tape, g, counted;
    std::vector<std::uint8_t> own;
    return ao.rows(
        cols[0].data(), cols[1].data(), n,
        [&](std::size_t i, std::optional<double> v) { put_answer(out + i, v ? accelerated(*v) : std::nullopt); },
        [&](std::size_t i, const double* v, std::size_t m) {
            double* o = out + i;
            // The column needs a full signal window in front of the block and finite input. Any
            // other block goes value by value through accelerated, which also handles a signal
            // that is still filling.
            if (!signal.ready() || p > m || !std::all_of(v, v + m, [](double x) { return is_finite(x); })) {
                for (std::size_t j = 0; j < m; ++j) put_answer(o + j, accelerated(v[j]));
                return;
            }
            if (g.size() < m) {
                tape.resize(p + m);
                g.resize(m);
                counted.resize(m);
                own.resize(m);
            }
            // The window has to be copied out before the column runs, because that call advances
            // signal.mean. Its p values sit directly before the block, where the column looks back
            // for them.
            unrolled_window(signal.mean, tape.data());
            std::copy(v, v + m, tape.data() + p);
            two_value_mean_column(signal, tape.data() + p, m, g.data(), own.data(), counted.data());
            for (std::size_t j = 0; j < m; ++j) o[j] = v[j] - g[j];
        });
}

}  // namespace brenzo::core
