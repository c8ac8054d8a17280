// Kagi segments: a segment extends while closes make new extremes in its
// direction and ends when a close retraces from the extreme by `reversal`.
// One close ends at most one segment; the segment in progress is never
// emitted. A retrace the decimals make exactly `reversal` ends it.
#pragma once
#include <cstdint>
#include <optional>

#include "core/blocks/grid_lines.hpp"
#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct KagiBars {
    double amount = 1.0;           // reversal, an absolute price amount
    std::optional<double> extreme;  // of the current segment
    double start = 0.0;             // where the current segment began
    std::int8_t direction = 0;

    static Result<KagiBars> create(double reversal) {
        if (Status e = check_bar_size(reversal, "reversal must be finite and positive")) return *e;
        KagiBars k;
        k.amount = reversal;
        return k;
    }

    BarStep<BrickBar> update(double x) {
        if (Status e = check_close(x)) return *e;
        Bars<BrickBar> out;
        if (!extreme) {
            extreme = x;
            start = x;
            return out;
        }
        const double e = *extreme;
        if (direction == 0) {
            if (x > e) direction = 1, extreme = x;
            else if (x < e) direction = -1, extreme = x;
        } else if (direction > 0) {
            if (x > e) {
                extreme = x;
            } else if (grid_reaches(e - amount, x, amount)) {
                out.push_back(BrickBar{start, e, 1});
                start = e;
                direction = -1;
                extreme = x;
            }
        } else {
            if (x < e) {
                extreme = x;
            } else if (grid_reaches(x, e + amount, amount)) {
                out.push_back(BrickBar{start, e, -1});
                start = e;
                direction = 1;
                extreme = x;
            }
        }
        return out;
    }

    void reset() {
        extreme.reset();
        start = 0.0;
        direction = 0;
    }
    double reversal() const { return amount; }
};

}  // namespace brenzo::core
