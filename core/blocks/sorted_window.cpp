#include "core/blocks/sorted_window.hpp"

#include <cstring>

#include "core/assert.hpp"

namespace brenzo::core {

SortedWindow::SortedWindow(std::size_t n) : arrival_(n), capacity_(n) { sorted_.reserve(n); }

// First position whose key is not less than x's.
std::size_t SortedWindow::lower_bound(double x) const {
    const std::int64_t k = total_order_key(x);
    std::size_t lo = 0, hi = sorted_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (total_order_key(sorted_[mid]) < k)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::size_t SortedWindow::push(double x) {
    if (arrival_.size() == capacity_) {
        BRZ_ASSERT(!arrival_.empty(), "window is full");
        // The oldest value leaves at `out` and x comes in: the values between
        // the two places move one step, in one move.
        const double old = arrival_.pop_front();
        arrival_.push_back(x);
        const std::size_t out = lower_bound(old), in = lower_bound(x);
        BRZ_ASSERT(out < sorted_.size(), "removal position lies inside the sorted window");
        double* d = sorted_.data();
        if (in <= out) {
            std::memmove(d + in + 1, d + in, (out - in) * sizeof(double));
            d[in] = x;
            return in;
        }
        std::memmove(d + out, d + out + 1, (in - 1 - out) * sizeof(double));
        d[in - 1] = x;
        return in - 1;
    }
    arrival_.push_back(x);
    const std::size_t at = lower_bound(x);
    sorted_.insert(sorted_.begin() + static_cast<std::ptrdiff_t>(at), x);
    return at;
}

}  // namespace brenzo::core
