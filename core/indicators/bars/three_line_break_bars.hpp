// Three-line break lines: a new line when a close goes beyond the last line's
// close in its direction; the direction turns only when a close breaks the
// extreme of the opens and closes of the last `lines` lines. At most one line
// per close.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/bars/bar_builder.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ThreeLineBreakBars {
    std::optional<double> first;  // the first close, the open of the first line
    Ring<BrickBar> held;          // the newest `lines` lines, oldest first

    static Result<ThreeLineBreakBars> create(std::size_t lines) {
        if (Status e = check_period(lines)) return *e;
        ThreeLineBreakBars t;
        t.held = Ring<BrickBar>(lines);
        return t;
    }

    BarStep<BrickBar> update(double x) {
        if (Status e = check_close(x)) return *e;
        Bars<BrickBar> out;
        if (held.empty()) {
            if (!first) first = x;
            else if (x > *first) add(BrickBar{*first, x, 1}, out);
            else if (x < *first) add(BrickBar{*first, x, -1}, out);
            return out;
        }
        const BrickBar& last = held.back();
        const double c = last.close;
        if (last.direction > 0) {
            if (x > c) add(BrickBar{c, x, 1}, out);
            else if (x < lowest()) add(BrickBar{c, x, -1}, out);
        } else {
            if (x < c) add(BrickBar{c, x, -1}, out);
            else if (x > highest()) add(BrickBar{c, x, 1}, out);
        }
        return out;
    }

    void reset() {
        first.reset();
        held.clear();
    }
    std::size_t lines() const { return held.capacity(); }

private:
    void add(const BrickBar& line, Bars<BrickBar>& out) {
        if (held.full()) held.pop_front();
        held.push_back(line);
        out.push_back(line);
    }
    double lowest() const {
        double lo = held[0].open;
        for (std::size_t i = 0; i < held.size(); ++i) {
            lo = held[i].open < lo ? held[i].open : lo;
            lo = held[i].close < lo ? held[i].close : lo;
        }
        return lo;
    }
    double highest() const {
        double hi = held[0].open;
        for (std::size_t i = 0; i < held.size(); ++i) {
            hi = held[i].open > hi ? held[i].open : hi;
            hi = held[i].close > hi ? held[i].close : hi;
        }
        return hi;
    }
};

}  // namespace brenzo::core
