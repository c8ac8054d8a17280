/*
 * Trades whose prices round to the same integer tick key share one map entry, and step rebuilds
 * the whole table from that ordered map on every trade.
 */
#include "core/indicators/microstructure/footprint.hpp"

#include <cmath>

namespace brenzo::core {

std::int64_t footprint_key(double price, double tick_size) {
    const double r = std::round(price / tick_size);
    if (std::isnan(r)) return 0;
    // The bound is 2^63, since INT64_MAX has no exact double; casting a value at or above it would
    // be undefined.
    if (r >= 9223372036854775808.0) return INT64_MAX;
    if (r < -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(r);
}

Result<Footprint> Footprint::create(double tick_size) {
    if (!is_finite(tick_size) || !(tick_size > 0.0))
        return CoreError{ErrorKind::InvalidTick, "footprint tick_size must be finite and positive"};
    Footprint s;
    s.tick_size = tick_size;
    return s;
}

Table Footprint::step(const Trade& t) {
    Table table;
    table.cols = 3;
    // The extra row covers a possible new key, so the push_backs below never reallocate.
    table.data.reserve((level_volumes.size() + 1) * 3);
    auto& entry = level_volumes.try_emplace(footprint_key(t.price, tick_size), std::array<double, 2>{0.0, 0.0})
                      .first->second;
    entry[t.is_buy ? 1 : 0] += t.size;
    seen = true;
    for (const auto& [key, v] : level_volumes) {
        table.data.push_back(static_cast<double>(key) * tick_size);
        table.data.push_back(v[0]);
        table.data.push_back(v[1]);
    }
    table.rows = level_volumes.size();
    return table;
}

}  // namespace brenzo::core
