// A volume index (NVI, PVI): the close's relative change compounded into an
// index on the bars whose volume moved one way against the previous bar's;
// every other bar leaves it. The index starts at `baseline`, and reset
// returns it there (the baseline is kept for that).
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Moves::moves(volume, prev_volume) says whether this bar moves the index.
template <class Moves>
struct VolumeIndex {
    std::optional<double> prev_close;
    std::optional<double> prev_volume;
    double index_value = 1000.0;
    bool has_value = false;
    double baseline = 1000.0;

    // Any finite baseline is accepted, zero and negative ones included; a NaN
    // or infinite one would hold the index there for ever.
    static Result<VolumeIndex> create(double baseline) {
        if (!is_finite(baseline)) return CoreError::invalid_parameter("baseline must be finite");
        VolumeIndex v;
        v.index_value = baseline;
        v.baseline = baseline;
        return v;
    }
    double step(double close, double volume) {
        if (prev_close && *prev_close != 0.0 && Moves::moves(volume, *prev_volume)) {
            const double ratio = (close - *prev_close) / *prev_close;
            index_value = ratio * index_value + index_value;
        }
        prev_close = close;
        prev_volume = volume;
        has_value = true;
        return index_value;
    }
    double update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        prev_close.reset();
        prev_volume.reset();
        index_value = baseline;
        has_value = false;
    }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
