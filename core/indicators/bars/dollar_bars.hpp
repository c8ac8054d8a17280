// Dollar bars: a bar completes on the input that brings the traded value
// (close x volume) summed since it opened to `dollar_per_bar`.
#pragma once

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct DollarBars {
    double target = 1.0;  // dollar_per_bar
    OpenVolumeBar bar;
    double dollar = 0.0;

    static Result<DollarBars> create(double dollar_per_bar) {
        if (Status e = check_bar_size(dollar_per_bar, "dollar_per_bar must be finite and positive")) return *e;
        DollarBars b;
        b.target = dollar_per_bar;
        return b;
    }

    BarStep<DollarBar> update(double o, double h, double l, double c, double v) {
        if (Status e = check_bar_input(o, h, l, c, v)) return *e;
        if (bar.inputs == 0) dollar = 0.0;
        bar.add(o, h, l, c, v);
        dollar = dollar + c * v;
        Bars<DollarBar> out;
        if (!(dollar < target)) {
            out.push_back(DollarBar{bar.open, bar.high, bar.low, bar.close, bar.volume, dollar});
            bar.inputs = 0;
        }
        return out;
    }

    void reset() {
        bar = OpenVolumeBar{};
        dollar = 0.0;
    }
    double dollar_per_bar() const { return target; }
};

}  // namespace brenzo::core
