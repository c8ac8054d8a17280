// HT_TRENDMODE: 1.0 while the series trends, 0.0 while it moves in a cycle,
// from the 50th finite input on. The phase, the sine pair, the instantaneous
// trend and the counters advance on every kernel output from the 22nd input.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/assert.hpp"
#include "core/indicators/cycles/dc_phasor.hpp"
#include "core/indicators/cycles/hilbert_core.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Classifies each finite input as trend (1.0) or cycle (0.0). The Hilbert core supplies a smoothed
// price and a cycle period; from these come a phase, its sine and lead sine, and a trendline
// averaged over one cycle of raw inputs. The decision starts at trend, and later tests override
// earlier ones, so their order matters. Previous phase, sines and averages carry over between
// calls.
struct TrendModeState {
    std::optional<double> last_value;
    HilbertCore core;
    RecentHistory<50> smooth_history;
    RecentHistory<50> input_history;
    double smoothed_period = 0.0;
    double prev_phase = 0.0;
    double prev_sine = 0.0;
    double prev_lead = 0.0;
    double days_in_trend = 0.0;
    std::array<double, 3> itrend_history{};  // newest first
    std::uint64_t samples = 0;

    std::size_t warmup() const { return 50; }
    void reset() { *this = TrendModeState{}; }
};

inline std::optional<double> ht_trendmode_step(TrendModeState& s, double x) {
    constexpr double PI = 3.141592653589793;
    if (!is_finite(x)) return std::nullopt;
    ++s.samples;
    // Pushed before the kernel can return early, so the averaging window below already holds the
    // raw inputs of the warmup.
    s.input_history.push(x);
    const HilbertOutcome r = s.core.advance(x);
    if (r.reach != HilbertReach::Price) s.smooth_history.push(r.smooth);
    if (r.reach != HilbertReach::Complete) return std::nullopt;
    const double sp = 0.67 * s.smoothed_period + 0.33 * s.core.cycle_period;
    s.smoothed_period = sp;

    const DcPhase ph = dc_phase(s.smooth_history, sp);
    const double phase = ph.degrees;
    const double sine = std::sin((phase * PI) / 180.0);
    const double lead = std::sin(((45.0 + phase) * PI) / 180.0);

    BRZ_ASSERT(ph.period <= s.input_history.size(), "trend window must be held");
    const double* in = s.input_history.newest();
    double sum = 0.0;
    for (std::size_t i = 0; i < ph.period; ++i) sum = sum + in[i];
    const double itrend = sum / static_cast<double>(ph.period);
    std::array<double, 3>& ih = s.itrend_history;
    // Weights 4, 3, 2, 1 over 10 favour the newest average. It must be computed before the shift
    // below, while ih[0] is still the previous average.
    const double trendline = (((4.0 * itrend + 3.0 * ih[0]) + 2.0 * ih[1]) + ih[2]) / 10.0;
    ih[2] = ih[1];
    ih[1] = ih[0];
    ih[0] = itrend;

    double trend = 1.0;
    // The sine and its lead have swapped order since the last step, in either direction; a tie
    // last time counts as a crossing too.
    if ((sine > lead && s.prev_lead >= s.prev_sine) || (lead > sine && s.prev_sine >= s.prev_lead)) {
        s.days_in_trend = 0.0;
        trend = 0.0;
    }
    s.days_in_trend = s.days_in_trend + 1.0;
    // A crossing holds cycle mode for a while: with sp = 20, the counter restarts at 1 and this
    // test gives 0.0 until it reaches 10.
    if (s.days_in_trend < 0.5 * sp) trend = 0.0;
    const double delta = phase - s.prev_phase;
    // A phase advancing near the cycle's own rate of 360 / sp means a cycle: for sp = 20 that is
    // 18 degrees, and a delta between 12.06 and 27 gives 0.0.
    if (sp != 0.0 && 241.20000000000002 / sp < delta && delta < 540.0 / sp) trend = 0.0;
    // Comes last so that it wins over every cycle test: a smoothed price of 102 against a
    // trendline of 100 is 2% away, so the answer is 1.0.
    if (trendline != 0.0 && std::fabs((r.smooth - trendline) / trendline) >= 0.015) trend = 1.0;
    s.prev_phase = phase;
    s.prev_sine = sine;
    s.prev_lead = lead;

    if (s.samples < 50) return std::nullopt;
    s.last_value = trend;
    return trend;
}

using HtTrendMode = StepIndicator<TrendModeState, ht_trendmode_step>;

}  // namespace brenzo::core
