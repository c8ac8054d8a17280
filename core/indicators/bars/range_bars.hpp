// Range bars: bars of a fixed price range in either direction, with no memory
// of direction (turning takes one range, like continuing). One close may
// complete any number of bars, each computed from the anchor before it. A
// close the decimals put on a bar's line reaches it.
#pragma once
#include <optional>

#include "core/blocks/grid_lines.hpp"
#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct RangeBars {
    double size = 1.0;
    std::optional<double> anchor;  // close of the last bar, or the first close

    static Result<RangeBars> create(double range) {
        if (Status e = check_bar_size(range, "range must be finite and positive")) return *e;
        RangeBars r;
        r.size = range;
        return r;
    }

    // Refuses, as RenkoBars does, a close at which the range cannot move the
    // price, and runs out of memory before stepping a jump too long to hold.
    BarStep<BrickBar> update(double x) {
        const double r = size;
        bool first = false;
        if (Status e = open_step(anchor, x, r, RANGE_BELOW_SPACING, first)) return *e;
        Bars<BrickBar> out;
        if (first) return out;
        double a = *anchor;
        if (grid_reaches(x, a + r, r) || grid_reaches(a - r, x, r)) reserve_steps(out, a, x, r);
        while (grid_reaches(x, a + r, r)) {
            const double c = a + r;
            if (c == a) return CoreError::invalid_parameter(RANGE_BELOW_SPACING);
            out.push_back(BrickBar{a, c, 1});
            a = c;
        }
        while (grid_reaches(a - r, x, r)) {
            const double c = a - r;
            if (c == a) return CoreError::invalid_parameter(RANGE_BELOW_SPACING);
            out.push_back(BrickBar{a, c, -1});
            a = c;
        }
        anchor = a;
        return out;
    }

    void reset() { anchor.reset(); }
    double range() const { return size; }
};

}  // namespace brenzo::core
