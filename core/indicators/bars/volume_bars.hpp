// Volume bars: a bar completes on the input that brings the volume summed
// since it opened to `volume_per_bar`; the whole of that input belongs to it.
#pragma once

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct VolumeBars {
    double target = 1.0;  // volume_per_bar
    OpenVolumeBar bar;

    static Result<VolumeBars> create(double volume_per_bar) {
        if (Status e = check_bar_size(volume_per_bar, "volume_per_bar must be finite and positive")) return *e;
        VolumeBars b;
        b.target = volume_per_bar;
        return b;
    }

    BarStep<OhlcvBar> update(double o, double h, double l, double c, double v) {
        if (Status e = check_bar_input(o, h, l, c, v)) return *e;
        bar.add(o, h, l, c, v);
        Bars<OhlcvBar> out;
        if (!(bar.volume < target)) {
            out.push_back(bar.record());
            bar.inputs = 0;
        }
        return out;
    }

    void reset() { bar = OpenVolumeBar{}; }
    double volume_per_bar() const { return target; }
};

}  // namespace brenzo::core
