// NRTR (nick rypock trailing reverse): a stop `pct` percent away from the most
// favourable close of the current side (the highest close while long, the
// lowest while short), reversing when a close crosses it. It starts long on
// the first candle and needs no warm-up.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline constexpr const char* NRTR_PCT_MESSAGE = "NRTR percentage must be in (0, 100)";

struct Nrtr {
    std::optional<std::array<double, 2>> last;
    double pct_ = 2.0;
    double direction = 0.0;
    double extreme = 0.0;

    static Result<Nrtr> create(double pct) {
        if (!(is_finite(pct) && pct > 0.0 && pct < 100.0)) return CoreError::invalid_parameter(NRTR_PCT_MESSAGE);
        return Nrtr{std::nullopt, pct, 0.0, 0.0};
    }
    // (value, direction); the extreme takes this close before the test.
    std::array<double, 2> update(const Candle& c) {
        const double x = c.close;
        const double d = pct_ / 100.0;
        double value;
        if (direction == 0.0) {
            direction = 1.0;
            extreme = x;
            value = (1.0 - d) * x;
        } else if (direction > 0.0) {
            extreme = max_of(extreme, x);
            value = (1.0 - d) * extreme;
            if (value > x) {
                direction = -1.0;
                extreme = x;
                value = (1.0 + d) * x;
            }
        } else {
            extreme = min_of(extreme, x);
            value = (1.0 + d) * extreme;
            if (x > value) {
                direction = 1.0;
                extreme = x;
                value = (1.0 - d) * x;
            }
        }
        last = std::array<double, 2>{value, direction};
        return *last;
    }
    void reset() {
        last.reset();
        direction = 0.0;
        extreme = 0.0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    double pct() const { return pct_; }
};

}  // namespace brenzo::core
