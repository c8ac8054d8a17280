// The contract surface shared by the indicators over one sorted window
// (quantile, interquartile range, median absolute deviation).
#pragma once
#include <cstddef>

#include "core/blocks/sorted_window.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct SortedWindowIndicator {
    SortedWindow window;

    // Accepts x into the window; true once it is full. A non-finite x is
    // ignored (false, nothing changed).
    bool accept(double x) {
        if (!is_finite(x)) return false;
        window.push(x);
        return window.full();
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
