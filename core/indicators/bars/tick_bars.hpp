// Tick bars: a bar of every `ticks` inputs.
#pragma once
#include <cstddef>

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

// Folds accepted inputs into one open bar and answers each with a list that is empty or holds the
// single bar just completed; a rejected input returns its error before the bar changes.
struct TickBars {
    std::size_t count = 1;  // ticks
    OpenVolumeBar bar;

    static Result<TickBars> create(std::size_t ticks) {
        if (Status e = check_period(ticks)) return *e;
        TickBars t;
        t.count = ticks;
        return t;
    }

    BarStep<OhlcvBar> update(double o, double h, double l, double c, double v) {
        if (Status e = check_bar_input(o, h, l, c, v)) return *e;
        bar.add(o, h, l, c, v);
        Bars<OhlcvBar> out;
        // With a count of 3, the third and sixth inputs each complete a bar.
        if (bar.inputs >= count) {
            out.push_back(bar.record());
            bar.inputs = 0;
        }
        return out;
    }

    void reset() { bar = OpenVolumeBar{}; }
    std::size_t ticks() const { return count; }
};

}  // namespace brenzo::core
