// The last n values kept twice: in arrival order, to know which value leaves,
// and sorted by the total order of floats, to read order statistics directly.
// A push costs two binary searches and one block move.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ring.hpp"

namespace brenzo::core {

// Total order of doubles as a signed integer key: negative NaNs < -inf <
// negatives < -0.0 < +0.0 < positives < +inf < positive NaNs. Flips every bit
// but the sign of a negative value; equal keys mean equal bit patterns.
inline std::int64_t total_order_key(double x) {
    const std::int64_t bits = std::bit_cast<std::int64_t>(x);
    const std::uint64_t mask = static_cast<std::uint64_t>(bits >> 63) >> 1;
    return bits ^ static_cast<std::int64_t>(mask);
}

inline bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

class SortedWindow {
public:
    SortedWindow() = default;
    // The caller has validated n (n >= 1).
    explicit SortedWindow(std::size_t n);

    // Adds x (finite; the caller tests), evicting the oldest value once n are
    // held. Equal values are inserted before those already present. Returns
    // x's place in the sorted order after the push.
    std::size_t push(double x);
    std::size_t size() const { return sorted_.size(); }
    std::size_t capacity() const { return capacity_; }
    bool full() const { return sorted_.size() == capacity_; }
    // Ascending by the total order.
    std::span<const double> sorted() const { return {sorted_.data(), sorted_.size()}; }
    double operator[](std::size_t i) const { return sorted_[i]; }
    // Arrival order, oldest first.
    const Ring<double>& arrival() const { return arrival_; }
    // Empties both stores, keeping their storage.
    void reset() {
        arrival_.clear();
        sorted_.clear();
    }

private:
    std::size_t lower_bound(double x) const;

    Ring<double> arrival_;
    std::vector<double> sorted_;
    std::size_t capacity_ = 0;
};

}  // namespace brenzo::core
