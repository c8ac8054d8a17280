// Run bars by the tick rule: a bar completes when a run of inputs in one
// direction (an unchanged close extends the run under way) reaches
// `run_length`. A reversal starts a new run inside the same bar.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct RunBars {
    std::optional<double> prev_close;
    std::size_t target = 1;  // run_length
    OpenBar bar;
    std::size_t run = 0;
    std::int8_t direction = 0;

    static Result<RunBars> create(std::size_t run_length) {
        if (Status e = check_period(run_length)) return *e;
        RunBars b;
        b.target = run_length;
        return b;
    }

    BarStep<RunBar> update(double o, double h, double l, double c) {
        if (Status e = check_bar_input(o, h, l, c, 0.0)) return *e;
        bar.add(o, h, l, c);
        if (prev_close) {
            const std::int8_t tick = c > *prev_close ? 1 : c < *prev_close ? -1 : 0;
            if (tick != 0 && tick != direction) {
                direction = tick;
                run = 1;
            } else if (direction != 0) {
                ++run;
            }
        }
        prev_close = c;
        Bars<RunBar> out;
        if (direction != 0 && run >= target) {
            out.push_back(RunBar{bar.open, bar.high, bar.low, bar.close, run, direction});
            bar.inputs = 0;
            run = 0;
            direction = 0;
        }
        return out;
    }

    void reset() {
        prev_close.reset();
        bar = OpenBar{};
        run = 0;
        direction = 0;
    }
    std::size_t run_length() const { return target; }
};

}  // namespace brenzo::core
