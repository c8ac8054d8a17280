// VWAP since an anchor: construction, reset, or the first bar after
// set_anchor, which starts the sums afresh with itself.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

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
    // Columns high, low, close, volume of equal length; a pending anchor
    // restarts the sums at the first row, once it has passed the rules.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size(), out_len);
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
        if (anchor_pending && out_len > 0) {
            if (Status e = candle_check(c[0], h[0], l[0], c[0], v[0])) return e;
            anchor_pending = false;
            sums = VwapSums{};
        }
        return sums.columns(h, l, c, v, out_len, out);
    }
    // Nothing changes until the next bar; several calls act as one.
    void set_anchor() { anchor_pending = true; }
    void reset() { *this = AnchoredVwap{}; }
    bool is_ready() const { return sums.has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
