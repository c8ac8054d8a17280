// VWAP since an anchor: construction, reset, or the first bar after
// set_anchor, which starts the sums afresh with itself.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/volume/vwap.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AnchoredVwap {
    VwapSums sums;
    bool anchor_pending = false;

    static Result<AnchoredVwap> create() { return AnchoredVwap{}; }
    std::optional<double> update(const Candle& c) {
        if (anchor_pending) {
            anchor_pending = false;
            sums = VwapSums{};
        }
        return sums.add(c);
    }
    // Nothing changes until the next bar; several calls act as one.
    void set_anchor() { anchor_pending = true; }
    void reset() { *this = AnchoredVwap{}; }
    bool is_ready() const { return sums.has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
