// Relative volatility index: the window's standard deviation credited to "up"
// on a rising value and to "down" on a falling one, both Wilder-smoothed
// (division form); the index is 100 * up / (up + down). A step that feeds
// both averages 0 once they are below FADE_FLOOR answers the index it had.
// Shared by RVIVolatility and Inertia.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RviVolState {
    std::optional<double> prev_close;
    std::optional<double> up_avg;
    std::optional<double> down_avg;
    std::optional<double> last;   // last index answered
    AnchoredMoments moments;      // window of the last n values and its sums
    std::vector<double> up_seed;  // up volatilities before the averages exist
    std::vector<double> down_seed;
    std::size_t period = 2;

    std::optional<double> step(double x);
    bool ready() const { return last.has_value(); }
    // Back to fresh; the three buffers keep their storage.
    void reset();
};

// period 0: PeriodZero; above MAX_PERIOD: InvalidPeriod (MAX_PERIOD message);
// 1: InvalidPeriod "RVI period must be >= 2".
Result<RviVolState> rvi_vol_state_new(std::size_t period);

std::optional<double> rvi_vol_step(RviVolState& s, double x);

}  // namespace brenzo::core
