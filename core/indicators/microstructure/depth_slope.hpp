// Depth slope: per side, the least-squares slope of cumulative size against
// distance from the mid; the answer is the mean of the two sides' slopes, 0.0
// when either side has a single level.
#pragma once
#include <cstddef>
#include <vector>

#include "core/blocks/input_frame.hpp"
#include "core/inputs/order_book.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct DepthSlope : Stateless<DepthSlope>, BookInput<DepthSlope> {
    // `sign` orients the distance away from the mid: -1 for bids, +1 for asks.
    // A side whose levels beyond the best are all empty has a cumulative size
    // that does not change: its numerator is exactly 0.0, not what the sums
    // leave of n * Sxy - Sx * Sy.
    static double side_slope(const std::vector<BookLevel>& side, double mid, double sign) {
        double y = 0.0, sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
        bool deeper_empty = true;
        for (std::size_t i = 0; i < side.size(); ++i) {
            const double x = sign < 0.0 ? mid - side[i].price : side[i].price - mid;
            y = i == 0 ? side[0].size : y + side[i].size;
            if (i != 0) deeper_empty = deeper_empty && side[i].size == 0.0;
            sx = sx + x;
            sy = sy + y;
            sxy = sxy + x * y;
            sxx = sxx + x * x;
        }
        const double n = static_cast<double>(side.size());
        const double d = n * sxx - sx * sx;
        if (d == 0.0) return 0.0;
        const double num = deeper_empty ? 0.0 : n * sxy - sx * sy;
        return num / d;
    }
    double step(const OrderBookSnapshot& book) {
        seen = true;
        if (book.bids.size() == 1 || book.asks.size() == 1) return 0.0;
        const double mid = midpoint(book.bids[0].price, book.asks[0].price);
        return midpoint(side_slope(book.bids, mid, -1.0), side_slope(book.asks, mid, 1.0));
    }
};

}  // namespace brenzo::core
