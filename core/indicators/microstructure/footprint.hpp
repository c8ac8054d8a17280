// Footprint: traded volume per price level on a grid of `tick_size`, split
// into sell and buy volume. Every trade answers the whole table, one row
// (level price, sell volume, buy volume) per level from the lowest up.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/blocks/input_frame.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

// A row-major table of `rows` x `cols` doubles.
struct Table {
    std::vector<double> data;
    std::size_t rows = 0;
    std::size_t cols = 0;
};

// round(price / tick_size), halves away from zero, saturated to the signed
// 64-bit range (NaN gives 0).
std::int64_t footprint_key(double price, double tick_size);

struct Footprint : Stateless<Footprint>, TradeInput<Footprint> {
    double tick_size = 1.0;
    std::map<std::int64_t, std::array<double, 2>> level_volumes;  // key -> (sell, buy)

    static Result<Footprint> create(double tick_size);
    // The table's storage is taken before the level is added, so a failed
    // allocation (std::bad_alloc) leaves the object as it was.
    Table step(const Trade& t);
    void reset() {
        seen = false;
        level_volumes.clear();
    }
};

}  // namespace brenzo::core
