// Imbalance bars by the tick rule: each close against the previous one is +1
// (higher), -1 (lower) or the last sign (unchanged); a bar completes when the
// sum of its signs reaches `threshold` in absolute value. The tick rule runs
// on across bars.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/indicators/bars/bar_builder.hpp"

namespace brenzo::core {

struct ImbalanceBars {
    std::optional<double> prev_close;
    double limit = 1.0;  // threshold
    OpenBar bar;
    double imbalance = 0.0;
    std::int8_t tick_sign = 0;

    static Result<ImbalanceBars> create(double threshold) {
        if (Status e = check_bar_size(threshold, "threshold must be finite and positive")) return *e;
        ImbalanceBars b;
        b.limit = threshold;
        return b;
    }

    BarStep<ImbalanceBar> update(double o, double h, double l, double c) {
        if (Status e = check_bar_input(o, h, l, c, 0.0)) return *e;
        bar.add(o, h, l, c);
        if (prev_close) {
            // Without branches: the tick of a price series is a coin toss.
            const int tick = static_cast<int>(c > *prev_close) - static_cast<int>(c < *prev_close);
            tick_sign = static_cast<std::int8_t>(tick != 0 ? tick : tick_sign);
            imbalance = imbalance + static_cast<double>(tick_sign);
        }
        prev_close = c;
        Bars<ImbalanceBar> out;
        if (!(limit > std::fabs(imbalance))) {
            out.push_back(ImbalanceBar{bar.open, bar.high, bar.low, bar.close, imbalance,
                                       static_cast<std::int8_t>(imbalance > 0.0 ? 1 : -1)});
            bar.inputs = 0;
            imbalance = 0.0;
        }
        return out;
    }

    void reset() {
        prev_close.reset();
        bar = OpenBar{};
        imbalance = 0.0;
        tick_sign = 0;
    }
    double threshold() const { return limit; }
};

}  // namespace brenzo::core
