// Candle arguments (6-tuples or dicts) and timestamped candle columns.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/ohlcv.hpp"
#include "frame/py.hpp"

namespace brenzo::py {

// A validated candle from a 6-tuple or a dict; errors carry no argument note.
core::Candle extract_candle(PyObject* obj);

// The parameter kind of a `candle` argument.
struct candle {
    using value_type = core::Candle;
    static constexpr bool adds_note = false;
    static core::Candle convert(PyObject* o) { return extract_candle(o); }
    static core::Candle parse_default(std::string_view) { return {}; }
};

// Joins five float columns and a timestamp column into validated candles;
// every row is checked before any candle is returned.
std::vector<core::Candle> candles_from_columns(std::span<const double> open, std::span<const double> high,
                                               std::span<const double> low, std::span<const double> close,
                                               std::span<const double> volume,
                                               const std::vector<std::int64_t>& timestamps);

}  // namespace brenzo::py
