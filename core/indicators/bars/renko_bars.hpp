// Renko bricks of a fixed box: continuing the direction takes one box beyond
// the last brick, turning takes two. One close may complete any number of
// bricks, each computed from the anchor before it. A close the decimals put
// on a brick's line reaches it (0.3 reaches 0.2 + 0.1).
#pragma once
#include <cstdint>
#include <optional>

#include "core/blocks/grid_lines.hpp"
#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct RenkoBars {
    double box = 1.0;
    std::optional<double> anchor;  // close of the last brick, or the first close
    std::int8_t direction = 0;     // 0 until the first brick

    static Result<RenkoBars> create(double box_size) {
        if (Status e = check_bar_size(box_size, "box_size must be finite and positive")) return *e;
        RenkoBars r;
        r.box = box_size;
        return r;
    }

    // A close at which the box cannot move the price is refused (the bricks
    // towards it would never end), as is one that would need more bricks than
    // memory holds (std::bad_alloc); either leaves the state as it was.
    BarStep<BrickBar> update(double x) {
        const double b = box;
        bool first = false;
        if (Status e = open_step(anchor, x, b, BOX_BELOW_SPACING, first)) return *e;
        Bars<BrickBar> out;
        if (first) return out;
        double a = *anchor;
        std::int8_t d = direction;
        const double b2 = b + b;
        // The next brick's open, close and direction; false when none forms.
        auto next = [&](double& open, double& close, std::int8_t& dir) {
            if (d >= 0) {
                if (grid_reaches(x, a + b, b)) {
                    open = a, close = a + b, dir = 1;
                    return true;
                }
                if (d == 0) {
                    if (grid_reaches(a - b, x, b)) {
                        open = a, close = a - b, dir = -1;
                        return true;
                    }
                    return false;
                }
                if (grid_reaches(a - b2, x, b)) {
                    open = a - b, close = a - b2, dir = -1;
                    return true;
                }
                return false;
            }
            if (grid_reaches(a - b, x, b)) {
                open = a, close = a - b, dir = -1;
                return true;
            }
            if (grid_reaches(x, a + b2, b)) {
                open = a + b, close = a + b2, dir = 1;
                return true;
            }
            return false;
        };
        double open, close;
        std::int8_t dir;
        if (!next(open, close, dir)) return out;
        reserve_steps(out, a, x, b);
        do {
            if (close == a) return CoreError::invalid_parameter(BOX_BELOW_SPACING);
            out.push_back(BrickBar{open, close, dir});
            a = close;
            d = dir;
        } while (next(open, close, dir));
        anchor = a;
        direction = d;
        return out;
    }

    void reset() {
        anchor.reset();
        direction = 0;
    }
    double box_size() const { return box; }
};

}  // namespace brenzo::core
