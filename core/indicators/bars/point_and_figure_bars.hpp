// Point-and-figure columns: closes snapped down to a grid of `box_size`; a
// column extends while snapped closes make new extremes in its direction and
// ends when one moves back against it by `reversal` boxes. One close ends at
// most one column; the column in progress is never emitted.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

inline constexpr const char* BOX_LEVEL_OVERFLOW = "box_size puts the box level of the price out of range";

struct PointAndFigureBars {
    double box = 1.0;
    std::size_t boxes = 3;  // reversal
    double high = 0.0;
    double low = 0.0;
    std::int8_t direction = 0;
    bool started = false;

    static Result<PointAndFigureBars> create(double box_size, std::size_t reversal) {
        if (Status e = check_bar_size(box_size, "box_size must be finite and positive")) return *e;
        if (Status e = check_period(reversal)) return *e;
        PointAndFigureBars p;
        p.box = box_size;
        p.boxes = reversal;
        return p;
    }

    // A close whose box level is no finite grid level the box can move (a
    // box below the float spacing of the price, where close / box_size may
    // even overflow) is refused and leaves the state as it was.
    BarStep<PointFigureColumn> update(double x) {
        if (Status e = check_close(x)) return *e;
        const double b = box;
        const double ratio = x / b;
        if (!is_finite(ratio)) return CoreError::invalid_parameter(BOX_BELOW_SPACING);
        const double q = std::floor(ratio) * b;
        if (!is_finite(q)) return CoreError::invalid_parameter(BOX_LEVEL_OVERFLOW);
        if (!size_moves(q, b)) return CoreError::invalid_parameter(BOX_BELOW_SPACING);
        Bars<PointFigureColumn> out;
        if (!started) {
            started = true;
            high = q;
            low = q;
            return out;
        }
        const double r = static_cast<double>(boxes) * b;
        if (direction == 0) {
            if (q >= high + b) direction = 1, high = q;
            else if (q <= low - b) direction = -1, low = q;
        } else if (direction > 0) {
            if (q > high) {
                high = q;
            } else if (q <= high - r) {
                out.push_back(PointFigureColumn{1, high, low});
                direction = -1;
                high = high - b;
                low = q;
            }
        } else {
            if (q < low) {
                low = q;
            } else if (q >= low + r) {
                out.push_back(PointFigureColumn{-1, high, low});
                direction = 1;
                low = low + b;
                high = q;
            }
        }
        return out;
    }

    void reset() {
        high = 0.0;
        low = 0.0;
        direction = 0;
        started = false;
    }
    double box_size() const { return box; }
    std::size_t reversal() const { return boxes; }
};

}  // namespace brenzo::core
