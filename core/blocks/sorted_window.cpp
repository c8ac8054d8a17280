#include "core/blocks/sorted_window.hpp"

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

void SortedWindow::push(double x) {
    if (arrival_.size() == capacity_) {
        BRZ_ASSERT(!arrival_.empty(), "window is full");
        const double old = arrival_.pop_front();
        const std::size_t at = lower_bound(old);
        BRZ_ASSERT(at < sorted_.size(), "removal position lies inside the sorted window");
        sorted_.erase(sorted_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    arrival_.push_back(x);
    const std::size_t at = lower_bound(x);
    sorted_.insert(sorted_.begin() + static_cast<std::ptrdiff_t>(at), x);
}

}  // namespace brenzo::core
