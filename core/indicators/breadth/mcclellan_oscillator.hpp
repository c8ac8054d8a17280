// The McClellan oscillator: a fast (0.1) minus a slow (0.05) exponential
// average of the net advance ratio (A - D) / (A + D) * 1000, both seeded
// with the first tick's ratio, so it answers 0.0 from the first tick on.
#pragma once
#include <cstddef>

#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct McClellanOscillator {
    double fast = 0.0;
    double slow = 0.0;
    bool seeded = false;
    bool ready = false;

    static Result<McClellanOscillator> create() { return McClellanOscillator{}; }

    // The net advance ratio; the total A + D is summed on the counts and
    // raised to 1 when there is neither.
    static double net_advance_ratio(const CrossSection& x) {
        const std::size_t total = x.advancers + x.decliners;
        return (as_float(x.advancers) - as_float(x.decliners)) / as_float(total == 0 ? 1 : total) * 1000.0;
    }
    double update(const CrossSection& x) {
        const double r = net_advance_ratio(x);
        if (!seeded) {
            fast = r;
            slow = r;
            seeded = true;
        } else {
            fast = (r - fast) * 0.1 + fast;
            slow = (r - slow) * 0.05 + slow;
        }
        ready = true;
        return fast - slow;
    }
    void reset() { *this = McClellanOscillator{}; }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
